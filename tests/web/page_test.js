// The page in a real browser (Chromium, headless) against the native program:
// - the test contract: index.html?keys=SCRIPT with a whole pass gives the title "kelvo ended
//   STATUS", lab-txt and the shot of the native run of the same script; so does kelvo.html
//   opened as a file;
// - the files last: the page opened again in the same browser profile has the set file and
//   the report of the first run;
// - real input: a whole pass typed and clicked into the page as a keyboard and a mouse give
//   it shows what the native run of the same keys shows, and the report downloads; keys typed
//   on the X server's keyboard into a browser window reach the lab alike;
// - figures: the page's weight gzipped, the time until the title is on screen, the CPU used
//   while the lab waits for a key.
// node page_test.js WEB_BUILD HOST_RUN_DIR CHROMIUM [SCREENSHOT_DIR]
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { run_native, png_decode, shot_difference } = require('./lab_runs.js');
const { serve, launch } = require('./browser.js');

const [web_build, host_run, chromium, screenshot_dir] = process.argv.slice(2);
const web_dir = path.join(web_build, 'web');

// A whole pass that ends at the main menu: entry, set, the goal fixed in the visualizer,
// results and report.
const pass = '@kelvo\nEnter Esc Esc Down Enter 4 5 Enter Enter Enter Enter shot:menu\n' +
             '@gorix4m\nLeft Left Left F5 y\n';

// The typed pass: [program the actions go to, actions, program whose next wait takes the shot,
// shot, the native run's actions when they differ]; the native run plays the same as a key
// script with a section per program. click:X,Y and move:X,Y are the page's pointer over screen
// pixel (X, Y).
const typed_steps = [
  ['kelvo', [], 'kelvo', 'title'],
  ['kelvo', ['Enter', 'Esc', 'Esc'], 'kelvo', 'menu0'],
  ['kelvo', ['Enter'], 'kelvo', 'info'],
  ['kelvo', ['Esc'], 'kelvo', 'menu1'],
  ['kelvo', ['Down', 'Enter'], 'kelvo', 'entry'],
  ['kelvo', ['4', '5'], 'kelvo', 'typed'],
  ['kelvo', ['Enter', 'Enter'], 'gorix4m', 'map'],
  ['gorix4m', ['F1'], 'gorix4m', 'help'],
  ['gorix4m', ['Esc'], 'gorix4m', 'map_again'],
  ['gorix4m', ['click:300,150'], 'gorix4m', 'clicked'],
  // One key at a time: a key repeated within 4 timer ticks moves the marker faster, and the
  // page's clock is the real one.
  ['gorix4m', ['Left'], 'gorix4m', 'moved'],
  ['gorix4m', ['F3'], 'gorix4m', 'next_slice'],
  ['gorix4m', ['F5'], 'gorix4m', 'question'],
  // The question holds the mouse inside its two buttons: the page's pointer, still on the map,
  // drags the lab's along from the edge where it is held (the page cannot move the user's
  // pointer), so a move of (30, -6) from there lands on "Да" at (510, 10).
  ['gorix4m', ['move:300,150', 'click:330,144'], 'kelvo', 'results', ['click:510,10']],
  ['kelvo', ['Enter'], 'kelvo', 'report'],
  ['kelvo', ['Enter'], 'kelvo', 'menu'],
];
// Key tokens as the keyboard gives them: KeyboardEvent.code, key, the virtual key code.
const key_of = {
  Enter: ['Enter', 'Enter', 13], Esc: ['Escape', 'Escape', 27], Down: ['ArrowDown', 'ArrowDown', 40],
  Left: ['ArrowLeft', 'ArrowLeft', 37], F1: ['F1', 'F1', 112], F3: ['F3', 'F3', 114], F5: ['F5', 'F5', 116], y: ['KeyY', 'y', 89],
  4: ['Digit4', '4', 52], 5: ['Digit5', '5', 53],
};
function typed_script() {
  const part = { kelvo: [], gorix4m: [] };
  for (const [to, actions, at, shot, native_actions] of typed_steps) {
    part[to].push(...(native_actions || actions));
    part[at].push('shot:' + shot);
  }
  return '@kelvo\n' + part.kelvo.join(' ') + '\n@gorix4m\n' + part.gorix4m.join(' ') + '\n';
}

let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log('  FAILED: ' + what);
  }
}

function data_url_png(url) {
  const m = /^data:image\/png;base64,(.*)$/.exec(url || '');
  return m ? Buffer.from(m[1], 'base64') : null;
}

