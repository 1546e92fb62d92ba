// A natural swipe on a slow phone: the phone-sized page (touch) with its frames held to about
// 10 a second, day 1 started from the title, and strokes as a finger makes them (eight moves
// over 0.15 s across 40 % of the screen). A slow phone hands the page its moves late: here one
// move a page frame, each stamped with the time the finger was there. Timed by those stamps the
// stroke keeps the finger's speed, and the first grass tuft and then the tutorial's first
// nettle fall within a few strokes each (at the first, as a rule); timed by the clock when
// each move is handled, the same stroke reads five times slower or more, and even the tuft
// only cracks («Сильнее надо.») stroke after stroke.
// Usage: node swipe_speed_test.mjs --site build/web --serve web/serve.py
import kit from './support/web_test_kit.cjs';

const { arg } = kit;
const site = arg('--site', 'build/web');
const serveScript = arg('--serve', 'web/serve.py');
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); return Boolean(ok); };
const dump = (page) => page.evaluate(() => (window.buryanoboyDump ? JSON.parse(window.buryanoboyDump()) : null));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(page, test, seconds) {
  for (let i = 0; i < seconds * 4; ++i) {
    const d = await dump(page).catch(() => null);
    if (d && test(d)) return d;
    await sleep(250);
  }
  return null;
}

async function pagePoint(page, d, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  return { x: box.x + x * box.width / d.window[0], y: box.y + y * box.height / d.window[1] };
}

const { server, url } = await kit.startSite(serveScript, site);
let browser;
try {
  browser = await kit.launchChromium();
  const context = await browser.newContext({ viewport: { width: 360, height: 640 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  await page.goto(url + 'index.html');
  const title = await waitFor(page, (d) => d.screen === 'TITLE' && (!d.prewarm || d.prewarm.done) &&
                                          d.buttons.some((b) => /^Играть/.test(b.text)), 90);
  if (!check(title, 'the game never reached the title')) throw new Error('no title');
  const play = title.buttons.find((b) => b.name === 'Play' || /^Играть/.test(b.text));
  const [bx, by, bw, bh] = play.rect;
  const at = await pagePoint(page, title, bx + bw / 2, by + bh / 2);
  await page.touchscreen.tap(at.x, at.y);
  let day = await waitFor(page, (d) => d.screen === 'DAY', 20);
  if (!check(day && day.director.day === 1, 'Play did not start day 1')) throw new Error('no day');

  // About 10 frames a second: each animation frame of the page is held until 0.1 s after the
  // last (a page already slower than that is left as it is).
  await page.evaluate(() => {
    let last = performance.now();
    const hold = () => {
      while (performance.now() - last < 95) {}
      last = performance.now();
      requestAnimationFrame(hold);
    };
    requestAnimationFrame(hold);
  });
  const finger = await context.newCDPSession(page);
  const stroke = async (k) => {
    const d = await dump(page);
    const y0 = k % 2 ? 0.7 : 0.76;
    const from = await pagePoint(page, d, d.window[0] * 0.3, d.window[1] * y0);
    const to = await pagePoint(page, d, d.window[0] * 0.7, d.window[1] * (y0 + 0.06));
    const t0 = Date.now() / 1000;
    const point = (s) => ({ x: from.x + (to.x - from.x) * s, y: from.y + (to.y - from.y) * s });
    const touch = (type, touchPoints, at) => finger.send('Input.dispatchTouchEvent', { type, touchPoints, timestamp: at });
    // Each send resolves once the page has handled the move, so the next one reaches a later
    // frame: one move a frame, 0.1 s or more apart, stamped 19 ms apart.
    await touch('touchStart', [point(0)], t0);
    for (let i = 1; i <= 8; ++i) await touch('touchMove', [point(i / 8)], t0 + 0.15 * i / 8);
    await touch('touchEnd', [], t0 + 0.16);
    console.log(`stroke ${k}: handed over in ${(Date.now() / 1000 - t0).toFixed(2)} s`);
    await sleep(1500);
    const after = await dump(page);
    console.log(`stroke ${k}: ${after.run.cuts} cuts at ${after.director.distance.toFixed(1)} m, ` +
                `says ${after.voice && after.voice.event}`);
    return after;
  };
  // The first tuft holds the walk until it is cut; then the first nettle holds it again.
  const cutsOf = (d) => (d && d.run && d.run.cuts) || 0;
  let strokes = 0, last = day;
  while (strokes < 8 && cutsOf(last) < 1) last = await stroke(strokes++);
  if (!check(cutsOf(last) >= 1, `the first tuft still stands after ${strokes} natural strokes at about 10 fps`)) {
    throw new Error('the walk never started');
  }
  last = await waitFor(page, (d) => d.director.distance > 6.0, 30) || last;
  let atNettle = 0;
  const before = cutsOf(last);
  while (atNettle < 4 && cutsOf(last) <= before) { last = await stroke(atNettle++); }
  check(cutsOf(last) > before, `the first nettle still stands after ${atNettle} natural strokes at about 10 fps ` +
                               `(${last && JSON.stringify(last.director)})`);
  console.log(`web swipe speed: tuft after ${strokes}, nettle after ${atNettle} strokes, ${cutsOf(last)} cuts, ` +
              `${last && last.director.distance.toFixed(1)} m`);
  await context.close();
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
console.log('web swipe speed: ok');
