// The web build in headless Chromium, played as a player would: the page loads from a local
// server, gets a WebGL2 context and opens on the title over the live street (a non-blank
// canvas that keeps moving); a mouse click on the Play button that window.buryanoboyDump()
// lists starts the day, scripted mouse swipes cut a weed; on a phone page the diagnostics
// query sets the render scale and a finger on Play starts the day; no console error is logged.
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
  const title = await waitForScreen(page, 'TITLE', 60);
  check(title, 'the game never reached the title');
  await page.waitForTimeout(500);
  const first = await sample(page);
  await page.waitForTimeout(700);
  const second = await sample(page);
  check(first.webgl2, 'no WebGL2 context on the canvas');
  check(first.w > 0 && first.h > 0, 'the canvas has no size');
  check(first.colours >= 20, `the title looks blank (${first.colours} colours)`);
  check(first.hash !== second.hash, 'the picture did not change: the main loop is not running');

  check(title && title.render.scale === 1, `the render scale is ${title && title.render.scale}, not 1`);
  const play = title && title.buttons.find((b) => /^Играть/.test(b.text));
  check(play, 'the title lists no Play button: ' + JSON.stringify(title && title.buttons));
  let cuts = 0;
  if (play) {
    const [x, y, w, h] = play.rect;
    const at = await pagePoint(page, title, x + w / 2, y + h / 2);
    await page.mouse.click(at.x, at.y);
    const day = await waitForScreen(page, 'DAY', 15);
    check(day, 'a click on Play did not start the day');
    // Swipes across the grass ahead until a weed falls; each drag step waits a little, so a
    // slow frame rate (a busy machine) still sees the stroke.
    for (let i = 0; day && i < 30 && cuts === 0; ++i) {
      const from = await pagePoint(page, day, day.window[0] * (i % 2 ? 0.8 : 0.2), day.window[1] * 0.72);
      const to = await pagePoint(page, day, day.window[0] * (i % 2 ? 0.2 : 0.8), day.window[1] * 0.62);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      for (let k = 1; k <= 10; ++k) {
        await page.mouse.move(from.x + (to.x - from.x) * k / 10, from.y + (to.y - from.y) * k / 10);
        await page.waitForTimeout(25);
      }
      await page.mouse.up();
      await page.waitForTimeout(900);
      const d = await dump(page);
      cuts = (d && d.run && d.run.cuts) || 0;
    }
    check(cuts > 0, 'no weed was cut by the scripted swipes');
  }

  // A phone: the page's diagnostics query sets the 3D render scale (logged), and a finger
  // on Play starts the day.
  const phone = await (await browser.newContext({ viewport: { width: 320, height: 480 }, hasTouch: true })).newPage();
  phone.on('console', (m) => { if (m.type() === 'error' && !/favicon\.ico|GPU stall/.test(m.text())) errors.push(m.text()); else logs.push(m.text()); });
  phone.on('pageerror', (e) => errors.push('page error: ' + e.message));
  await phone.goto(url + 'index.html?hitch&scale=0.5');
  const phoneTitle = await waitForScreen(phone, 'TITLE', 60);
  check(phoneTitle, 'the phone never reached the title');
  check(logs.some((t) => /^HITCHMARK 3d scale 0\.5 window \(\d+, \d+\)/.test(t)), 'no HITCHMARK line for the render scale');
  check(phoneTitle && phoneTitle.render.scale === 0.5, `the render scale is ${phoneTitle && phoneTitle.render.scale}`);
  const phonePlay = phoneTitle && phoneTitle.buttons.find((b) => /^Играть/.test(b.text));
  check(phonePlay, 'the phone title lists no Play button');
  if (phonePlay) {
    const [x, y, w, h] = phonePlay.rect;
    const at = await pagePoint(phone, phoneTitle, x + w / 2, y + h / 2);
    await phone.touchscreen.tap(at.x, at.y);
    check(await waitForScreen(phone, 'DAY', 15), 'a finger on Play did not start the day');
  }

  check(!logs.concat(errors).some((t) => /Aborted|abort\(/i.test(t)), 'the runtime aborted');
  const glTrouble = warnings.filter((w) => /RenderServer: (GL error|shader .* does not compile|the built-in programs)/.test(w));
  check(glTrouble.length === 0, 'the renderer reported: ' + glTrouble.join(' | '));
  check(errors.length === 0, 'console errors: ' + errors.join(' | '));
  console.log(`web boot: ${first.w}x${first.h}, ${first.colours} colours, ${first.version}, ${cuts} cut`);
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
