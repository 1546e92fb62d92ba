// Serves the telemetry page on 127.0.0.1 with a collector at /mp/collect, opens it in headless
// Chromium as it comes (navigator.webdriver is true: nothing may arrive) and once more with
// navigator.webdriver hidden (the batch must arrive as a beacon with the test config's URL).
// Usage: node run_telemetry_page.js <folder with index.html and telemetry_page.*>
const http = require('http');
const { launchChromium, serveStatic } = require('../support/web_test_kit.cjs');

const dir = process.argv[2];
const collected = [];

const server = http.createServer((req, res) => {
  let body = '';
  req.on('data', chunk => { body += chunk; });
  req.on('end', () => {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (url.pathname === '/mp/collect') {
      collected.push({ method: req.method, query: url.search, body });
      res.writeHead(204);
      res.end();
      return;
    }
    serveStatic(dir, req, res);
  });
});

function fail(message) {
  console.error('FAIL: ' + message);
  process.exitCode = 1;
}

function expectEqual(what, got, want) {
  if (got !== want) fail(`${what}: got ${JSON.stringify(got)}, want ${JSON.stringify(want)}`);
}

async function openPage(browser, port, hideWebdriver) {
  const context = await browser.newContext();
  if (hideWebdriver) {
    await context.addInitScript(() => {
      Object.defineProperty(Navigator.prototype, 'webdriver', { get: () => false, configurable: true });
    });
  }
  const page = await context.newPage();
  const checks = {};
  const errors = [];
  page.on('console', m => {
    const match = /^CHECK (\S+) ?(.*)$/.exec(m.text());
    if (match) checks[match[1]] = match[2];
    else if (m.type() === 'error') errors.push(m.text());
  });
  page.on('pageerror', e => errors.push(e.message));
  const done = page.waitForEvent('console', { predicate: m => m.text() === 'CHECK done 1', timeout: 20000 });
  await page.goto(`http://127.0.0.1:${port}/index.html?port=${port}`);
  await done;
  await page.waitForTimeout(800);  // time for a beacon to arrive, were one sent
  await context.close();
  return { checks, errors };
}

(async () => {
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  const port = server.address().port;
  const browser = await launchChromium();
  try {
    const driven = await openPage(browser, port, false);
    expectEqual('platform', driven.checks.platform, 'web');
    expectEqual('off reason in an automated browser', driven.checks.off, 'a browser driven by a test');
    expectEqual('batches from an automated browser', collected.length, 0);
    if (driven.errors.length) fail('page errors: ' + driven.errors.join(' | '));

    const plain = await openPage(browser, port, true);
    expectEqual('off reason with webdriver hidden', plain.checks.off, '-');
    for (let i = 0; i < 30 && collected.length < 1; ++i) await new Promise(r => setTimeout(r, 100));
    expectEqual('beacons with webdriver hidden', collected.length, 1);
    if (collected.length) {
      expectEqual('beacon method', collected[0].method, 'POST');
      expectEqual('beacon query', collected[0].query, '?measurement_id=G-WEBTEST&api_secret=web-secret');
      const body = JSON.parse(collected[0].body);
      expectEqual('event', body.events[0].name, 'web_check');
      expectEqual('platform param', body.events[0].params.platform, 'web');
      expectEqual('client id', /^[0-9a-f]{32}$/.test(body.client_id), true);
    }
    if (plain.errors.length) fail('page errors: ' + plain.errors.join(' | '));
  } finally {
    await browser.close();
    server.close();
  }
  if (!process.exitCode) console.log('telemetry page: all checks passed');
})().catch(e => { fail(e.stack || String(e)); process.exit(1); });
