// The web build's time to the title in headless Chromium: from the page's request until the
// game's dump shows the title with the warm-up done (the browser's own start is left out).
// Prints one JSON line {"bench": "web_title", "value": ms, "unit": "ms"} per viewport.
// Usage: NODE_PATH=tests/web/node_modules node web_title.mjs --site build/web --serve web/serve.py
import { createRequire } from 'module';
const require = createRequire(import.meta.url);
const kit = require('../../tests/web/support/web_test_kit.cjs');

const site = kit.arg('--site', 'build/web');
const serveScript = kit.arg('--serve', 'web/serve.py');
const { server, url } = await kit.startSite(serveScript, site);
let browser;
let status = 0;
try {
  browser = await kit.launchChromium();
  for (const [name, viewport] of [['desktop', { width: 1280, height: 720 }], ['phone', { width: 360, height: 640 }]]) {
    const page = await (await browser.newContext({ viewport })).newPage();
    const t0 = Date.now();
    await page.goto(url + 'index.html');
    let ms = -1;
    for (let i = 0; i < 1200; ++i) {
      const d = await page.evaluate(() => (window.buryanoboyDump ? JSON.parse(window.buryanoboyDump()) : null)).catch(() => null);
      if (d && d.screen === 'TITLE' && (!d.prewarm || d.prewarm.done)) { ms = Date.now() - t0; break; }
      await page.waitForTimeout(50);
    }
    if (ms < 0) { console.error(`web_title: ${name} never reached the title`); status = 1; }
    console.log(JSON.stringify({ bench: `web_title/${name}`, value: ms, unit: 'ms' }));
    await page.close();
  }
} catch (e) {
  console.error(String(e && e.stack || e));
  status = 1;
} finally {
  if (browser) await browser.close();
  server.kill();
}
process.exit(status);
