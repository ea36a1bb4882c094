// The page's side of the lab (put before the program's own script by the build, so it shares
// the program's Module, FS and ENV). It sets up the lab directory (the shipped files from the
// bundle, the student's files from the browser's storage), feeds the canvas presenter
// (platform/present_canvas.cpp) with keys and mouse, draws its pictures, plays its tones, and
// reports the end of the run to the page.
//
// Module options the page (or a test under node) passes:
//   canvas     the <canvas> to draw into (none: no screen, as under node)
//   keys       a key script: played with the program's virtual clock, real input ignored
//   persist    keep the lab directory in IndexedDB (browser only; false afterwards when the
//              browser has none)
//   onStorageFailed(err)  the stored files could not be read or written
//   env        more environment variables for the program
//   onEnded(result)  called at the program's end: result.status, .lab_txt, .shot (PNG bytes)
//              .read(name), a file of the lab directory (null when missing), and
//              .files(dir), every file of a directory as { name: bytes }

var kelvo_lab_dir = '/lab';
var kelvo_bundle_dir = '/bundle';
var kelvo_last_screen = '/last-screen.png';

// KeyboardEvent.code to [PC scan code, extended]: the keys of a PC keyboard, by place, so the
// lab's own Russian layout works whatever layout the computer has.
var kelvo_scan_codes = (function () {
  var t = {
    Escape: [1], Minus: [12], Equal: [13], Backspace: [14], Tab: [15], BracketLeft: [26],
    BracketRight: [27], Enter: [28], ControlLeft: [29], ControlRight: [29, 1], Semicolon: [39],
    Quote: [40], Backquote: [41], ShiftLeft: [42], Backslash: [43], IntlBackslash: [43],
    Comma: [51], Period: [52], Slash: [53], ShiftRight: [54], NumpadMultiply: [55],
    AltLeft: [56], AltRight: [56, 1], Space: [57], ScrollLock: [70], NumpadSubtract: [74],
    NumpadAdd: [78], NumpadDecimal: [83], Numpad0: [82], Numpad1: [79], Numpad2: [80],
    Numpad3: [81], Numpad4: [75], Numpad5: [76], Numpad6: [77], Numpad7: [71], Numpad8: [72],
    Numpad9: [73], NumpadEnter: [28, 1], NumpadDivide: [53, 1], Home: [71, 1], ArrowUp: [72, 1],
    PageUp: [73, 1], ArrowLeft: [75, 1], ArrowRight: [77, 1], End: [79, 1], ArrowDown: [80, 1],
    PageDown: [81, 1], Insert: [82, 1], Delete: [83, 1],
  };
  var letters = 'QWERTYUIOP', row2 = 'ASDFGHJKL', row3 = 'ZXCVBNM', i;
  for (i = 0; i < letters.length; i++) t['Key' + letters[i]] = [16 + i];
  for (i = 0; i < row2.length; i++) t['Key' + row2[i]] = [30 + i];
  for (i = 0; i < row3.length; i++) t['Key' + row3[i]] = [44 + i];
  for (i = 1; i <= 9; i++) t['Digit' + i] = [1 + i];
  t.Digit0 = [11];
  for (i = 1; i <= 10; i++) t['F' + i] = [58 + i];
  return t;
})();

// Event kinds as present_canvas.cpp reads them.
var kelvo_event = { key: 1, locks: 2, move: 3, button: 4, reenter: 5 };

