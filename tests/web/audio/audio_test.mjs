// Web Audio from our own mixer, in headless Chromium: the AudioContext stays suspended until
// the first click (browsers demand a gesture), then the worklet plays what the main loop
// mixes, and the demo's bus peak is printed as audible at the level the desktop build gives.
// Usage: node audio_test.mjs --site build/web --serve web/serve.py
import kit from '../support/web_test_kit.cjs';

const { arg } = kit;
const site = arg('--site', 'build/web');
const serveScript = arg('--serve', 'web/serve.py');
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };

const audioState = (page) => page.evaluate(() => {
  const s = window.Module && Module.buryAudio;
  if (!s) return { made: false };
  return { made: true, state: s.ctx.state, rate: s.ctx.sampleRate, worklet: !!s.node, produced: s.produced };
});

const { server, url } = await kit.startSite(serveScript, site);
let browser;
try {
  browser = await kit.launchChromium();
  const page = await (await browser.newContext({ viewport: { width: 480, height: 320 } })).newPage();
  const errors = [];
  const peaks = [];
  page.on('console', (m) => {
    const text = m.text();
    if (m.type() === 'error' && !/favicon\.ico|GPU stall due to ReadPixels/.test(text)) errors.push(text);
    const p = text.match(/AudioPlayerDemo: Demo bus peak (-?\d+(?:\.\d+)?) dB \((audible|silent output)\)/);
    if (p) peaks.push({ db: parseFloat(p[1]), audible: p[2] === 'audible' });
  });
  page.on('pageerror', (e) => errors.push('page error: ' + e.message));

  await page.goto(url + 'index.html');
  await page.waitForEvent('console', {
    predicate: (m) => /AudioPlayerDemo: Demo bus peak/.test(m.text()), timeout: 30000,
  }).catch(() => failures.push('the demo never printed its peak'));
  const before = await audioState(page);
  check(before.made, 'no AudioContext was made');
  check(before.state === 'suspended', `before any gesture the context is ${before.state}`);
  check(before.rate === 48000, `the context runs at ${before.rate} Hz`);
  check(peaks.length > 0 && !peaks[0].audible, 'the output counted as audible before the click');

  await page.click('#canvas');
  const heard = await page.waitForEvent('console', {
    predicate: (m) => /AudioPlayerDemo: .*\(audible\)/.test(m.text()), timeout: 15000,
  }).then(() => true).catch(() => false);
  check(heard, 'after the click the demo never played audibly');
  await page.waitForTimeout(1200);
  const after = await audioState(page);
  check(after.state === 'running', `after the click the context is ${after.state}`);
  check(after.worklet, 'the worklet never loaded');
  check(after.produced > 24000, `only ${after.produced} frames reached the worklet`);
  const audible = peaks.filter((p) => p.audible);
  const last = audible[audible.length - 1];
  // The desktop build reads -22.2 dB for the same tone, bus and filter.
  check(last && Math.abs(last.db - -22.2) < 1.0, `the audible peak is ${last && last.db} dB`);
  check(errors.length === 0, 'console errors: ' + errors.join(' | '));
  console.log(`web audio: ${after.state} at ${after.rate} Hz, ${after.produced} frames, peak ${last && last.db} dB`);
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
console.log('web audio: ok');
