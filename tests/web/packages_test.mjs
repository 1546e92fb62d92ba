// The browser's two packages: the page opens on the title with only the core in (the server holds
// the later package back), a day started then speaks its lines as text with no sound and no
// warning about the missing takes; once the package is let through it is in (the dump's
// "packages" section), and the same day's lines are heard. No console error on the way. A
// package whose request fails is one warning, and the title goes on.
// Usage: node packages_test.mjs --site build/web --serve web/serve.py
import kit from './support/web_test_kit.cjs';

const { arg } = kit;
const site = arg('--site', 'build/web');
const serveScript = arg('--serve', 'web/serve.py');
const later = 'buryanoboy.later.data';
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); return Boolean(ok); };
const dump = (page) => page.evaluate(() => (window.buryanoboyDump ? JSON.parse(window.buryanoboyDump()) : null));

// Polls the dump until `test` holds; the last dump either way.
async function until(page, seconds, test) {
  let d = null;
  for (let i = 0; i < seconds * 4; ++i) {
    d = await dump(page).catch(() => null);
    if (d && test(d)) return { d, ok: true };
    await page.waitForTimeout(250);
  }
  return { d, ok: false };
}

async function press(page, d, key) {
  const b = d.buttons.find((x) => x.name === key || x.text.startsWith(key));
  if (!b) return false;
  const box = await page.locator('#canvas').boundingBox();
  const [x, y, w, h] = b.rect;
  await page.mouse.click(box.x + (x + w / 2) * box.width / d.window[0], box.y + (y + h / 2) * box.height / d.window[1]);
  return true;
}

const { server, url } = await kit.startSite(serveScript, site, ['--hold', later]);
let browser;
try {
  browser = await kit.launchChromium();
  const page = await (await browser.newContext({ viewport: { width: 960, height: 540 } })).newPage();
  const errors = [];
  const warnings = [];
  page.on('console', (m) => {
    if (m.type() === 'error' && !/favicon\.ico|GPU stall due to ReadPixels/.test(m.text())) errors.push(m.text());
    if (m.type() === 'warning') warnings.push(m.text());
  });
  page.on('pageerror', (e) => errors.push('page error: ' + e.message));
  await page.goto(url + 'index.html');

  // The title with the later package still held.
  let r = await until(page, 90, (d) => d.screen === 'TITLE' && (!d.prewarm || d.prewarm.done) &&
                                       d.buttons.some((b) => /^Играть/.test(b.text)));
  check(r.ok, 'the title never came while the later package was held');
  const held = r.d && r.d.packages;
  check(held && held.state === 'loading' && held.received === 0 && held.bytes > 1000000,
        'while held, the later package is not on its way: ' + JSON.stringify(held));

  // Day 1 before the package: its lines show as text, unheard.
  check(r.ok && await press(page, r.d, 'Play'), 'the title lists no Play button');
  r = await until(page, 20, (d) => d.screen === 'DAY');
  check(r.ok, 'Play did not start a day');
  r = await until(page, 40, (d) => d.voice && d.voice.speaking);
  check(r.ok && !r.d.voice.audible, 'no line spoken (as text) before the package came: ' + JSON.stringify(r.d && r.d.voice));
  check(r.ok && r.d.packages.state === 'loading', 'the package came though it was held');

  // Let it through: it comes in whole, and lines are heard.
  await fetch(url + '__release/' + later);
  r = await until(page, 60, (d) => d.packages && d.packages.state !== 'loading');
  const p = r.d && r.d.packages;
  check(p && p.state === 'in' && p.received === p.bytes && p.files > 400 && p.seconds > 0,
        'the later package did not come in whole: ' + JSON.stringify(p));
  r = await until(page, 90, (d) => d.voice && d.voice.speaking && d.voice.audible);
  check(r.ok, 'no line was heard after the package came: ' + JSON.stringify(r.d && r.d.voice));

  const missing = warnings.filter((w) => /Resources: missing|LatePackages/.test(w));
  check(missing.length === 0, 'warnings about the later files: ' + missing.slice(0, 5).join(' | '));
  check(errors.length === 0, 'console errors: ' + errors.join(' | '));

  // A package that never comes (the request fails): one warning, and the title plays on.
  const lost = await (await browser.newContext({ viewport: { width: 960, height: 540 } })).newPage();
  const lostWarnings = [];
  const lostErrors = [];
  lost.on('console', (m) => {
    if (m.type() === 'warning') lostWarnings.push(m.text());
    if (m.type() === 'error' && !/favicon\.ico|GPU stall due to ReadPixels|Failed to load resource/.test(m.text()))
      lostErrors.push(m.text());
  });
  lost.on('pageerror', (e) => lostErrors.push('page error: ' + e.message));
  await lost.route('**/' + later, (route) => route.abort());
  await lost.goto(url + 'index.html');
  r = await until(lost, 90, (d) => d.screen === 'TITLE' && d.packages && d.packages.state === 'failed');
  check(r.ok, 'a lost package did not end as failed at the title: ' + JSON.stringify(r.d && r.d.packages));
  check(lostWarnings.filter((w) => /LatePackages: /.test(w)).length === 1,
        'a lost package is not one warning: ' + lostWarnings.join(' | '));
  check(lostErrors.length === 0, 'console errors with the package lost: ' + lostErrors.join(' | '));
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
console.log('web packages: ok');
