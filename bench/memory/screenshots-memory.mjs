// What screenshots leave behind in the application's own process: its
// private memory (Pss_Anon) before, during and after N `screenshot_make`
// calls of a 1280 × 720 capture-like PNG from the main window, one after
// another as autosaves send them, and again 10 s after the last.
// Usage: node screenshots-memory.mjs <build folder>
// TESSALOOM_SCREENSHOTS (default 400) sets N.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { startApp, waitFor } from '../../e2e/webdriver.mjs';
import { descendantNamed, homeEnv } from '../app-process.mjs';

const build = resolve(process.argv[2] ?? 'build');
const count = Number(process.env.TESSALOOM_SCREENSHOTS ?? 400);
const step = 100;
// WebKit and the C library still free for a moment after a page settles.
const settleMs = 3000;
const afterMs = 10000;
// The most the goal allows to be held 10 s after the last screenshot.
const goalMib = 60;

/** A process's Pss_Anon in KiB and its count of anonymous mappings. */
function anonymous(pid) {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const kib = Number(rollup.match(/^Pss_Anon:\s+(\d+) kB/m)[1]);
  const regions = readFileSync(`/proc/${pid}/maps`, 'utf8')
    .split('\n')
    .filter((line) => /^\S+ rw-p 00000000 00:00 0\s*$/.test(line)).length;
  return { kib, regions };
}

// A capture as the editor sends it: sky, shaded ground tiles and a few
// lit blocks, made once on the page and sent as PNG bytes each time.
const makeCapture = `
  const width = 1280, height = 720;
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const g = canvas.getContext('2d');
  const image = g.createImageData(width, height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      let r, gr, b;
      if (y < (height * 2) / 5) {
        r = 90 + Math.floor((100 * y) / height);
        gr = 140 + Math.floor((80 * y) / height);
        b = 220;
      } else {
        const dark = (Math.floor((x * 16) / width) + Math.floor((y * 9) / height)) % 2 === 0;
        r = (dark ? 96 : 124) - Math.floor((30 * (height - y)) / height);
        gr = dark ? 120 : 150;
        b = dark ? 70 : 88;
      }
      for (let k = 0; k < 5; k++) {
        const bx = Math.floor((width * (2 + 3 * k)) / 18), by = Math.floor(height / 2) + (k % 2) * Math.floor(height / 8);
        const bw = Math.floor(width / 10), bh = Math.floor(height / 6);
        if (x >= bx && x < bx + bw && y >= by && y < by + bh) {
          const shade = y < by + bh / 4 ? 60 : 0;
          r = 150 + shade - 15 * k;
          gr = 110 + shade;
          b = 80 + 20 * k;
        }
      }
      const at = (y * width + x) * 4;
      image.data[at] = r;
      image.data[at + 1] = gr;
      image.data[at + 2] = b;
      image.data[at + 3] = 255;
    }
  }
  g.putImageData(image, 0, 0);
  const png = await new Promise((done) => canvas.toBlob(done, 'image/png'));
  window.__capture = new Uint8Array(await png.arrayBuffer());
  return window.__capture.length;`;

// One screenshot; answers its round trip in ms.
const shoot = `
  const start = performance.now();
  const avif = await window.__TESSALOOM__.invoke('screenshot_make', window.__capture);
  if (!(avif instanceof Uint8Array) || avif.length === 0) throw new Error('no AVIF answered');
  return performance.now() - start;`;

async function answerOf(call) {
  const answer = await call;
  if (answer && 'err' in answer) throw new Error(answer.err);
  return answer.ok;
}

const mib = (kib) => (kib / 1024).toFixed(1);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

let status = 0;
const home = mkdtempSync(join(tmpdir(), 'tessaloom-screenshot-memory-'));
const app = await startApp({
  binary: join(build, 'tessaloom'),
  env: homeEnv(home),
});
try {
  // A loaded machine may take longer than the driver's default 30 s for a call.
  await app.post('/timeouts', { script: 300000 });
  await waitFor(async () => (await app.exec("return !!document.querySelector('#game-missing-chip')")) === true, {
    timeout: 60000,
  });
  const pid = descendantNamed(app.driver.pid, 'tessaloom');
  const bytes = await answerOf(app.execAsync(makeCapture));
  await sleep(settleMs);
  const start = anonymous(pid);
  console.log(`app process before screenshots: Pss_Anon ${mib(start.kib)} MiB, ${start.regions} anonymous regions`);
  const times = [];
  for (let done = 0; done < count; ) {
    times.push(await answerOf(app.execAsync(shoot)));
    if (++done % step !== 0 && done !== count) continue;
    const now = anonymous(pid);
    console.log(
      `after ${done} screenshots (${(bytes / 1024).toFixed(0)} KiB PNG, 1280 x 720): Pss_Anon ${mib(now.kib)} MiB ` +
        `(+${mib(now.kib - start.kib)}), ${now.regions} anonymous regions`,
    );
  }
  await sleep(afterMs);
  const after = anonymous(pid);
  const held = after.kib - start.kib;
  console.log(
    `${afterMs / 1000} s after the last: Pss_Anon ${mib(after.kib)} MiB (+${mib(held)}, goal at most +${goalMib}), ` +
      `${after.regions} anonymous regions`,
  );
  console.log(`screenshot_make round trip: median ${median(times).toFixed(0)} ms of ${times.length}`);
  // Past its goal the run fails, so that the bench runner says so.
  if (held > goalMib * 1024) {
    console.log(`screenshots-memory: +${mib(held)} MiB held is past the goal of +${goalMib}`);
    status = 1;
  }
} finally {
  await app.exec("window.__TESSALOOM__.invoke('app_exit', {}).catch(() => {}); return null;").catch(() => {});
  await app.quit();
  await app.endLeftovers();
  rmSync(home, { recursive: true, force: true });
}
process.exit(status);