// The page's results after a played script: title, lab-txt, the shot's PNG.
async function contract_results(page) {
  const ended = await page.until("document.title.indexOf('kelvo ended ') == 0 && " +
                                 "(document.title == 'kelvo ended 0' || document.getElementById('shot').src != '')",
                                 120000);
  check(ended, 'the page never said that the program ended (title "' + await page.eval('document.title') + '")');
  return {
    title: await page.eval('document.title'),
    lab_txt: await page.eval("document.getElementById('lab-txt').textContent"),
    shot: data_url_png(await page.eval("document.getElementById('shot').src")),
  };
}

function compare_with_native(r, native, what) {
  check(r.title === 'kelvo ended ' + native.status, what + ': title "' + r.title + '", native status ' + native.status);
  const txt = native.lab['lab.txt'] ? native.lab['lab.txt'].toString('utf8') : '';
  check(r.lab_txt === txt, what + ': lab-txt differs from the native lab.txt');
  const end = native.shots['kelvo-end.png'];
  check(!!r.shot, what + ': no shot');
  if (r.shot && end) {
    const p = png_decode(r.shot);
    check(p.width === 640 && p.height === 350 && p.palette.length === 16, what + ': the shot is not 640 x 350 with 16 colours');
    const d = shot_difference(r.shot, end);
    check(d === null, what + ': the shot differs from the native end shot: ' + d);
  }
}

// How many pixels of the canvas differ from the native shot png, leaving out the program's
// mouse pointer, which a headless shot does not show.
async function canvas_matches(page, png) {
  const [data, pointer] = await page.eval(
    "(function(){var c=document.getElementById('canvas');var d=c.getContext('2d').getImageData(0,0,640,350).data;" +
    "var s='';for(var i=0;i<d.length;i+=0x8000)s+=String.fromCharCode.apply(null,d.subarray(i,i+0x8000));" +
    "return [btoa(s), kelvo_lab.kelvo_page.pointer];})()");
  const rgba = Buffer.from(data, 'base64');
  const p = png_decode(png);
  let differ = 0;
  for (let i = 0; i < p.px.length; i++) {
    const x = i % 640, y = Math.floor(i / 640);
    if (pointer && x >= pointer[0] && x < pointer[0] + 16 && y >= pointer[1] && y < pointer[1] + 16) continue;
    const c = p.palette[p.px[i]];
    if (rgba[4 * i] !== c[0] || rgba[4 * i + 1] !== c[1] || rgba[4 * i + 2] !== c[2]) differ++;
  }
  return differ;
}

// Keys from the window system itself: the page in a browser window on an X server of its own
// (Xvfb), keys typed with xdotool. Skipped without Xvfb or xdotool.
async function window_keys(server) {
  const have = (p) => require('child_process').spawnSync('sh', ['-c', 'command -v ' + p]).status === 0;
  if (!have('Xvfb') || !have('xdotool')) {
    console.log('  skipped: no Xvfb or xdotool');
    return;
  }
  const { spawn, execFileSync } = require('child_process');
  const x = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'],
                  { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve) => {
    let got = '';
    x.stdio[3].on('data', (d) => { got += d; if (got.indexOf('\n') >= 0) resolve(':' + got.trim()); });
    setTimeout(() => resolve(null), 10000);
  });
  let browser = null;
  try {
    check(display !== null, 'Xvfb gave no display');
    if (!display) return;
    const saved = process.env.DISPLAY;
    process.env.DISPLAY = display;
    browser = await launch(chromium, null, { window: true });
    process.env.DISPLAY = saved;
    const native = run_native(web_build, host_run, 'Enter Esc Esc shot:menu Down Enter 5 0 shot:typed\n', {}, true);
    const page = await browser.open(server.url + 'index.html');
    check(await page.until('kelvo_lab.kelvo_page.first_picture_ms > 0', 20000), 'the title never came on screen');
    const xdotool = (...args) => execFileSync('xdotool', args, { env: Object.assign({}, process.env, { DISPLAY: display }) });
    const win = xdotool('search', '--sync', '--onlyvisible', '--class', 'chromium').toString().trim().split('\n').pop();
    xdotool('windowfocus', '--sync', win);
    for (const [keys, shot] of [[['Return', 'Escape', 'Escape'], 'menu'], [['Down', 'Return', '5', '0'], 'typed']]) {
      for (const k of keys) {
        xdotool('key', k);
        await new Promise((r) => setTimeout(r, 250));
      }
      const end = Date.now() + 15000;
      let differ = -1;
      while (Date.now() < end && (differ = await canvas_matches(page, native.shots[shot + '.png'])) !== 0)
        await new Promise((r) => setTimeout(r, 100));
      check(differ === 0, 'keys of the window system: at ' + shot + ' the canvas differs from the native shot in ' + differ + ' pixels');
    }
  } finally {
    if (browser) await browser.close();
    x.kill();
  }
}

