// The web build in headless Chromium: the page loads from a local server, gets a WebGL2
// context, draws a non-blank canvas that keeps changing (the loop runs), shows the broken
// self-test file as a warning and logs no console error.
// Usage: node boot_test.mjs --site build/web --serve web/serve.py
import kit from './support/web_test_kit.cjs';

const { arg } = kit;
const site = arg('--site', 'build/web');
const serveScript = arg('--serve', 'web/serve.py');
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };

// Samples the canvas through the page's own WebGL2 context (kept with preserveDrawingBuffer).
async function sample(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const gl = c.getContext('webgl2');
    if (!gl || !(gl instanceof WebGL2RenderingContext)) return { webgl2: false };
    const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight;
    const px = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px);
    const colours = new Set();
    let hash = 0;
    for (let i = 0; i < px.length; i += 4 * 97) {
      colours.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
      hash = (hash * 31 + px[i] + px[i + 1] * 7 + px[i + 2] * 13) >>> 0;
    }
    return { webgl2: true, w, h, colours: colours.size, hash, version: gl.getParameter(gl.VERSION) };
  });
}

const { server, url } = await kit.startSite(serveScript, site);
let browser;
try {
  browser = await kit.launchChromium();
  const page = await (await browser.newContext({ viewport: { width: 480, height: 320 } })).newPage();
  const errors = [];
  const warnings = [];
  const logs = [];
  page.on('console', (m) => {
    const text = m.text();
    if (m.type() === 'error') {
      // The browser's own noise, not the game's.
      if (!/favicon\.ico|GPU stall due to ReadPixels/.test(text)) errors.push(text);
    } else if (m.type() === 'warning') {
      warnings.push(text);
    } else {
      logs.push(text);
    }
  });
  page.on('pageerror', (e) => errors.push('page error: ' + e.message));

  await page.goto(url + 'index.html');
  await page.waitForEvent('console', {
    predicate: (m) => /StandinScene: drawing the stand-in torus/.test(m.text()),
    timeout: 30000,
  }).catch(() => failures.push('the stand-in never started drawing'));
  await page.waitForTimeout(500);
  const first = await sample(page);
  await page.waitForTimeout(700);
  const second = await sample(page);

  check(first.webgl2, 'no WebGL2 context on the canvas');
  check(first.w > 0 && first.h > 0, 'the canvas has no size');
  check(first.colours >= 3, `the canvas looks blank (${first.colours} colours)`);
  check(first.hash !== second.hash, 'the picture did not change: the main loop is not running');
  check(warnings.some((w) => /StandinScene: data\/selftest_broken\.json is not valid JSON/.test(w)),
        'the broken self-test file gave no warning');
  check(!logs.concat(errors).some((t) => /Aborted|abort\(/i.test(t)), 'the runtime aborted');
  const glTrouble = warnings.filter((w) => /RenderServer: (GL error|shader .* does not compile|the built-in programs)/.test(w));
  check(glTrouble.length === 0, 'the renderer reported: ' + glTrouble.join(' | '));
  check(errors.length === 0, 'console errors: ' + errors.join(' | '));
  console.log(`web boot: ${first.w}x${first.h}, ${first.colours} colours, ${first.version}`);
} catch (e) {
  failures.push(String(e && e.stack || e));
} finally {
  if (browser) await browser.close();
  server.kill();
}

if (failures.length) {
  for (const f of failures) console.error('FAIL: ' + f);
  process.exit(1);
}
console.log('web boot: ok');
