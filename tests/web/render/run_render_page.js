// Serves the render page on 127.0.0.1, opens it in headless Chromium and checks every line it
// prints: WebGL2 and the server came up, every probe of every scene held, no GL error.
// Usage: node run_render_page.js <folder with index.html and render_page.*>
const http = require('http');
const { launchChromium, serveStatic } = require('../support/web_test_kit.cjs');

const dir = process.argv[2];

const server = http.createServer((req, res) => {
  serveStatic(dir, req, res);
});

const failures = [];
const fail = (m) => failures.push(m);

(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const browser = await launchChromium();
  try {
    const page = await (await browser.newContext()).newPage();
    const checks = {};
    const probes = [];
    const errors = [];
    const warnings = [];
    page.on('console', (m) => {
      const text = m.text();
      const probe = /^CHECK probe (\S+) (ok|FAIL) (.*)$/.exec(text);
      const check = /^CHECK (\S+) (.*)$/.exec(text);
      if (probe) probes.push({ scene: probe[1], ok: probe[2] === 'ok', what: probe[3] });
      else if (check) checks[check[1]] = check[2];
      else if (m.type() === 'warning') warnings.push(text);
      else if (m.type() === 'error' && !/GPU stall due to ReadPixels/.test(text)) errors.push(text);
    });
    page.on('pageerror', (e) => errors.push(e.message));
    const done = page.waitForEvent('console', { predicate: (m) => m.text() === 'CHECK done 1', timeout: 60000 });
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
    await done;
    if (checks.webgl2 !== '1') fail('no WebGL2 context');
    if (checks.server !== '1') fail('the render server did not start');
    if (checks.gl_errors !== '0') fail(`GL errors: ${checks.gl_errors}`);
    const scenes = new Set(probes.map((p) => p.scene));
    if (scenes.size < 6) fail(`only ${scenes.size} scenes reported`);
    for (const p of probes) if (!p.ok) fail(`${p.scene}: ${p.what}`);
    const trouble = warnings.filter((w) => /RenderServer|GlbModel/.test(w));
    if (trouble.length) fail('renderer warnings: ' + trouble.join(' | '));
    if (errors.length) fail('console errors: ' + errors.join(' | '));
    console.log(`render scenes on WebGL2: ${scenes.size} scenes, ${probes.length} probes`);
  } catch (e) {
    fail(String((e && e.stack) || e));
  } finally {
    await browser.close();
    server.close();
  }
  if (failures.length) {
    for (const f of failures) console.error('FAIL: ' + f);
    process.exit(1);
  }
  console.log('render scenes: ok');
})();
