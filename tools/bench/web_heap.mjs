// The web build's wasm heap in headless Chromium on loopback: the top of the heap
// (window.buryanoboyHeap(), sbrk: static data, stack and every allocation below it) sampled
// every quarter second, at its most up to the title with the later package in
// ("web_heap/<view>/title") and over the first 60 s of day 1 after Play ("web_heap/<view>/day60"),
// and the page's wasm memory at the end ("web_heap/<view>/memory": INITIAL_MEMORY unless it grew).
// The evenings are counted under node (build/web/web_frame.js days), without GL.
// Prints one JSON line {"bench": ..., "value": bytes, "unit": "bytes"} per figure.
// Usage: NODE_PATH=tests/web/node_modules node web_heap.mjs --site build/web --serve web/serve.py [--seconds 60]
import { createRequire } from 'module';
const require = createRequire(import.meta.url);
const kit = require('../../tests/web/support/web_test_kit.cjs');

const site = kit.arg('--site', 'build/web');
const serveScript = kit.arg('--serve', 'web/serve.py');
const seconds = Number(kit.arg('--seconds', '60'));
const print = (bench, value) => console.log(JSON.stringify({ bench: `web_heap/${bench}`, value, unit: 'bytes' }));
const dump = (page) => page.evaluate(() => (window.buryanoboyDump ? JSON.parse(window.buryanoboyDump()) : null)).catch(() => null);
const heap = (page) => page.evaluate(() => [window.buryanoboyHeap ? window.buryanoboyHeap() : -1,
                                            typeof Module !== 'undefined' && Module.HEAP8 ? Module.HEAP8.length : -1])
  .catch(() => [-1, -1]);

async function load(browser, url, name, viewport) {
  const page = await (await browser.newContext({ viewport })).newPage();
  await page.goto(url + 'index.html');
  let top = -1, memory = -1, d = null, title = false;
  for (let i = 0; i < 2400; ++i) {
    d = await dump(page);
    [top, memory] = (await heap(page)).map((v, k) => Math.max(v, k === 0 ? top : memory));
    title = d && d.screen === 'TITLE' && (!d.prewarm || d.prewarm.done) && d.buttons.some((b) => /^Играть/.test(b.text));
    if (title && (!d.packages || d.packages.state !== 'loading')) break;
    await page.waitForTimeout(250);
  }
  if (!title) {
    console.error(`web_heap: ${name} never reached the title`);
    await page.close();
    return false;
  }
  print(`${name}/title`, top);
  const b = d.buttons.find((x) => /^Играть/.test(x.text));
  const box = await page.locator('#canvas').boundingBox();
  const [x, y, w, h] = b.rect;
  await page.mouse.click(box.x + (x + w / 2) * box.width / d.window[0], box.y + (y + h / 2) * box.height / d.window[1]);
  let started = -1;
  for (let i = 0; i < 1200 && started < 0; ++i) {
    const e = await dump(page);
    if (e && e.screen === 'DAY') started = Date.now();
    else await page.waitForTimeout(100);
  }
  let ok = started >= 0;
  if (!ok) console.error(`web_heap: ${name}: Play did not start the day`);
  let dayTop = top;
  while (ok && Date.now() - started < seconds * 1000) {
    const [t, m] = await heap(page);
    dayTop = Math.max(dayTop, t);
    memory = Math.max(memory, m);
    await page.waitForTimeout(250);
  }
  if (ok) print(`${name}/day60`, dayTop);
  print(`${name}/memory`, memory);
  await page.close();
  return ok;
}

let status = 0;
let browser, server;
try {
  browser = await kit.launchChromium();
  const fast = await kit.startSite(serveScript, site);
  server = fast.server;
  for (const [name, viewport] of [['desktop', { width: 1280, height: 720 }], ['phone', { width: 720, height: 1280 }]])
    if (!await load(browser, fast.url, name, viewport)) status = 1;
} catch (e) {
  console.error(String(e && e.stack || e));
  status = 1;
} finally {
  if (browser) await browser.close();
  if (server) server.kill();
}
process.exit(status);
