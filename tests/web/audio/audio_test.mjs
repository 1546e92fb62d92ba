// Web Audio from our own mixer, in headless Chromium: the AudioContext stays suspended until
// the first click (browsers demand a gesture), then the worklet plays what the main loop
// mixes: the title's music sounds on the Music bus (read from window.buryanoboyDump()).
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
const dump = (page) => page.evaluate(() => (window.buryanoboyDump ? JSON.parse(window.buryanoboyDump()) : null));
const musicPeak = (d) => (d && d.sound && d.sound.buses && d.sound.buses.Music ? d.sound.buses.Music.peak_db : -200);

const { server, url } = await kit.startSite(serveScript, site);
let browser;
try {
  browser = await kit.launchChromium();
  const page = await (await browser.newContext({ viewport: { width: 480, height: 320 } })).newPage();
  const errors = [];
  page.on('console', (m) => {
    const text = m.text();
    if (m.type() === 'error' && !/favicon\.ico|GPU stall due to ReadPixels/.test(text)) errors.push(text);
  });
  page.on('pageerror', (e) => errors.push('page error: ' + e.message));

  await page.goto(url + 'index.html');
  let title = null;
  for (let i = 0; i < 240 && !(title && title.screen === 'TITLE'); ++i) {
    await page.waitForTimeout(250);
    title = await dump(page).catch(() => null);
  }
  check(title && title.screen === 'TITLE', 'the game never reached the title');
  await page.waitForTimeout(500);
  const before = await audioState(page);
  check(before.made, 'no AudioContext was made');
  check(before.state === 'suspended', `before any gesture the context is ${before.state}`);
  check(before.rate === 48000, `the context runs at ${before.rate} Hz`);
  check(musicPeak(await dump(page)) < -60, 'the Music bus sounded before the click');

  // A click on the title's sky, away from its buttons.
  const box = await page.locator('#canvas').boundingBox();
  await page.mouse.click(box.x + box.width * 0.5, box.y + 4);
  let peak = -200;
  for (let i = 0; i < 40 && peak < -50; ++i) {
    await page.waitForTimeout(250);
    peak = Math.max(peak, musicPeak(await dump(page)));
  }
  check(peak > -50, `after the click the title music stayed silent (Music peak ${peak} dB)`);
  await page.waitForTimeout(1000);
  const after = await audioState(page);
  check(after.state === 'running', `after the click the context is ${after.state}`);
  check(after.worklet, 'the worklet never loaded');
  check(after.produced > 24000, `only ${after.produced} frames reached the worklet`);
  const d = await dump(page);
  check(d && d.screen === 'TITLE', 'the click left the title');
  check(d && d.sound && d.sound.scene === 'title', `the sound scene is ${d && d.sound && d.sound.scene}`);
  check(errors.length === 0, 'console errors: ' + errors.join(' | '));
  console.log(`web audio: ${after.state} at ${after.rate} Hz, ${after.produced} frames, music peak ${peak} dB`);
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
