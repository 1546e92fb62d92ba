// The web build's first load in headless Chromium, from the page's request (the browser's own
// start is left out): the title with the warm-up done ("web_title/<view>"), the later package in
// ("web_title/<view>/later", from the dump's "packages" section; absent from a build without
// one), and Play pressed on the title to the day's first frame ("web_title/<view>/play").
// Each viewport loads on loopback, then the desktop one again over one shared 10 Mbit/s line
// ("web_title/desktop_10mbit...", web/serve.py --rate).
// Where the time to the title goes ("web_title/<view>/at/<step>", ms after the request): the
// script, the wasm and the data package fetched (resource timing), the runtime up (the wasm
// compiled and instantiated, the package unpacked: onRuntimeInitialized), the main screen's first
// answer in the dump (the user folder synced in, the main scene in and its first frame over), the
// warm-up's set built, and the title. The wasm heap at the title
// ("web_title/<view>/heap", window.buryanoboyHeap(), bytes) and the page's wasm memory
// ("web_title/<view>/memory").
// Whether the page's WebGL offers KHR_parallel_shader_compile ("web_title/<view>/parallel_compile",
// 1 or 0; the renderer it runs on goes to stderr).
// Prints one JSON line {"bench": ..., "value": ms, "unit": "ms"} per figure.
// Usage: NODE_PATH=tests/web/node_modules node web_title.mjs --site build/web --serve web/serve.py [--gl GL]
// GL is the browser's WebGL underneath: swiftshader (the default, Chromium's own software
// rasteriser: what every headless machine has, so the figures compare from machine to machine)
// or llvmpipe (ANGLE over the system's EGL, here Mesa's llvmpipe: faster, and with parallel
// shader compiles, but only where Mesa is installed).
import { createRequire } from 'module';
const require = createRequire(import.meta.url);
const kit = require('../../tests/web/support/web_test_kit.cjs');

const site = kit.arg('--site', 'build/web');
const serveScript = kit.arg('--serve', 'web/serve.py');
const glFlags = { swiftshader: [], llvmpipe: ['--use-gl=angle', '--use-angle=gl-egl', '--ignore-gpu-blocklist'] };
const gl = kit.arg('--gl', 'swiftshader');
if (!glFlags[gl]) { console.error(`web_title: --gl is swiftshader or llvmpipe, not ${gl}`); process.exit(2); }
const dump = (page) => page.evaluate(() => (window.buryanoboyDump ? JSON.parse(window.buryanoboyDump()) : null)).catch(() => null);
const print = (bench, value, unit = 'ms') => console.log(JSON.stringify({ bench: `web_title/${bench}`, value, unit }));

// Marks the runtime's start-up steps on performance.now(), before the page's own script runs.
const markSteps = () => {
  window.__buryAt = {};
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get() { return module; },
    set(m) {
      module = m;
      const inited = m.onRuntimeInitialized;
      m.onRuntimeInitialized = function () { window.__buryAt.runtime = performance.now(); if (inited) return inited.apply(this, arguments); };
      m.preRun = [].concat(m.preRun || [], [() => { window.__buryAt.prerun = performance.now(); }]);
    },
  });
};

async function steps(page) {
  return page.evaluate(() => {
    const at = Object.assign({}, window.__buryAt || {});
    for (const e of performance.getEntriesByType('resource')) {
      const m = e.name.match(/buryanoboy\.(js|wasm|data)$/);
      if (m) at[m[1]] = e.responseEnd;
    }
    return at;
  }).catch(() => ({}));
}

