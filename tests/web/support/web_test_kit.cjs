// web_test_kit.cjs: what every browser test of the web build shares: finding Chromium (on PATH,
// or the BURY_CHROMIUM setting; never a downloaded browser), launching it headless, and
// answering static files of a built page. CommonJS, so both the .js and the .mjs tests load it.
const { execFileSync, spawn } = require('child_process');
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

function launchChromium(args = []) {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, timeout: 30000, args });
}

// Starts web/serve.py on a free 127.0.0.1 port over `site` (with the server's `extra` flags,
// such as ['--hold', name]); resolves with { server, url }.
function startSite(serveScript, site, extra = []) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [serveScript, '--port', '0', '--dir', site, ...extra],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    const timer = setTimeout(() => reject(new Error('the server did not start')), 10000);
    server.stdout.on('data', (d) => {
      out += d.toString();
      const m = out.match(/serving (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (m) { clearTimeout(timer); resolve({ server, url: m[1] }); }
    });
    server.on('exit', (code) => reject(new Error('the server exited with ' + code)));
  });
}

// The value after `name` on the command line, or the fallback.
function arg(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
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

module.exports = { arg, chromiumPath, launchChromium, serveStatic, startSite };