Module.kelvo_page = (function () {
  var page = {
    events: [],
    wake: null,
    audio: null,
    oscillator: null,
    context2d: null,
    image: null,
    stopped_sync: false,
    syncing: false,
    sync_again: false,
  };

  page.push = function (e) {
    page.events.push(e);
    if (page.wake) page.wake();
  };

  // The program waits: back when an event comes or after ms (0: just let the page paint and
  // take its events).
  var channel = typeof MessageChannel == 'function' ? new MessageChannel() : null;
  var pending_yield = [];
  if (channel) channel.port1.onmessage = function () { var r = pending_yield.shift(); if (r) r(); };
  page.wait = function (ms) {
    return new Promise(function (resolve) {
      if (page.events.length) return resolve();
      if (ms <= 0) {
        if (channel) { pending_yield.push(resolve); channel.port2.postMessage(0); }
        else setTimeout(resolve, 0);
        return;
      }
      var timer = setTimeout(done, ms);
      page.wake = done;
      function done() {
        clearTimeout(timer);
        page.wake = null;
        resolve();
      }
    });
  };

  // The program's picture; where its mouse pointer is drawn (16 x 16 pixels from the corner
  // pointer_x, pointer_y) is kept for the tests, which compare the rest with headless shots.
  page.put = function (pixels, w, h, pointer_shown, pointer_x, pointer_y) {
    page.pointer = pointer_shown ? [pointer_x, pointer_y] : null;
    var canvas = Module.canvas;
    if (!canvas) return;
    if (!page.context2d) {
      page.context2d = canvas.getContext('2d');
      page.image = page.context2d.createImageData(w, h);
    }
    if (!page.first_picture_ms) page.first_picture_ms = performance.now();
    page.image.data.set(pixels);
    page.context2d.putImageData(page.image, 0, 0);
    canvas.style.cursor = pointer_shown ? 'none' : 'default';
  };

  // The square wave of the PC speaker; a browser lets it sound only after the user's first key
  // or click, so tones before that are silent.
  page.tone = function (frequency, duration) {
    page.tones_asked = (page.tones_asked || 0) + 1;
    var a = page.audio;
    if (!a || a.state != 'running') return;
    if (page.oscillator) { try { page.oscillator.stop(); } catch (e) {} }
    var osc = a.createOscillator(), gain = a.createGain();
    osc.type = 'square';
    osc.frequency.value = frequency;
    gain.gain.value = 0.05;
    osc.connect(gain);
    gain.connect(a.destination);
    osc.start();
    osc.stop(a.currentTime + duration / 1000);
    page.oscillator = osc;
    page.tones_sounded = (page.tones_sounded || 0) + 1;
  };

  page.start_audio = function () {
    var A = typeof AudioContext != 'undefined' ? AudioContext :
            typeof webkitAudioContext != 'undefined' ? webkitAudioContext : null;
    if (!A) return;
    if (!page.audio) { try { page.audio = new A(); } catch (e) { return; } }
    if (page.audio.state == 'suspended') page.audio.resume();
  };

  page.toggle_full_screen = function () {
    var box = Module.full_screen_box || Module.canvas;
    if (!box || !document.fullscreenEnabled) return;
    if (document.fullscreenElement) {
      page.keys_locked = false;   // leaving full screen gives the browser its keys back
      document.exitFullscreen();
      return;
    }
    // In full screen the browser lets the page have Esc and the keys it keeps otherwise
    // (Ctrl+W, Ctrl+T) where it can; holding Esc leaves full screen.
    box.requestFullscreen().then(function () {
      if (navigator.keyboard && navigator.keyboard.lock)
        navigator.keyboard.lock().then(function () { page.keys_locked = true; }, function () {});
    }).catch(function () {});
  };

  // Keys and mouse of the page to the program (not while a key script plays).
  page.listen = function () {
    var canvas = Module.canvas;
    var locks = function (e) {
      if (e.getModifierState)
        page.push([kelvo_event.locks, e.getModifierState('NumLock') ? 1 : 0,
                   e.getModifierState('CapsLock') ? 1 : 0, 0, 0]);
    };
    var key = function (e, down) {
      if (page.ended) return;   // the lab is over: the keys are the browser's again
      if (down) page.start_audio();
      if (down && e.altKey && (e.code == 'Enter' || e.code == 'NumpadEnter')) {
        e.preventDefault();
        if (!e.repeat) page.toggle_full_screen();
        return;
      }
      var s = kelvo_scan_codes[e.code];
      if (!s) return;
      // Every key the lab knows is the lab's: F1, F5, F9, F10, the arrows, Tab, Backspace
      // and Alt never reach the browser.
      e.preventDefault();
      locks(e);
      var modifier = s[0] == 29 || s[0] == 42 || s[0] == 54 || s[0] == 56;
      if (e.repeat && modifier) return;
      page.push([kelvo_event.key, s[0], s[1] ? 1 : 0, down ? 1 : 0, 0]);
    };
    document.addEventListener('keydown', function (e) { key(e, 1); });
    document.addEventListener('keyup', function (e) { key(e, 0); });
    // Keys held when the page lost the keyboard (Alt+Tab) are let go.
    window.addEventListener('blur', function () {
      [[29, 0], [29, 1], [42, 0], [54, 0], [56, 0], [56, 1]].forEach(function (s) {
        page.push([kelvo_event.key, s[0], s[1], 0, 0]);
      });
    });
    // A tab closed while the last write is still on its way to the storage would lose it:
    // the browser asks first.
    window.addEventListener('beforeunload', function (e) {
      if (!page.stopped_sync && (page.syncing || page.sync_again)) {
        e.preventDefault();
        e.returnValue = '';
      }
    });
    if (!canvas) return;
    var at = function (e) {
      var r = canvas.getBoundingClientRect();
      var x = Math.floor((e.clientX - r.left) * 640 / r.width);
      var y = Math.floor((e.clientY - r.top) * 350 / r.height);
      return [Math.max(0, Math.min(639, x)), Math.max(0, Math.min(349, y))];
    };
    canvas.addEventListener('mousemove', function (e) {
      var p = at(e);
      page.push([kelvo_event.move, p[0], p[1], 0, 0]);
    });
    var button = function (e, down) {
      if (down) page.start_audio();
      if (e.button != 0 && e.button != 2) return;
      e.preventDefault();
      var p = at(e);
      page.push([kelvo_event.button, e.button == 2 ? 1 : 0, down ? 1 : 0, p[0], p[1]]);
    };
    canvas.addEventListener('mousedown', function (e) { button(e, 1); });
    // A release outside the canvas still lets the button go.
    window.addEventListener('mouseup', function (e) { button(e, 0); });
    canvas.addEventListener('mouseenter', function () { page.push([kelvo_event.reenter, 0, 0, 0, 0]); });
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  };

  // The lab directory goes to the browser's storage after every completed write, one sync at a
  // time; a write during a sync asks for one more.
  page.sync = function () {
    if (!Module.persist || page.stopped_sync) return;
    if (page.syncing) { page.sync_again = true; return; }
    page.syncing = true;
    setTimeout(function () {
      FS.syncfs(false, function (err) {
        page.syncing = false;
        if (err) {
          console.warn('kelvo: the lab directory could not be stored', err);
          if (Module.onStorageFailed) Module.onStorageFailed(err);
        }
        if (page.sync_again) { page.sync_again = false; page.sync(); }
      });
    }, 0);
  };

  var in_lab = function (path) { return typeof path == 'string' && path.indexOf(kelvo_lab_dir + '/') == 0; };
  page.watch_writes = function () {
    var close = FS.close, rename = FS.rename, unlink = FS.unlink;
    FS.close = function (stream) {
      var wrote = stream && (stream.flags & 3) != 0 && in_lab(stream.path);
      var r = close.apply(this, arguments);
      if (wrote) page.sync();
      return r;
    };
    FS.rename = function () {
      var r = rename.apply(this, arguments);
      page.sync();
      return r;
    };
    FS.unlink = function (path) {
      var r = unlink.apply(this, arguments);
      page.sync();
      return r;
    };
  };

  // The shipped files into the lab directory; a file the student's storage already holds (the
  // model description the goal run rewrites) is kept.
  page.fill_lab = function () {
    var names = FS.readdir(kelvo_bundle_dir).filter(function (n) { return n != '.' && n != '..'; });
    names.forEach(function (n) {
      var to = kelvo_lab_dir + '/' + n;
      if (Module.kept_files.indexOf(n) >= 0 && FS.analyzePath(to).exists) return;
      FS.writeFile(to, FS.readFile(kelvo_bundle_dir + '/' + n));
    });
  };

  page.read = function (name) {
    var p = kelvo_lab_dir + '/' + name;
    if (!FS.analyzePath(p).exists) return null;
    return FS.readFile(p);
  };

  // Every file of a directory of the program's file system: { name: bytes }.
  page.files = function (dir) {
    var out = {};
    if (!FS.analyzePath(dir).exists) return out;
    FS.readdir(dir).forEach(function (n) {
      var p = dir + '/' + n;
      if (n != '.' && n != '..' && FS.isFile(FS.stat(p).mode)) out[n] = FS.readFile(p);
    });
    return out;
  };

  page.clear_storage = function (then) {
    page.stopped_sync = true;
    // The storage's own open connection would hold the deletion back.
    if (IDBFS.dbs && IDBFS.dbs[kelvo_lab_dir]) {
      IDBFS.dbs[kelvo_lab_dir].close();
      delete IDBFS.dbs[kelvo_lab_dir];
    }
    var req = indexedDB.deleteDatabase(kelvo_lab_dir);
    req.onsuccess = req.onerror = req.onblocked = function () { then(); };
  };
  return page;
})();

