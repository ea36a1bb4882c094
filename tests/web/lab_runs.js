// Runs of the lab for the web tests: the web build's program under node (in memory, with a key
// script, as the page's test contract plays it) and the native program headless in a fresh
// directory with the same script; the files, shots and sound log of both, and PNG decoding to
// compare shots by their pixels.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');

// The files every run starts from: the web build's data bundle, the same files the native
// build's run directory has.
function bundle_files(web_build) {
  const dir = path.join(web_build, 'bundle');
  return fs.readdirSync(dir).map((n) => path.join(dir, n));
}

// The web program under node with script: { status, lab: {name: Buffer}, shots: {...}, sound,
// stderr, ms }. Runs in a child node so that each run starts from a fresh module.
function run_web(web_build, script, env) {
  const runner = path.join(__dirname, 'node_runner.js');
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvo-web-'));
  const keys = path.join(out, 'keys.txt');
  fs.writeFileSync(keys, script);
  const r = spawnSync(process.execPath, ['--no-experimental-fetch', runner,
                                         path.join(web_build, 'web', 'kelvo.js'), keys, out,
                                         JSON.stringify(env || {})],
                      { encoding: 'utf8', timeout: 300000 });
  let result;
  try {
    result = JSON.parse(fs.readFileSync(path.join(out, 'result.json'), 'utf8'));
  } catch (e) {
    throw new Error('the web run gave no result: ' + r.stderr + (r.error || ''));
  }
  // Messages name the key script by the path each run gave it.
  result.stderr = result.stderr.split('/keys.txt').join('KEYS');
  result.lab = read_dir(path.join(out, 'lab'));
  result.shots = read_dir(path.join(out, 'shots'));
  result.sound = result.lab_sound;
  fs.rmSync(out, { recursive: true, force: true });
  return result;
}

// The native kelvo headless in a fresh copy of the lab's files; with_visualizer puts the
// gorix4m beside it.
function run_native(web_build, host_run, script, env, with_visualizer) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvo-native-'));
  for (const f of bundle_files(web_build)) fs.copyFileSync(f, path.join(dir, path.basename(f)));
  for (const p of with_visualizer ? ['kelvo', 'gorix4m'] : ['kelvo']) {
    fs.copyFileSync(path.join(host_run, p), path.join(dir, p));
    fs.chmodSync(path.join(dir, p), 0o755);
  }
  const aside = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvo-native-aside-'));
  const shots = path.join(aside, 'shots'), sound = path.join(aside, 'sound.txt');
  const keys = path.join(aside, 'keys.txt');
  fs.writeFileSync(keys, script);
  const t0 = process.hrtime.bigint();
  const r = spawnSync(path.join(dir, 'kelvo'), [], {
    cwd: dir, encoding: 'utf8', timeout: 300000,
    env: Object.assign({ PATH: '/usr/bin:/bin', KELVO_VIDEO: 'headless', KELVO_KEYS: keys,
                         KELVO_SHOTS: shots, KELVO_SOUND_LOG: sound }, env || {}),
  });
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  for (const p of ['kelvo', 'gorix4m']) fs.rmSync(path.join(dir, p), { force: true });
  const result = {
    status: r.status === null ? 'signal ' + r.signal : r.status,
    stderr: r.stderr.split(keys).join('KEYS'), ms: ms,
    lab: read_dir(dir), shots: read_dir(shots),
    sound: fs.existsSync(sound) ? fs.readFileSync(sound, 'utf8') : '',
  };
  for (const p of [dir, aside]) fs.rmSync(p, { recursive: true, force: true });
  return result;
}

function read_dir(dir) {
  const out = {};
  if (!fs.existsSync(dir)) return out;
  for (const n of fs.readdirSync(dir)) {
    const p = path.join(dir, n);
    if (fs.statSync(p).isFile()) out[n] = fs.readFileSync(p);
  }
  return out;
}

// An 8-bit indexed PNG: { width, height, palette: [[r,g,b]...], px: Uint8Array of indexes }.
function png_decode(buf) {
  if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let at = 8, w = 0, h = 0, depth = 0, type = 0, palette = [];
  const idat = [];
  while (at < buf.length) {
    const n = buf.readUInt32BE(at), kind = buf.toString('latin1', at + 4, at + 8);
    const data = buf.subarray(at + 8, at + 8 + n);
    if (kind === 'IHDR') {
      w = data.readUInt32BE(0); h = data.readUInt32BE(4); depth = data[8]; type = data[9];
    } else if (kind === 'PLTE') {
      for (let i = 0; i + 2 < n; i += 3) palette.push([data[i], data[i + 1], data[i + 2]]);
    } else if (kind === 'IDAT') idat.push(data);
    at += 12 + n;
  }
  if (depth !== 8 || type !== 3) throw new Error('not an 8-bit indexed PNG');
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const px = new Uint8Array(w * h);
  const prev = new Uint8Array(w), cur = new Uint8Array(w);
  for (let y = 0; y < h; y++) {
    const f = raw[y * (w + 1)];
    for (let x = 0; x < w; x++) {
      const v = raw[y * (w + 1) + 1 + x];
      const a = x > 0 ? cur[x - 1] : 0, b = prev[x], c = x > 0 ? prev[x - 1] : 0;
      let p;
      if (f === 0) p = v;
      else if (f === 1) p = v + a;
      else if (f === 2) p = v + b;
      else if (f === 3) p = v + ((a + b) >> 1);
      else {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = v + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
      }
      cur[x] = p & 255;
    }
    px.set(cur, y * w);
    prev.set(cur);
  }
  return { width: w, height: h, palette: palette, px: px };
}

// Where two shots differ: null when they show the same picture with the same palette.
function shot_difference(a, b) {
  const pa = png_decode(a), pb = png_decode(b);
  if (pa.width !== pb.width || pa.height !== pb.height) return 'sizes differ';
  if (JSON.stringify(pa.palette) !== JSON.stringify(pb.palette)) return 'palettes differ';
  let n = 0, first = -1;
  for (let i = 0; i < pa.px.length; i++)
    if (pa.px[i] !== pb.px[i]) { n++; if (first < 0) first = i; }
  if (n === 0) return null;
  return n + ' pixels differ, the first at (' + (first % pa.width) + ', ' + Math.floor(first / pa.width) + ')';
}

module.exports = { run_web, run_native, png_decode, shot_difference };
