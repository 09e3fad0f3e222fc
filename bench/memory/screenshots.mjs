// What the memory work must not change: the splash with the game missing,
// the splash with the game found, the home page and an editor window on a
// small level, taken from each build
// given and compared pixel for pixel with the first build's. A setting that
// saves memory but moves one pixel is not kept.
// Usage: node screenshots.mjs <out folder> <build folder> <build folder>...
// Each build folder holds `tessaloom` and `fake_game`; use test builds, whose
// web service is on loopback (the home page asks it for updates), and run it
// while no end-to-end run serves that port, so nothing answers. The shots
// land in <out folder>/<n>-<shot>.png; the script ends with 1 when any
// differs by more than two runs of one build do.
import { copyFileSync, chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { inflateSync } from 'node:zlib';

import { startApp, waitFor } from '../../e2e/webdriver.mjs';
import { homeEnv } from '../app-process.mjs';
import { openEditor } from './editor-window.mjs';

const [out, ...builds] = process.argv.slice(2).map((p) => resolve(p));
if (!out || builds.length < 2) {
  console.error('usage: node screenshots.mjs <out folder> <build folder> <build folder>...');
  process.exit(2);
}
mkdirSync(out, { recursive: true });

/** A synthetic Steam library holding the game, as e2e/steam.mjs lays it out. */
function installGame(home, fakeGame) {
  const root = join(home, '.local', 'share', 'Steam');
  const steamapps = join(root, 'steamapps');
  const game = join(steamapps, 'common', 'Gloamreach');
  mkdirSync(game, { recursive: true });
  writeFileSync(join(steamapps, 'libraryfolders.vdf'), `"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"${root}"\n\t}\n}\n`);
  writeFileSync(
    join(steamapps, 'appmanifest_731950.acf'),
    `"AppState"\n{\n\t"appid"\t\t"731950"\n\t"installdir"\t\t"Gloamreach"\n}\n`,
  );
  copyFileSync(fakeGame, join(game, 'gloamreach.exe'));
  chmodSync(join(game, 'gloamreach.exe'), 0o755);
}

// The fonts are in and no finite animation runs (an endless one would show
// up as a difference anyway).
const still = `return document.fonts.status === 'loaded' &&
  document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().iterations === Infinity)`;

async function withApp(build, { game }, use) {
  const home = mkdtempSync(join(tmpdir(), 'tessaloom-shots-'));
  if (game) installGame(home, join(build, 'fake_game'));
  const app = await startApp({
    binary: join(build, 'tessaloom'),
    env: homeEnv(home),
  });
  try {
    return await use(app);
  } finally {
    await app.exec("window.__TESSALOOM__.invoke('app_exit', {}).catch(() => {}); return null;").catch(() => {});
    await app.quit();
    await app.endLeftovers();
    rmSync(home, { recursive: true, force: true });
  }
}

async function shot(app) {
  await waitFor(async () => (await app.exec(still)) === true, { timeout: 20000 });
  // Give the compositor the frame that follows the last change.
  await sleep(300);
  return Buffer.from(await app.get('/screenshot'), 'base64');
}

/** The four shots of one build, by name. */
async function shotsOf(build) {
  const shots = {};
  await withApp(build, { game: false }, async (app) => {
    await waitFor(async () => (await app.exec("return !!document.querySelector('#game-missing-chip')")) === true, {
      timeout: 60000,
    });
    shots['splash-game-missing'] = await shot(app);
    await openEditor(app);
    shots.editor = await shot(app);
  });
  // The splash with the game found stays a second after its reveal; a shot
  // taken once the page has moved on is taken again, and on a busy machine
  // that second is often missed: then that shot is left out and said so.
  for (let attempt = 0; !shots['splash-game-found']; attempt++) {
    if (attempt === 8) {
      console.log(`splash-game-found: not caught for ${build} before it went home`);
      break;
    }
    await withApp(build, { game: true }, async (app) => {
      const revealed = `return !!document.querySelector('#splash.revealed') && ${still.slice('return '.length)}`;
      await waitFor(async () => (await app.exec(revealed)) === true, { timeout: 60000, interval: 20 });
      const png = Buffer.from(await app.get('/screenshot'), 'base64');
      if (/\/$/.test(await app.url()) && (await app.exec("return !!document.getElementById('splash')"))) {
        shots['splash-game-found'] = png;
      }
      await waitFor(async () => /\/home$/.test(await app.url()), { timeout: 60000 });
      shots.home = await shot(app);
    });
  }
  return shots;
}

/** An 8-bit RGB or RGBA PNG's pixels as RGBA bytes. */
function decodePng(png) {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('ascii', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('only 8-bit, non-interlaced PNGs are read');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error(`PNG colour type ${body[9]} is not read`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = rows.subarray(y * stride, (y + 1) * stride);
    const above = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? row[x - channels] : 0;
      const b = above[x];
      const c = x >= channels ? above[x - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const [pa, pb, pc] = [Math.abs(p - a), Math.abs(p - b), Math.abs(p - c)];
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[x] = (line[x] + add) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4, 0xff);
  for (let i = 0; i < width * height; i++) rows.copy(rgba, i * 4, i * channels, i * channels + Math.min(channels, 4));
  return { width, height, rgba };
}

/**
 * How many pixels differ between two PNGs and by how much at most (in 8-bit
 * levels of any channel), or a text when their sizes do.
 */
function pixelsApart(one, two) {
  const a = decodePng(one);
  const b = decodePng(two);
  if (a.width !== b.width || a.height !== b.height) return `${a.width}x${a.height} against ${b.width}x${b.height}`;
  let pixels = 0;
  let most = 0;
  for (let i = 0; i < a.rgba.length; i += 4) {
    let far = 0;
    for (let k = 0; k < 4; k++) far = Math.max(far, Math.abs(a.rgba[i + k] - b.rgba[i + k]));
    if (far > 0) pixels++;
    most = Math.max(most, far);
  }
  return { pixels, most };
}

// WebKit paints its tiles on the GPU, and two runs of one build already
// differ by a level here and there along the tile seams: that much is the
// same picture; anything more is a change.
const noise = 1;

const all = [];
for (const [n, build] of builds.entries()) {
  const shots = await shotsOf(build);
  for (const [name, png] of Object.entries(shots)) writeFileSync(join(out, `${n}-${name}.png`), png);
  all.push(shots);
}
let same = true;
for (const name of Object.keys(all[0])) {
  for (let n = 1; n < all.length; n++) {
    if (!all[n][name]) continue;
    const apart = pixelsApart(all[0][name], all[n][name]);
    let verdict;
    if (typeof apart === 'string') verdict = `differs in size (${apart})`;
    else if (apart.pixels === 0) verdict = 'the same, pixel for pixel';
    else {
      const seams = apart.most <= noise;
      verdict = `${apart.pixels} pixels differ by at most ${apart.most} levels${seams ? ', as two runs of one build do' : ''}`;
      if (!seams) same = false;
    }
    if (typeof apart === 'string') same = false;
    console.log(`${name}: ${builds[n]} against ${builds[0]}: ${verdict}`);
  }
}
process.exit(same ? 0 : 1);
