// One run of the web build's program under node: node node_runner.js KELVO_JS KEYS OUT [ENV_JSON].
// Plays the key script KEYS as the page does with ?keys=, then writes OUT/result.json (exit
// status, milliseconds, standard error, the sound log), the lab directory to OUT/lab and the
// shots to OUT/shots.
'use strict';
const fs = require('fs');
const path = require('path');

const [kelvo_js, keys, out, env_json] = process.argv.slice(2);
const kelvo_start = require(path.resolve(kelvo_js));
const env = Object.assign({ KELVO_SOUND_LOG: '/sound.txt' }, JSON.parse(env_json || '{}'));
let stderr = '';
const t0 = process.hrtime.bigint();

function save(dir, files) {
  fs.mkdirSync(dir, { recursive: true });
  for (const n of Object.keys(files)) fs.writeFileSync(path.join(dir, n), files[n]);
}

kelvo_start({
  locateFile: (name) => path.join(path.dirname(path.resolve(kelvo_js)), name),
  keys: fs.readFileSync(keys, 'utf8'),
  env: env,
  print: (t) => process.stdout.write(t + '\n'),
  printErr: (t) => { stderr += t + '\n'; },
  onEnded: (r) => {
    const ms = Number(process.hrtime.bigint() - t0) / 1e6;
    save(path.join(out, 'lab'), r.files('/lab'));
    save(path.join(out, 'shots'), r.files('/shots'));
    const sound = r.files('/')['sound.txt'];
    fs.writeFileSync(path.join(out, 'result.json'), JSON.stringify({
      status: r.status, ms: ms, stderr: stderr, lab_sound: sound ? Buffer.from(sound).toString('latin1') : '',
      lab_txt: r.lab_txt, has_shot: !!r.shot,
    }));
  },
});