async function load(browser, url, name, viewport) {
  const page = await (await browser.newContext({ viewport })).newPage();
  await page.addInitScript(markSteps);
  const t0 = Date.now();
  await page.goto(url + 'index.html');
  // performance.now() of the page counts from its navigation, as t0 does (near enough).
  let title = -1, later = -1, d = null, first = -1, built = -1, heap = -1, memory = -1;
  for (let i = 0; i < 2400 && (title < 0 || (later < 0 && d && d.packages && d.packages.state === 'loading')); ++i) {
    d = await dump(page);
    if (first < 0 && d && d.screen) first = Date.now() - t0;
    if (built < 0 && d && d.prewarm && d.prewarm.built) built = Date.now() - t0;
    if (title < 0 && d && d.screen === 'TITLE' && (!d.prewarm || d.prewarm.done) && d.buttons.some((b) => /^Играть/.test(b.text))) {
      title = Date.now() - t0;
      [heap, memory] = await page.evaluate(() => [window.buryanoboyHeap ? window.buryanoboyHeap() : -1,
                                                  Module.HEAP8 ? Module.HEAP8.length : -1]);
    }
    if (later < 0 && d && d.packages && d.packages.state === 'in') later = Date.now() - t0;
    await page.waitForTimeout(25);
  }
  let ok = title >= 0;
  if (!ok) console.error(`web_title: ${name} never reached the title`);
  print(name, title);
  const at = await steps(page);
  for (const [step, ms] of [['js', at.js], ['wasm', at.wasm], ['data', at.data], ['runtime', at.runtime],
                            ['first_answer', first], ['warm_up_built', built]])
    if (ms !== undefined && ms >= 0) print(`${name}/at/${step}`, Math.round(ms));
  if (heap >= 0) print(`${name}/heap`, heap, 'bytes');
  const glInfo = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const ctx = c && c.getContext('webgl2');  // the game's own context
    if (!ctx) return null;
    const d = ctx.getExtension('WEBGL_debug_renderer_info');
    return { parallel: ctx.getExtension('KHR_parallel_shader_compile') ? 1 : 0,
             renderer: d ? ctx.getParameter(d.UNMASKED_RENDERER_WEBGL) : ctx.getParameter(ctx.RENDERER) };
  }).catch(() => null);
  if (glInfo) {
    print(`${name}/parallel_compile`, glInfo.parallel, 'bool');
    console.error(`web_title: ${name}: ${glInfo.renderer}`);
  }
  if (memory >= 0) print(`${name}/memory`, memory, 'bytes');
  if (d && d.packages) {
    if (later < 0) { console.error(`web_title: ${name}: the later package never came (${d.packages.state})`); ok = false; }
    print(`${name}/later`, later);
  }
  if (title >= 0) {
    const b = d.buttons.find((x) => /^Играть/.test(x.text));
    const box = await page.locator('#canvas').boundingBox();
    const [x, y, w, h] = b.rect;
    const t1 = Date.now();
    await page.mouse.click(box.x + (x + w / 2) * box.width / d.window[0], box.y + (y + h / 2) * box.height / d.window[1]);
    let play = -1;
    for (let i = 0; i < 1200 && play < 0; ++i) {
      const e = await dump(page);
      if (e && e.screen === 'DAY') play = Date.now() - t1;
      else await page.waitForTimeout(25);
    }
    print(`${name}/play`, play);
  }
  await page.close();
  return ok;
}

let status = 0;
let browser;
const servers = [];
try {
  browser = await kit.launchChromium(glFlags[gl]);
  const fast = await kit.startSite(serveScript, site);
  servers.push(fast.server);
  for (const [name, viewport] of [['desktop', { width: 1280, height: 720 }], ['phone', { width: 360, height: 640 }]])
    if (!await load(browser, fast.url, name, viewport)) status = 1;
  const slow = await kit.startSite(serveScript, site, ['--rate', String(10e6 / 8)]);
  servers.push(slow.server);
  if (!await load(browser, slow.url, 'desktop_10mbit', { width: 1280, height: 720 })) status = 1;
} catch (e) {
  console.error(String(e && e.stack || e));
  status = 1;
} finally {
  if (browser) await browser.close();
  for (const s of servers) s.kill();
}
process.exit(status);
