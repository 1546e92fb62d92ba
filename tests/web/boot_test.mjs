// The web build in headless Chromium, played as a player would, on a 16:9 desktop page (mouse)
// and a phone-sized portrait page (touch, with the diagnostics query that sets the render scale):
// the page loads from a local server, gets a WebGL2 context and, once the warm-up's note is
// gone, opens on the title over the live street (a non-blank canvas that keeps moving); sound
// stays locked until the first touch or click and is unlocked after it; a setting changed on the
// settings page is still in the profile after a reload; Play, pressed where
// window.buryanoboyDump() lists it, starts day 1, and scripted swipes cut a weed and raise the
// score; no console error is logged.
// Usage: node boot_test.mjs --site build/web --serve web/serve.py
import kit from './support/web_test_kit.cjs';

const { arg } = kit;
const started = Date.now();
// A line per stage on stderr, so a slow or stuck run shows where it is.
const stage = (what) => console.error(`web boot: ${((Date.now() - started) / 1000).toFixed(1)} s: ${what}`);
const site = arg('--site', 'build/web');
const serveScript = arg('--serve', 'web/serve.py');
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); return Boolean(ok); };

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

// The game's state dump, or null before the game answers.
const dump = (page) => page.evaluate(() => (window.buryanoboyDump ? JSON.parse(window.buryanoboyDump()) : null));

async function waitForScreen(page, name, seconds) {
  for (let i = 0; i < seconds * 4; ++i) {
    const d = await dump(page).catch(() => null);
    if (d && d.screen === name) return d;
    await page.waitForTimeout(250);
  }
  return null;
}

// A point of the game's window (pixels) as a page point.
async function pagePoint(page, d, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  return { x: box.x + x * box.width / d.window[0], y: box.y + y * box.height / d.window[1] };
}

// The title with the warm-up done and Play free to press, or null.
async function waitForTitle(page, seconds) {
  for (let i = 0; i < seconds * 4; ++i) {
    const d = await dump(page).catch(() => null);
    if (d && d.screen === 'TITLE' && (!d.prewarm || d.prewarm.done) && d.buttons.some((b) => /^Играть/.test(b.text)))
      return d;
    await page.waitForTimeout(250);
  }
  return null;
}

// Presses the centre of a listed button (by name or text start) with the page's pointer.
async function press(page, d, key, touch) {
  const b = d && d.buttons.find((x) => x.name === key || x.text.startsWith(key));
  if (!b) return false;
  const [x, y, w, h] = b.rect;
  const at = await pagePoint(page, d, x + w / 2, y + h / 2);
  if (touch) await page.touchscreen.tap(at.x, at.y);
  else await page.mouse.click(at.x, at.y);
  await page.waitForTimeout(400);
  return true;
}

const audioState = (page) => page.evaluate(() => (window.Module && Module.buryAudio ? Module.buryAudio.ctx.state : 'none'));