async function main() {
  // Page weight: what a browser downloads, gzipped.
  const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(web_dir, f)), { level: 9 }).length;
  const page_files = ['index.html', 'kelvo.js', 'kelvo.wasm', 'kelvo.data'];
  const weight = page_files.reduce((n, f) => n + gz(f), 0);
  console.log('page weight gzipped: ' + (weight / 1024).toFixed(0) + ' KB (' +
              page_files.map((f) => f + ' ' + (gz(f) / 1024).toFixed(0)).join(', ') +
              '); kelvo.html ' + (gz('kelvo.html') / 1024).toFixed(0) + ' KB gzipped, ' +
              (fs.statSync(path.join(web_dir, 'kelvo.html')).size / 1024).toFixed(0) + ' KB as a file');
  check(weight < 400 * 1024, 'the page weighs more than 400 KB gzipped');

  const native = run_native(web_build, host_run, pass, {}, true);
  const server = await serve(web_dir);
  let browser = await launch(chromium);
  try {
    // The test contract on the served page; then the same profile again: the files lasted.
    console.log('a whole pass played on index.html?keys=');
    let page = await browser.open(server.url + 'index.html?keys=' + encodeURIComponent(pass));
    const t0 = Date.now();
    const played = await contract_results(page);
    console.log('  ended after ' + (Date.now() - t0) + ' ms (native ' + native.ms.toFixed(0) + ' ms)');
    compare_with_native(played, native, 'index.html');
    await page.close();

    console.log('the page opened again: the stored files are there');
    page = await browser.open(server.url + 'index.html?keys=' + encodeURIComponent('Enter\n'));
    const again = await contract_results(page);
    check(again.lab_txt === played.lab_txt, 'the second opening shows another lab.txt');
    const stored = await page.eval(
      "(function(){var b=kelvo_lab.kelvo_page.read('outputr9.chs');return b?btoa(String.fromCharCode.apply(null,b)):null;})()");
    check(stored !== null && Buffer.from(stored, 'base64').equals(native.lab['outputr9.chs']),
          'the set file was not kept as the native run wrote it');
    await page.close();
    await browser.close();

    console.log('kelvo.html opened as a file');
    browser = await launch(chromium);
    page = await browser.open('file://' + path.join(web_dir, 'kelvo.html') + '?keys=' + encodeURIComponent(pass));
    compare_with_native(await contract_results(page), native, 'kelvo.html');
    await page.close();
    await browser.close();

    // Real input, as a student types and clicks, in a fresh profile: a whole pass.
    console.log('a whole pass typed and clicked into the page');
    browser = await launch(chromium);
    const native_typed = run_native(web_build, host_run, typed_script(), {}, true);
    check(native_typed.status === 3, 'the native typed pass ended with ' + native_typed.status);
    page = await browser.open(server.url + 'index.html');
    const shown = await page.until('kelvo_lab.kelvo_page && kelvo_lab.kelvo_page.first_picture_ms > 0', 20000);
    check(shown, 'the title never came on screen');
    const start_ms = await page.eval('kelvo_lab.kelvo_page.first_picture_ms');
    console.log('  the title on screen ' + start_ms.toFixed(0) + ' ms after the page was opened');
    let idle_cpu = null;
    for (const step of typed_steps) {
      const [, actions, , shot] = step;
      for (const a of actions) {
        // At a human's pace: the data entry drops keys typed ahead, as it always did.
        if (a.startsWith('click:') || a.startsWith('move:')) {
          const [x, y] = a.slice(a.indexOf(':') + 1).split(',').map(Number);
          const r = await page.eval("(function(){var r=document.getElementById('canvas').getBoundingClientRect();return [r.left,r.top,r.width,r.height];})()");
          const px = r[0] + (x + 0.5) * r[2] / 640, py = r[1] + (y + 0.5) * r[3] / 350;
          if (a.startsWith('click:')) await page.click(px, py);
          else await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: px, y: py });
        } else {
          await page.key(...key_of[a]);
        }
        await new Promise((r) => setTimeout(r, 250));
      }
      const end = Date.now() + 15000;
      let differ = -1;
      while (Date.now() < end && (differ = await canvas_matches(page, native_typed.shots[shot + '.png'])) !== 0)
        await new Promise((r) => setTimeout(r, 100));
      check(differ === 0, 'at ' + shot + ' the canvas differs from the native shot in ' + differ + ' pixels');
      if (screenshot_dir) await page.screenshot(path.join(screenshot_dir, 'page-' + shot + '.png'));
      if (shot === 'menu') {
        // The CPU the page uses while the lab waits for a key, over two seconds.
        await page.send('Performance.enable');
        const busy = async () => (await page.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
        const b0 = await busy();
        await new Promise((r) => setTimeout(r, 2000));
        idle_cpu = (await busy() - b0) / 2;
        console.log('  CPU while the lab waits for a key: ' + (idle_cpu * 100).toFixed(1) + ' %');
      }
    }
    check(idle_cpu !== null && idle_cpu < 0.05, 'the page is busy while the lab waits for a key');
    // The report as the student downloads it.
    const downloads = fs.mkdtempSync(path.join(require('os').tmpdir(), 'kelvo-downloads-'));
    await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.eval("document.getElementById('get-txt').click()");
    const got = path.join(downloads, 'lab.txt');
    const end = Date.now() + 30000;
    while (Date.now() < end && !fs.existsSync(got)) await new Promise((r) => setTimeout(r, 100));
    check(fs.existsSync(got) && native_typed.lab['lab.txt'] && fs.readFileSync(got).equals(native_typed.lab['lab.txt']),
          'the downloaded lab.txt is not the native run\'s (downloaded: ' + fs.readdirSync(downloads).join(', ') + ')');
    fs.rmSync(downloads, { recursive: true, force: true });
    // The lab's tones reach the page's audio, which the first key started (whether this
    // machine's audio device then plays them is the browser's affair).
    const audio = await page.eval("(function(){var p=kelvo_lab.kelvo_page;return [p.audio ? p.audio.state : 'none', p.tones_asked || 0, p.tones_sounded || 0];})()");
    console.log('  audio ' + audio[0] + ', ' + audio[1] + ' tones asked for, ' + audio[2] + ' sounded');
    check(audio[0] !== 'none' && audio[1] > 0, 'the page has no audio or the lab asked for no tone');
    // Alt+Enter: full screen and back, and the lab does not see the Enter.
    await page.key('Enter', 'Enter', 13, 1);
    check(await page.until("document.fullscreenElement && document.fullscreenElement.id == 'screen'", 5000),
          'Alt+Enter did not bring the screen to full screen');
    if (screenshot_dir) await page.screenshot(path.join(screenshot_dir, 'page-full-screen.png'));
    await new Promise((r) => setTimeout(r, 300));
    console.log('  full screen; the browser\'s own keys ' +
                (await page.eval('!!kelvo_lab.kelvo_page.keys_locked') ? 'go to the lab there' : 'stay the browser\'s there'));
    await page.key('Enter', 'Enter', 13, 1);
    check(await page.until('!document.fullscreenElement', 5000), 'the second Alt+Enter did not leave full screen');
    await new Promise((r) => setTimeout(r, 500));
    check(await canvas_matches(page, native_typed.shots['menu.png']) === 0, 'Alt+Enter reached the lab');
    // Start afresh, confirmed: the page comes again without the student's files.
    browser.on((m) => {
      if (m.method === 'Page.javascriptDialogOpening')
        browser.send('Page.handleJavaScriptDialog', { accept: true }, m.sessionId);
    });
    await page.eval("setTimeout(function(){document.getElementById('afresh').click();},0)");
    const fresh = await page.until("kelvo_lab.kelvo_page.first_picture_ms > 0 && performance.getEntriesByType('navigation')[0].type == 'reload'", 20000);
    check(fresh, 'the page did not start afresh');
    check(await page.eval("kelvo_lab.kelvo_page.read('lab.txt') === null && kelvo_lab.kelvo_page.read('outputr9.chs') === null"),
          'the stored files are still there after a fresh start');
    await page.close();
    await browser.close();

    console.log('keys typed on the keyboard of a browser window');
    await window_keys(server);
  } finally {
    await browser.close();
    server.close();
  }
  console.log(failures ? failures + ' checks failed' : 'the page agrees with the native lab');
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.log('FAILED: ' + (e.stack || e));
  process.exit(1);
});
