// A headless Chromium driven through its DevTools protocol over a pipe (no extra packages), and
// a small web server for the page's directory. Used by the page tests.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

// Serves dir on a free port of 127.0.0.1. Result: a promise of { url, close() }.
function serve(dir) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                  '.data': 'application/octet-stream' };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(req.url.split('?')[0]).replace(/^\/+/, '') || 'index.html';
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: 'http://127.0.0.1:' + server.address().port + '/', close: () => server.close() });
    });
  });
}

// Starts the browser with a profile directory of its own (profile: reuse one, to see what a
// page stored before); headless unless options.window (then on the X display of DISPLAY, for
// trying the page with the window system's own input). Result: a promise of the browser
// object below.
function launch(chromium, profile, options) {
  const own_profile = !profile;
  profile = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'kelvo-chromium-'));
  const args = ['--remote-debugging-pipe', '--user-data-dir=' + profile,
                '--no-first-run', '--no-default-browser-check', '--disable-gpu',
                '--disable-extensions', '--mute-audio', '--window-size=1024,768', 'about:blank'];
  if (!(options && options.window)) args.unshift('--headless');
  // A browser run as root refuses its sandbox.
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  const child = spawn(chromium, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const to = child.stdio[3], from = child.stdio[4];
  let next_id = 1, buffer = '';
  const waiting = new Map();
  const listeners = [];
  from.on('data', (d) => {
    buffer += d.toString('utf8');
    let at;
    while ((at = buffer.indexOf('\0')) >= 0) {
      const msg = JSON.parse(buffer.slice(0, at));
      buffer = buffer.slice(at + 1);
      if (msg.id && waiting.has(msg.id)) {
        const w = waiting.get(msg.id);
        waiting.delete(msg.id);
        if (msg.error) w.reject(new Error(w.method + ': ' + msg.error.message));
        else w.resolve(msg.result);
      } else if (msg.method) {
        for (const l of listeners) l(msg);
      }
    }
  });
  const browser = {
    profile: profile,
    stderr: () => stderr,
    send(method, params, session) {
      const id = next_id++;
      const msg = { id: id, method: method, params: params || {} };
      if (session) msg.sessionId = session;
      to.write(JSON.stringify(msg) + '\0');
      return new Promise((resolve, reject) => waiting.set(id, { resolve, reject, method }));
    },
    on(fn) { listeners.push(fn); },
    // Opens url in a new tab. Result: a promise of a page object.
    async open(url) {
      const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
      const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
      const page = {
        targetId, sessionId,
        send: (m, p) => browser.send(m, p, sessionId),
        async eval(expression) {
          const r = await page.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
          if (r.exceptionDetails) throw new Error(expression + ': ' + JSON.stringify(r.exceptionDetails));
          return r.result.value;
        },
        // Waits until expression is true (polled), at most ms. Result: whether it became true.
        async until(expression, ms) {
          const end = Date.now() + ms;
          while (Date.now() < end) {
            // Before the page's scripts ran, names it defines are not there yet.
            if (await page.eval('(function(){try{return !!(' + expression + ');}catch(e){return false;}})()')) return true;
            await new Promise((r) => setTimeout(r, 50));
          }
          return false;
        },
        async screenshot(file) {
          const r = await page.send('Page.captureScreenshot', { format: 'png' });
          fs.writeFileSync(file, Buffer.from(r.data, 'base64'));
        },
        // A key pressed and let go, as the keyboard gives it: code is KeyboardEvent.code.
        async key(code, key, vk, modifiers) {
          const p = { code, key, windowsVirtualKeyCode: vk, modifiers: modifiers || 0 };
          await page.send('Input.dispatchKeyEvent', Object.assign({ type: 'rawKeyDown' }, p));
          await page.send('Input.dispatchKeyEvent', Object.assign({ type: 'keyUp' }, p));
        },
        async click(x, y) {
          for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased'])
            await page.send('Input.dispatchMouseEvent', { type, x, y, button: type == 'mouseMoved' ? 'none' : 'left', clickCount: 1 });
        },
        close: () => browser.send('Target.closeTarget', { targetId }),
      };
      await page.send('Page.enable');
      await page.send('Runtime.enable');
      await page.send('Page.navigate', { url });
      return page;
    },
    async close() {
      if (browser.closed) return;
      browser.closed = true;
      const gone = new Promise((r) => (child.exitCode !== null ? r() : child.on('exit', r)));
      try { await Promise.race([browser.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]); } catch (e) {}
      await Promise.race([gone, new Promise((r) => setTimeout(r, 5000))]);
      if (child.exitCode === null) child.kill('SIGKILL');
      await gone;
      if (own_profile) fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
    },
  };
  return new Promise((resolve, reject) => {
    child.on('error', reject);
    browser.send('Browser.getVersion').then(() => resolve(browser), reject);
  });
}

module.exports = { serve, launch };
