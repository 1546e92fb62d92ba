// Serves the profile page on 127.0.0.1 and opens it in headless Chromium twice (a reload in
// the same browser context): the first visit saves a profile, the second must find it.
// Usage: node run_profile_page.js <folder with index.html and profile_page.*>
const http = require('http');
const { launchChromium, serveStatic } = require('../support/web_test_kit.cjs');

const dir = process.argv[2];

const server = http.createServer((req, res) => {
  serveStatic(dir, req, res);
});

function fail(message) {
  console.error('FAIL: ' + message);
  process.exitCode = 1;
}

function expectEqual(what, got, want) {
  if (got !== want) fail(`${what}: got ${JSON.stringify(got)}, want ${JSON.stringify(want)}`);
}

(async () => {
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  const host = `127.0.0.1:${server.address().port}`;
  const browser = await launchChromium();
  try {
    const page = await (await browser.newContext()).newPage();
    let checks = {};
    const errors = [];
    page.on('console', m => {
      const match = /^CHECK (\S+) ?(.*)$/.exec(m.text());
      if (match) checks[match[1]] = match[2];
      else if (m.type() === 'error') errors.push(m.text());
    });
    page.on('pageerror', e => errors.push(e.message));
    const done = () => page.waitForEvent('console', { predicate: m => m.text() === 'CHECK done 1', timeout: 20000 });

    await page.goto(`http://${host}/index.html?nohitchhere&scale=0.05&light`);
    await done();
    expectEqual('early load is fresh', checks.early_loaded, '0');
    expectEqual('early run state never saves', checks.early_saved, 'refused');
    expectEqual('first load is fresh', checks.loaded, '0');
    expectEqual('fresh coins', checks.coins, '6');
    expectEqual('saved', checks.saved, 'ok');
    expectEqual('hitch inside another word', checks.hitch, '1');
    expectEqual('scale limited', checks.scale, '0.100000');
    expectEqual('light', checks.light, '1');
    expectEqual('nocap', checks.nocap, '0');

    checks = {};
    await page.reload();
    await done();
    expectEqual('early save refused after reload', checks.early_saved, 'refused');
    expectEqual('loaded after reload', checks.loaded, '1');
    expectEqual('coins after reload', checks.coins, '33');
    expectEqual('grass after reload', checks.grass, '0.6');
    expectEqual('daily after reload', checks.daily, '120');
    expectEqual('resume after reload', checks.resume, '2');
    expectEqual('no second save', checks.saved, undefined);
    if (errors.length) fail('page errors: ' + errors.join(' | '));
  } finally {
    await browser.close();
    server.close();
  }
  if (!process.exitCode) console.log('profile page: all checks passed');
})().catch(e => { fail(e.stack || String(e)); process.exit(1); });
