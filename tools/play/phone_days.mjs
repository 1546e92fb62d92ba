// A new player's first days on the phone page, played by touch in headless Chromium: the title,
// day 1 (the tuft, grandpa, the fork lesson at the square, the day's end), the evening's pages,
// the shed's morning choice and day 2 up to its first neighbour. Prints a timeline (seconds
// since the page opened) and what it finds wrong: no fork lesson on day 1, no evening, no
// day 2, a neighbour's first talk heard again on day 2, the «deferred calls keep queueing»
// warning more than once. Screenshots (portrait, 720 × 1280 by default) go to --out.
// Usage: node tools/play/phone_days.mjs [--site build/web] [--serve web/serve.py] [--out DIR]
//        [--day2 SECONDS, at most] [--viewport 360x640] [--dpr 2]
// Exits non-zero when something is wrong. The game plays in real time: 10-15 minutes where the
// page draws 2 frames a second (a busy machine), which is why this is no ctest.
import fs from 'fs';
import path from 'path';
import kit from '../../tests/web/support/web_test_kit.cjs';

const { arg } = kit;
const site = arg('--site', 'build/web');
const serveScript = arg('--serve', 'web/serve.py');
const out = arg('--out', '/tmp/phone_days');
const day2Seconds = Number(arg('--day2', '300'));
const [vw, vh] = arg('--viewport', '360x640').split('x').map(Number);
const dpr = Number(arg('--dpr', '2'));
const limitSeconds = Number(arg('--limit', '1200'));
fs.mkdirSync(out, { recursive: true });

const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); return Boolean(ok); };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const started = Date.now();
const now = () => (Date.now() - started) / 1000;
const timeline = [];
const note = (what) => { const line = `${now().toFixed(1).padStart(6)} s  ${what}`; timeline.push(line); console.log(line); };

