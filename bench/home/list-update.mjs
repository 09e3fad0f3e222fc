// Times the level list inside the app: from a level's "levels-changed" to
// its row showing the change, against the first render of all 200 rows
// (from choosing "My levels" to the last row in place). Both spans hold the
// page's script and the list's round trip to the back end, so the update's
// span is an upper bound of its script time.
// Usage: node list-update.mjs <build folder>
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { randomBytes } from 'node:crypto';

import { installSteamGame } from '../../e2e/steam.mjs';
import { startApp, waitFor } from '../../e2e/webdriver.mjs';
import { homeEnv } from '../app-process.mjs';

const build = resolve(process.argv[2] ?? 'build');
const LEVELS = 200;
const UPDATES = 25;
const RENDERS = 7;
const TARGET_MS = 16;

const id = (n) => `0191e5a2-7c3b-7d40-8e21-${String(n).padStart(12, '0')}`;
/** An AVIF-branded screenshot of about 6 KB, different for every level. */
function screenshot() {
  const bytes = randomBytes(6000);
  bytes.writeUInt32BE(0x1c, 0);
  bytes.write('ftypavif', 4, 'latin1');
  return 'data:image/avif;base64,' + bytes.toString('base64');
}
const level = (n, name = `Level ${n}`) => ({
  format: 2,
  id: id(n),
  name,
  size: { columns: 2, rows: 1 },
  empty: 'void',
  blocks: [{ top: 0, rows: ['cc'] }],
  objects: [{ kind: 'warrior', x: 0, y: 0, z: 0, facing: 'south' }],
  screenshot: screenshot(),
});

const home = mkdtempSync(join(tmpdir(), 'tessaloom-list-bench-'));
installSteamGame(home);
const app = await startApp({
  binary: join(build, 'tessaloom'),
  env: homeEnv(home),
});
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
let status = 0;
try {
  await waitFor(async () => (await app.exec('return !!window.__TESSALOOM__')) === true, { timeout: 30000 });
  await app.exec("localStorage.setItem('vqz.gameHelp', 'done'); return null;");
  for (let n = 1; n <= LEVELS; n++) {
    const saved = await app.execAsync('return await window.__TESSALOOM__.invoke("level_save", { content: a[0], history: null });', level(n));
    if (saved.err) throw new Error(`level_save: ${saved.err}`);
  }
  await waitFor(async () => (await app.exec("return document.querySelectorAll('app-my-levels .row').length")) === LEVELS, { timeout: 60000 });

  const renders = [];
  for (let i = 0; i < RENDERS; i++) {
    await app.exec("document.querySelector('.section.community').click(); return null;");
    await waitFor(async () => app.exec("return !document.querySelector('app-my-levels')"));
    const took = await app.execAsync(
      `const t0 = performance.now();
       document.querySelector('.section.mine').click();
       return await new Promise((done) => {
         const check = () => document.querySelectorAll('app-my-levels .row').length === a[0] && document.querySelector('app-my-levels .row:last-child img');
         const seen = new MutationObserver(() => { if (check()) { seen.disconnect(); done(performance.now() - t0); } });
         seen.observe(document.body, { childList: true, subtree: true, characterData: true });
       });`,
      LEVELS,
    );
    renders.push(took.ok);
  }

  const updates = [];
  for (let i = 0; i < UPDATES; i++) {
    const name = `Renamed ${i}`;
    const took = await app.execAsync(
      `const wanted = a[0];
       let t0 = null;
       const stop = window.__TESSALOOM__.listen('levels-changed', () => { if (t0 === null) t0 = performance.now(); });
       await stop;
       const shown = new Promise((done) => {
         const seen = new MutationObserver(() => {
           const first = document.querySelector('app-my-levels .row .name');
           if (t0 !== null && first && first.textContent === wanted) { seen.disconnect(); done(performance.now() - t0); }
         });
         seen.observe(document.body, { childList: true, subtree: true, characterData: true });
       });
       const saved = await window.__TESSALOOM__.invoke('level_save', { content: a[1], history: null });
       const ms = await shown;
       (await stop)();
       return ms;`,
      name,
      level(1 + (i % LEVELS), name),
    );
    if (took.err) throw new Error(took.err);
    updates.push(took.ok);
  }
  const render = median(renders);
  const update = median(updates);
  console.log(`first render of ${LEVELS} rows: ${render.toFixed(1)} ms (median of ${renders.length})`);
  console.log(`update after one level's change: ${update.toFixed(1)} ms (median of ${updates.length}; target under ${TARGET_MS} ms)`);
  console.log(`update against first render: ${(update / render).toFixed(3)}x`);
  if (!(update < TARGET_MS)) status = 1;
} finally {
  await app.quit();
  rmSync(home, { recursive: true, force: true });
}
process.exit(status);
