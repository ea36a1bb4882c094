// The web build's program under node against the native program, both headless with the same
// key scripts: the same exit status, messages, files of the lab directory, shots (by pixels
// and palette) and tones. The native lab starts the gorix4m beside it as a child process; the
// web build, which cannot, runs the visualizer inside its own process.
// node node_test.js WEB_BUILD HOST_RUN_DIR
'use strict';
const { run_web, run_native, shot_difference } = require('./lab_runs.js');

const [web_build, host_run] = process.argv.slice(2);

// The cases: a name and a key script (the headless runs' language).
const cases = [
  ['title, introduction, menu and the information section',
   'shot:title Enter shot:intro1 Esc shot:intro2 Esc shot:menu Enter shot:info Enter shot:page ' +
   'PgDn shot:page2 Esc Esc shot:back\n'],
  ['data entry with the help, refused keys and a typed area',
   'Enter Esc Esc Down Enter shot:entry F1 shot:help Esc x Backspace Backspace 4 5 shot:typed ' +
   'Tab 1 2 Enter m shot:menu\n'],
  ['the attainable set, the visualizer left without a goal, the results and the exit',
   '@kelvo\nEnter Esc Esc Down Enter 4 5 Enter Enter shot:nogoal Enter shot:results Enter ' +
   'shot:report Enter shot:menu Down Enter shot:closing Esc\n@gorix4m\nshot:map Esc\n'],
  ['a whole pass: entry, set, the goal fixed in the visualizer, results, report, again, the exit',
   '@kelvo\nEnter Esc Esc Down Enter 4 5 Enter Enter\nshot:results Enter shot:report Enter\n' +
   'shot:menu Enter shot:again Enter Enter\nDown Enter\n' +
   '@gorix4m\nshot:map Left Left Left shot:moved F1 shot:help Esc F2 shot:turned F5 y\n'],
  ['a key script with a token that cannot be read: status 2 and the line named',
   'Enter\nEnter Ctrl+Nothing\n'],
  ['the visualizer twice, with the mouse: the view settings carry over',
   '@kelvo\nEnter Esc Esc Down Enter 4 5 Enter Enter Enter Enter Up Enter Enter Enter shot:menu\n' +
   '@gorix4m\nshot:map click:300,150 shot:clicked F2 F5 y\n'],
];

// The lines that hold the clock's time are the only thing allowed to differ: media.dat's time
// the visualizer ended ("%u/%u/%u %u:%u:%u", unpadded) and protocol.txt's time of each run.
function comparable(name, bytes) {
  const time_line = { 'media.dat': /^\d+\/\d+\/\d+ \d+:\d+:\d+\r?$/mg, 'protocol.txt': /^time: .*$/mg }[name];
  if (!time_line) return bytes;
  return Buffer.from(bytes.toString('latin1').replace(time_line, 'TIME'), 'latin1');
}

let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log('  FAILED: ' + what);
  }
}

for (const [name, script] of cases) {
  console.log(name);
  const native = run_native(web_build, host_run, script, {}, true);
  const web = run_web(web_build, script, {});
  console.log('  native ' + native.ms.toFixed(0) + ' ms, web under node ' + web.ms.toFixed(0) + ' ms');
  check(web.status === native.status, 'status ' + web.status + ', native ' + native.status);
  check(web.stderr === native.stderr, 'messages:\n' + web.stderr + '  native:\n' + native.stderr);
  check(web.sound === native.sound, 'tones differ:\n' + web.sound + '  native:\n' + native.sound);
  const names = new Set(Object.keys(native.lab).concat(Object.keys(web.lab)));
  // The directory's lock names the process that holds it, which is another one in each run.
  names.delete('.kelvo-lock');
  for (const f of names) {
    if (!native.lab[f] || !web.lab[f]) {
      check(false, 'the file ' + f + (web.lab[f] ? ' is only in the web run' : ' is missing in the web run'));
      continue;
    }
    check(comparable(f, web.lab[f]).equals(comparable(f, native.lab[f])), 'the file ' + f + ' differs');
  }
  const shots = new Set(Object.keys(native.shots).concat(Object.keys(web.shots)));
  check(shots.size > 0 || native.status === 2, 'no shots');   // a script that cannot be read takes none
  for (const s of shots) {
    if (!native.shots[s] || !web.shots[s]) {
      check(false, 'the shot ' + s + (web.shots[s] ? ' is only in the web run' : ' is missing in the web run'));
      continue;
    }
    const d = shot_difference(web.shots[s], native.shots[s]);
    check(d === null, 'the shot ' + s + ': ' + d);
  }
}
console.log(failures ? failures + ' checks failed' : 'all runs agree');
process.exit(failures ? 1 : 0);