// One whole visit on a page of the given viewport.
async function visit(browser, name, viewport, touch, query, errors, logs, warnings) {
  const context = await browser.newContext({ viewport, hasTouch: touch, isMobile: touch });
  const page = await context.newPage();
  page.on('console', (m) => {
    const text = m.text();
    if (m.type() === 'error') {
      // The browser's own noise, not the game's.
      if (!/favicon\.ico|GPU stall due to ReadPixels/.test(text)) errors.push(`${name}: ${text}`);
    } else if (m.type() === 'warning') {
      warnings.push(text);
    } else {
      logs.push(text);
    }
  });
  page.on('pageerror', (e) => errors.push(`${name}: page error: ${e.message}`));
  page.on('crash', () => errors.push(`${name}: the page crashed`));

  stage(`${name}: loading`);
  await page.goto(url + 'index.html' + query);
  let title = await waitForTitle(page, 90);
  if (!check(title, `${name}: the game never reached the title with the warm-up done`)) return { cuts: 0 };
  await page.waitForTimeout(500);
  const first = await sample(page);
  await page.waitForTimeout(700);
  const second = await sample(page);
  check(first.webgl2, `${name}: no WebGL2 context on the canvas`);
  check(first.w > 0 && first.h > 0, `${name}: the canvas has no size`);
  check(first.colours >= 20, `${name}: the title looks blank (${first.colours} colours)`);
  check(first.hash !== second.hash, `${name}: the picture did not change: the main loop is not running`);

  stage(`${name}: the title`);
  // Sound waits for the first touch.
  title = await dump(page);
  check(title.sound && title.sound.unlocked === false, `${name}: sound unlocked before any touch`);
  // (Playwright's Chromium lets audio start without a gesture, so the context itself may run.)
  // A setting changed, then the page reloaded: the profile keeps it.
  check(await press(page, title, 'SettingsButton', touch), `${name}: the title lists no settings button`);
  let settings = await dump(page);
  check(settings.sound && settings.sound.unlocked === true, `${name}: sound still locked after the first touch`);
  let running = false;
  for (let i = 0; i < 20 && !running; ++i) { running = (await audioState(page)) === 'running'; if (!running) await page.waitForTimeout(100); }
  check(running, `${name}: the audio context does not run after the first touch`);
  const lefty = settings.run.profile.settings.lefty;
  check(await press(page, settings, 'Row_lefty', touch), `${name}: the settings page lists no left-hand switch`);
  settings = await dump(page);
  check(settings.run.profile.settings.lefty === !lefty, `${name}: the left-hand switch did not switch`);
  await press(page, settings, 'Назад', touch);
  await page.waitForTimeout(1500);  // the user folder syncs out to IndexedDB after the save
  stage(`${name}: reloading`);
  await page.reload();
  title = await waitForTitle(page, 90);
  if (!check(title, `${name}: the reloaded page never reached the title`)) return { cuts: 0 };
  check(title.run.profile.settings.lefty === !lefty, `${name}: the setting did not survive the reload`);

  // Day 1: Play, then swipes across the grass ahead until a weed falls. Each stroke is paced by
  // the page's animation frames (press, two moves, release, a frame apart), so a slow software
  // renderer on a busy machine still sees a quick stroke.
  stage(`${name}: day 1`);
  check(await press(page, title, 'Play', touch), `${name}: the title lists no Play button`);
  const day = await waitForScreen(page, 'DAY', 15);
  check(day && day.director.day === 1, `${name}: Play did not start day 1`);
  await page.evaluate(() => {
    window.buryFrames = 0;
    const tick = () => { window.buryFrames += 1; requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  });
  const nextFrame = async () => {
    const from = await page.evaluate(() => window.buryFrames);
    for (let i = 0; i < 100 && (await page.evaluate(() => window.buryFrames)) === from; ++i) await page.waitForTimeout(10);
  };
  const finger = touch ? await context.newCDPSession(page) : null;
  let cuts = 0, score = 0;
  let strokes = 0, last = null;
  for (let i = 0; day && i < 40 && cuts === 0; ++i, ++strokes) {
    const low = i % 4 < 2 ? 0 : 0.08;  // every other pair of strokes a little lower
    const from = await pagePoint(page, day, day.window[0] * (i % 2 ? 0.8 : 0.2), day.window[1] * (0.72 + low));
    const to = await pagePoint(page, day, day.window[0] * (i % 2 ? 0.2 : 0.8), day.window[1] * (0.62 + low));
    const along = (k) => ({ x: from.x + (to.x - from.x) * k, y: from.y + (to.y - from.y) * k });
    if (touch) {
      // A finger: the browser's own touch events.
      await finger.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [from] });
      for (const k of [0.5, 1.0]) {
        await nextFrame();
        await finger.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [along(k)] });
      }
      await nextFrame();
      await finger.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    } else {
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      for (const k of [0.5, 1.0]) {
        await nextFrame();
        const at = along(k);
        await page.mouse.move(at.x, at.y);
      }
      await nextFrame();
      await page.mouse.up();
    }
    await page.waitForTimeout(600);
    const d = await dump(page);
    last = d;
    cuts = (d && d.run && d.run.cuts) || 0;
    score = (d && d.run && d.run.score) || 0;
  }
  check(cuts > 0, `${name}: no weed was cut by ${strokes} scripted swipes (${last && JSON.stringify(last.director)}, ` +
                  `${last && last.frames} frames)`);
  check(score > 0, `${name}: the score did not rise with ${cuts} cuts`);
  await context.close();
  return { cuts, first, title };
}

const { server, url } = await kit.startSite(serveScript, site);
let browser;
try {
  browser = await kit.launchChromium();
  const errors = [];
  const warnings = [];
  const logs = [];
  const desk = await visit(browser, 'desktop', { width: 960, height: 540 }, false, '', errors, logs, warnings);
  check(!desk.title || desk.title.render.scale === 1, `the render scale is ${desk.title && desk.title.render.scale}, not 1`);
  // The phone: the page's diagnostics query sets the 3D render scale (logged).
  const phone = await visit(browser, 'phone', { width: 360, height: 640 }, true, '?hitch&scale=0.5', errors, logs, warnings);
  check(logs.some((t) => /^HITCHMARK 3d scale 0\.5 window \(\d+, \d+\)/.test(t)), 'no HITCHMARK line for the render scale');
  check(!phone.title || phone.title.render.scale === 0.5, `the render scale is ${phone.title && phone.title.render.scale}`);

  check(!logs.concat(errors).some((t) => /Aborted|abort\(/i.test(t)), 'the runtime aborted');
  const glTrouble = warnings.filter((w) => /RenderServer: (GL error|shader .* does not compile|the built-in programs)/.test(w));
  check(glTrouble.length === 0, 'the renderer reported: ' + glTrouble.join(' | '));
  check(errors.length === 0, 'console errors: ' + errors.join(' | '));
  const f = desk.first || {};
  console.log(`web boot: ${f.w}x${f.h}, ${f.colours} colours, ${f.version}, ${desk.cuts} + ${phone.cuts} cut`);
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