// The files of the lab directory that the lab itself writes; all other shipped files are
// written afresh at every start, so a newer page brings its newer texts.
Module.kept_files = ['outputr9.chs', 'outputr9.mcd', 'media.dat', 'fix_file.dat', 'lab.prn', 'lab.txt'];

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // A page cannot start another program: the visualizer runs inside the lab's process.
  var env = { KELVO_SHOTS: '/shots', KELVO_VISUALIZER: 'inside' };
  if (Module.keys !== undefined) {
    FS.writeFile('/keys.txt', Module.keys);
    env.KELVO_VIDEO = 'headless';
    env.KELVO_KEYS = '/keys.txt';
  }
  var extra = Module.env || {};
  for (var k in extra) env[k] = extra[k];
  for (var k2 in env) ENV[k2] = env[k2];
  FS.mkdir(kelvo_lab_dir);
  if (Module.persist && typeof indexedDB != 'undefined') {
    FS.mount(IDBFS, {}, kelvo_lab_dir);
    addRunDependency('kelvo-storage');
    FS.syncfs(true, function (err) {
      if (err) {
        console.warn('kelvo: the stored lab directory could not be read', err);
        if (Module.onStorageFailed) Module.onStorageFailed(err);
      }
      removeRunDependency('kelvo-storage');
    });
  } else {
    Module.persist = false;
  }
});

Module.onRuntimeInitialized = function () {
  var page = Module.kelvo_page;
  page.fill_lab();
  FS.chdir(kelvo_lab_dir);
  page.watch_writes();
  page.sync();
  if (Module.keys === undefined) page.listen();
};

// The end of the run as the page shows it: the exit status (or "crashed"), lab.txt as text
// (empty when there is none) and the last screen as a PNG file's bytes.
function kelvo_ended(status) {
  var page = Module.kelvo_page;
  if (page.ended) return;
  page.ended = true;
  page.sync();
  var txt = '', shot = null;
  try {
    var t = page.read('lab.txt');
    if (t) txt = new TextDecoder('utf-8').decode(t);
    if (FS.analyzePath(kelvo_last_screen).exists) shot = FS.readFile(kelvo_last_screen);
  } catch (e) {}
  if (Module.onEnded) Module.onEnded({ status: status, lab_txt: txt, shot: shot, read: page.read, files: page.files });
}
Module.onExit = kelvo_ended;
Module.onAbort = function () { kelvo_ended('crashed'); };