const { server, url } = await kit.startSite(serveScript, site);
let browser;
const warnings = [];
const queueing = [];
let shots = 0;
try {
  browser = await kit.launchChromium();
  const context = await browser.newContext({ viewport: { width: vw, height: vh }, deviceScaleFactor: dpr,
                                             hasTouch: true, isMobile: true });
  const page = await context.newPage();
  let dayNow = 0, lastDistance = 0;
  page.on('console', (m) => {
    const text = m.text();
    if (/keep queueing/.test(text)) { queueing.push({ t: now(), day: dayNow }); note(`log: ${text} (day ${dayNow})`); }
    else if (m.type() === 'warning' || m.type() === 'error') {
      if (!/favicon|GPU stall|GL Driver/.test(text)) { warnings.push(`${now().toFixed(1)} ${text}`); }
    }
  });
  page.on('pageerror', (e) => failures.push('page error: ' + e.message));
  const dump = () => page.evaluate(() => (window.buryanoboyDump ? JSON.parse(window.buryanoboyDump()) : null)).catch(() => null);
  const shot = async (name) => {
    const file = path.join(out, `${String(++shots).padStart(2, '0')}_${name}.png`);
    await page.screenshot({ path: file }).catch(() => {});
    note(`screenshot ${path.basename(file)}`);
  };
  const finger = await context.newCDPSession(page);
  const pagePoint = async (d, x, y) => {
    const box = await page.locator('#canvas').boundingBox();
    return { x: box.x + x * box.width / d.window[0], y: box.y + y * box.height / d.window[1] };
  };
  const touch = (type, touchPoints, at) => finger.send('Input.dispatchTouchEvent', { type, touchPoints,
                                                                                    timestamp: at || Date.now() / 1000 });
  const tapAt = async (d, x, y) => {
    const p = await pagePoint(d, x, y);
    await touch('touchStart', [p]);
    await sleep(60);
    await touch('touchEnd', []);
  };
  const findButton = (d, key) => d.buttons.find((b) => b.name === key || b.class === key || (b.text && b.text.startsWith(key)));
  const tapButton = async (d, key) => {
    const b = findButton(d, key);
    if (!b) return false;
    const [x, y, w, h] = b.rect;
    await tapAt(d, x + w / 2, y + h / 2);
    note(`tap «${(b.text || b.name || b.class).replace(/\n/g, ' ')}» on ${d.screen}`);
    return true;
  };
  // A finger's stroke: 0.2 s, ten moves, across the verge in the lower part of the screen.
  let strokeCount = 0;
  const stroke = async (d) => {
    const k = strokeCount++;
    const y0 = 0.62 + 0.1 * ((k >> 1) % 3);
    const [a, b] = k % 2 ? [0.85, 0.15] : [0.15, 0.85];
    const from = await pagePoint(d, d.window[0] * a, d.window[1] * y0);
    const to = await pagePoint(d, d.window[0] * b, d.window[1] * (y0 + 0.04));
    // Sent as the finger moves, stamped with its times, without waiting for a slow page.
    const t0 = Date.now() / 1000;
    const sent = [touch('touchStart', [from], t0)];
    for (let i = 1; i <= 10; ++i) {
      await sleep(20);
      sent.push(touch('touchMove', [{ x: from.x + (to.x - from.x) * i / 10, y: from.y + (to.y - from.y) * i / 10 }],
                      t0 + 0.02 * i));
    }
    sent.push(touch('touchEnd', [], t0 + 0.21));
    await Promise.all(sent);
  };

  await page.goto(url + 'index.html');
  note('page opened');
  // What each day heard: the voice lines by id, for the repeated-talk check.
  const heard = { 1: [], 2: [] };
  let last = {}, phase = 'title', day2At = null, titleSeen = 0, lastShotAt = 0, evenShots = 0;
  let fpsAt = 0, fpsFrames = 0, stuckNoted = false, forkVoiceAt = null, day2Met = false, day2Done = null, retries = 0;
  let forkSeen = false, forkShot = false, encounterShot = false, lastStroke = 0, lastTap = 0, lastVoice = '';
  const eveningOrder = ['Дальше', 'Дурь', 'Дальше: карманы', 'StickCard', 'Спать'];
  const eveningTapped = new Set();
  while (now() < limitSeconds) {
    const d = await dump();
    if (!d || !d.screen) { await sleep(500); continue; }
    const dir = d.director || {};
    if (d.screen === 'DAY' && dir.day) { dayNow = dir.day; lastDistance = Number(dir.distance) || 0; }
    if (d.screen !== last.screen) {
      note(`screen ${d.screen}${d.screen === 'DAY' ? ` (day ${dir.day})` : ''}`);
      if (d.screen !== 'DAY') await shot(d.screen.toLowerCase());
    }
    if (d.screen === 'DAY' && dir.mode !== (last.director || {}).mode) {
      note(`day ${dir.day} mode ${dir.mode} at ${Number(dir.distance).toFixed(1)} m, stretch ${dir.stretch}`);
    }
    const v = d.voice || {};
    if (v.id && v.id !== lastVoice) {
      lastVoice = v.id;
      if (d.screen === 'DAY' && heard[dir.day]) heard[dir.day].push(v.id);
      if (d.screen === 'DAY' && /^(fork|signs)$/.test(v.event || '') && forkVoiceAt === null) {
        forkVoiceAt = now();
        if (dir.day === 1) forkSeen = true;
        await shot(`day${dir.day}_fork_lesson`);
      }
      if (v.speaker || /^tut_|fork/.test(v.event || '')) note(`voice ${v.event} ${v.id} ${v.speaker ? v.speaker + ': ' : ''}«${v.text}»`);
    }
    if (typeof d.frames === 'number' && now() - fpsAt >= 30) {
      if (fpsAt > 0) note(`${((d.frames - fpsFrames) / (now() - fpsAt)).toFixed(1)} frames a second`);
      fpsAt = now(); fpsFrames = d.frames;
    }
    last = d;

    if (d.screen === 'TITLE') {
      // The title itself, then (from day 2) the shed's morning choice over it.
      if (now() - lastTap > 2.5) {
        if ((phase === 'title' || phase === 'evening') && (!d.prewarm || d.prewarm.done) && findButton(d, 'Play')) {
          if (!titleSeen++) note(`title ready: «${findButton(d, 'Play').text.replace(/\n/g, ' ')}»`);
          await shot('title_ready');
          await tapButton(d, 'Play');
          lastTap = now();
          phase = phase === 'title' ? 'to_day1' : 'to_day2';
        } else if (phase.startsWith('to_') && (findButton(d, 'Start') || findButton(d, 'Идём'))) {
          await shot('before_day');
          await tapButton(d, findButton(d, 'Start') ? 'Start' : 'Идём');
          lastTap = now();
        } else if (phase.startsWith('to_') && now() - lastTap > 20 && !stuckNoted) {
          stuckNoted = true;
          note(`no way on from the title: ${JSON.stringify(d.buttons.map((b) => b.name || b.text))}`);
          await shot('stuck');
        }
      }
    } else if (d.screen === 'DAY') {
      if (phase === 'to_day1') phase = 'day1';
      if (phase === 'to_day2') { phase = 'day2'; day2At = now(); note(`day 2 started`); await shot('day2_start'); }
      if (dir.mode === 'FORK' && !forkShot) { forkShot = true; await shot(`day${dir.day}_fork`); }
      if (dir.mode === 'FORK' && dir.day === 1) forkSeen = true;
      if (dir.mode === 'ENCOUNTER') {
        if (!encounterShot) { encounterShot = true; await shot(`day${dir.day}_encounter`); }
        const answers = d.buttons.filter((b) => b.text);
        if (now() - lastTap > 1.5) {
          if (answers.length) await tapButton(d, answers[0].text);
          else await tapAt(d, d.window[0] * 0.5, d.window[1] * 0.3);
          lastTap = now();
        }
      } else if (['WALK', 'FORK', 'BET', 'BOSS', 'GARDEN'].includes(dir.mode) && now() - lastStroke > 0.7 &&
                 !(forkVoiceAt !== null && now() - forkVoiceAt < 6)) {
        await stroke(d);
        lastStroke = now();
      }
      if (now() - lastShotAt > 120) { lastShotAt = now(); await shot(`day${dir.day}_${Math.round(dir.distance)}m`); }
      // Day 2 ends the run once its first neighbour has been met and let go, or at --day2.
      if (phase === 'day2' && dir.mode === 'ENCOUNTER') day2Met = true;
      if (phase === 'day2' && day2Met && dir.mode === 'WALK' && day2Done === null) day2Done = now();
      if (phase === 'day2' && (now() - day2At > day2Seconds || (day2Done !== null && now() - day2Done > 10))) {
        await shot('day2_end');
        break;
      }
    } else if (d.screen === 'EVENING') {
      phase = 'evening';
      if (now() - lastTap > 1.8) {
        if (evenShots++ < 8) await shot(`evening_page${evenShots}`);
        // Each page's forward button; the stat point and the stick card once each.
        for (const key of eveningOrder) {
          if ((key === 'Дурь' || key === 'StickCard') && eveningTapped.has(key)) continue;
          if (findButton(d, key)) { await tapButton(d, key); eveningTapped.add(key); lastTap = now(); break; }
        }
      }
    } else if (d.screen === 'DAY_OVER') {
      // Lost to burns: the tutorial day must not be; day 2 may be, and is tried again from the
      // morning (twice at most) until its first neighbour has been met.
      if (phase === 'to_day2' && now() - lastTap < 10) { await sleep(250); continue; }
      if (phase !== 'lost') {
        phase = 'lost';
        note(`day ${dayNow} lost at ${lastDistance.toFixed(1)} m`);
        await shot('day_over');
      }
      if (!check(dayNow >= 2, `day ${dayNow} ended on the day-over page`)) break;
      if (day2Met || retries >= 2) break;
      if (now() - lastTap > 2.5 && findButton(d, 'Ещё раз')) {
        ++retries;
        await tapButton(d, 'Ещё раз');
        lastTap = now();
        phase = 'to_day2';
      }
    }
    await sleep(250);
  }
  // What went wrong, as a player or the log would say it.
  check(titleSeen > 0, 'the title never became ready');
  check(forkSeen, 'day 1 never stood at a fork nor said its fork lesson');
  check(phase === 'day2' || eveningTapped.has('Спать'), 'the evening was never reached or never ended');
  check(day2At !== null, 'day 2 never started');
  const talks = (ids) => new Set(ids.filter((id) => /^enc_.*_t\d+_\d+$/.test(id)));
  const again = [...talks(heard[2])].filter((id) => talks(heard[1]).has(id));
  check(again.length === 0, `day 2 repeated day 1's talk lines: ${again.join(', ')}`);
  check(queueing.length <= 1, `«deferred calls keep queueing» ${queueing.length} times: ` +
                              queueing.map((q) => `${q.t.toFixed(0)} s (day ${q.day})`).join(', '));
  if (!day2Met) console.log('note: day 2 met no neighbour, so the repeated-talk check saw nothing');
  console.log(`day 1 heard: ${heard[1].join(' ')}`);
  console.log(`day 2 heard: ${heard[2].join(' ')}`);
  console.log(`warnings (${warnings.length}):\n  ` + warnings.slice(0, 40).join('\n  '));
  await context.close();
} catch (e) {
  failures.push(String(e && e.stack || e));
} finally {
  if (browser) await browser.close();
  server.kill();
}
fs.writeFileSync(path.join(out, 'timeline.txt'), timeline.join('\n') + '\n');
if (failures.length) {
  for (const f of failures) console.error('FAIL: ' + f);
  process.exit(1);
}
console.log('phone days: ok');
