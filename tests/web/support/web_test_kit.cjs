// web_test_kit.cjs: what every browser test of the web build shares: finding Chromium (on PATH,
// or the BURY_CHROMIUM setting; never a downloaded browser), launching it headless, and
// answering static files of a built page. CommonJS, so both the .js and the .mjs tests load it.
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');

const contentTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
};

function chromiumPath() {
  if (process.env.BURY_CHROMIUM) return process.env.BURY_CHROMIUM;
  try { return execFileSync('which', ['chromium'], { encoding: 'utf8' }).trim(); } catch { return '/usr/bin/chromium'; }
}

function launchChromium() {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, timeout: 30000 });
}

// Answers GET <name> with the file of that name in dir (no sub-folders, so no path escapes it).
function serveStatic(dir, req, res) {
  const url = new URL(req.url, 'http://127.0.0.1');
  if (url.pathname === '/favicon.ico') { res.writeHead(204); res.end(); return; }
  const file = path.join(dir, path.basename(url.pathname));
  fs.readFile(file, (err, data) => {
    if (err) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream' });
    res.end(data);
  });
}

module.exports = { chromiumPath, launchChromium, serveStatic };
