// Serves the services page on 127.0.0.1, opens it in headless Chromium twice (a reload in the
// same browser context), and checks every "CHECK name value" line the page prints.
// Usage: node run_services_page.js <folder with index.html and services_page.*>
const http = require('http');
const { launchChromium, serveStatic } = require('../support/web_test_kit.cjs');

const dir = process.argv[2];
const beacons = [];
const posts = [];

const server = http.createServer((req, res) => {
  let body = '';
  req.on('data', chunk => { body += chunk; });
  req.on('end', () => {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (url.pathname === '/beacon') { beacons.push(body); res.writeHead(204); res.end(); return; }
    if (url.pathname === '/echo') {
      posts.push({ type: req.headers['content-type'], body });
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(body);
      return;
    }
    if (url.pathname === '/slow') return;  // never answers: the page cancels it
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

(async () => {
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  const host = `127.0.0.1:${server.address().port}`;
  const browser = await launchChromium();
  try {
    const page = await (await browser.newContext()).newPage();
    let checks = {};
    const warnings = [];
    const errors = [];
    page.on('console', m => {
      const text = m.text();
      const match = /^CHECK (\S+) ?(.*)$/.exec(text);
      if (match) checks[match[1]] = match[2];
      else if (m.type() === 'warning') warnings.push(text);
      else if (m.type() === 'error' && !/ERR_ABORTED/.test(text)) errors.push(text);
    });
    page.on('pageerror', e => errors.push(e.message));
    page.on('response', r => { if (r.status() >= 400) errors.push(`HTTP ${r.status()} for ${r.url()}`); });
    const done = () => page.waitForEvent('console', { predicate: m => m.text() === 'CHECK done 1', timeout: 20000 });

    await page.goto(`http://${host}/index.html?hitch&scale=0.5&host=${host}`);
    await done();
    expectEqual('first write', checks.write, 'ok');
    expectEqual('first visit', checks.visits, '1');
    expectEqual('query', checks.query, `hitch&scale=0.5&host=${host}`);
    expectEqual('scale', checks.scale, '0.5');
    expectEqual('hitch', checks.hitch, '1');
    expectEqual('tags', checks.tags, 'web');
    expectEqual('webdriver', checks.webdriver, '1');
    expectEqual('resource', checks.resource, '1');
    expectEqual('missing resource', checks.missing, 'none');
    expectEqual('beacon handed over', checks.beacon, '1');
    expectEqual('post', checks.post, '0 200 {"post":2}');
    expectEqual('cancelled callback', checks.cancelled, undefined);
    expectEqual('broken JSON', checks.broken_json, 'none');
    expectEqual('broken GLB', checks.broken_glb, 'empty empty empty ');
    expectEqual('broken Ogg', checks.broken_ogg, 'silent silent ');
    expectEqual('broken JSON warnings', warnings.filter(w => w.includes('ServicesPage: days.json is not valid JSON')).length, 1);
    expectEqual('broken GLB warnings', warnings.filter(w => w.includes('GlbModel: ')).length >= 3, true);
    expectEqual('broken Ogg warnings', warnings.filter(w => w.includes('AudioStream: ')).length >= 2, true);
    expectEqual('missing resource warnings',
                warnings.filter(w => w.includes("Resources: missing 'data/not_there.json'")).length, 1);

    await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    await page.waitForTimeout(50);
    expectEqual('visibility event', checks.page_event, 'visible');
    await page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
    await page.waitForTimeout(50);
    expectEqual('pagehide event', checks.page_event, 'pagehide');

    checks = {};
    await page.reload();
    await done();
    expectEqual('visit after reload (IndexedDB kept the file)', checks.visits, '2');

    for (let i = 0; i < 50 && beacons.length < 2; ++i) await page.waitForTimeout(100);
    expectEqual('beacons received', beacons.length, 2);
    expectEqual('beacon body', beacons[0], '{"beacon":1}');
    expectEqual('post content type', posts.length > 0 ? posts[0].type : '', 'application/json');
    if (errors.length) fail('page errors: ' + errors.join(' | '));
  } finally {
    await browser.close();
    server.close();
  }
  if (!process.exitCode) console.log('services page: all checks passed');
})().catch(e => { fail(e.stack || String(e)); process.exit(1); });
