// Times the editor's save of a name keystroke with the largest level (99 × 99
// cells, 37 slabs, every layer, the largest screenshot): from the field's
// input event to the answer of the save it starts, against a bare level_save
// of the same content from the same page. Both spans hold the round trip to
// the back end and the database's write; the page's share is the difference.
// Then types a burst of 20 keystrokes 50 ms apart and prints how many saves
// it sent (one at a time, so a burst folds into fewer).
// Usage: node name-save.mjs <build folder>
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

import { installSteamGame } from '../../e2e/steam.mjs';
import { startApp, waitFor } from '../../e2e/webdriver.mjs';
import { homeEnv } from '../app-process.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const { build: bundle } = await import(join(here, '..', '..', 'web', 'node_modules', 'esbuild', 'lib', 'main.js'));
const build = resolve(process.argv[2] ?? 'build');
const RUNS = 9;
const BURST = 20;
const BURST_GAP_MS = 50;
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// The page's own largest level, so the two sides can't drift apart.
const made = await bundle({
  stdin: {
    contents: "export { maximumLevel } from './testing/maximum-level';",
    resolveDir: join(here, '..', '..', 'web'),
    loader: 'ts',
  },
  bundle: true,
  platform: 'node',
  format: 'esm',
  write: false,
  logLevel: 'warning',
});
const { maximumLevel } = await import('data:text/javascript;base64,' + Buffer.from(made.outputFiles[0].text).toString('base64'));
const level = { ...maximumLevel(true), id: '0191e5a2-7c3b-7d40-8e21-5f6a7b8c9f01', name: 'Largest' };

const home = mkdtempSync(join(tmpdir(), 'tessaloom-editor-bench-'));
installSteamGame(home);
const app = await startApp({
  binary: join(build, 'tessaloom'),
  env: homeEnv(home),
});
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
let status = 0;
try {
  await waitFor(async () => (await app.exec('return !!window.__TESSALOOM__')) === true, { timeout: 30000 });
  const saved = await app.execAsync('return await window.__TESSALOOM__.invoke("level_save", { content: a[0] });', level);
  if (saved.err) throw new Error(`level_save: ${saved.err}`);
  const opened = await app.execAsync(
    'return await window.__TESSALOOM__.invoke("open_level_editor", a[0]);',
    { levelId: level.id, newLevelName: 'New level', background: [24, 28, 36], theme: null },
  );
  if (opened.err) throw new Error(`open_level_editor: ${opened.err}`);
  await waitFor(() => app.switchToLabel('level-editor-1'), { timeout: 30000, interval: 250 });
  await waitFor(async () => (await app.exec("return !!document.querySelector('.name-input')")) === true, { timeout: 60000 });

  // Every level_save the page sends, with when it went out and was answered:
  // the bridge posts each command to the app's scheme with the page's fetch.
  const wrapped = await app.exec(`
    const fetchNow = window.fetch.bind(window);
    window.__saves__ = [];
    window.__inputAt__ = [];
    document.querySelector('.name-input').addEventListener('input', () => window.__inputAt__.push(performance.now()), true);
    window.fetch = (url, init) => {
      if (!String(url).endsWith('/__ipc/level_save')) return fetchNow(url, init);
      const entry = { sent: performance.now(), answered: null, body: init && init.body };
      window.__saves__.push(entry);
      return fetchNow(url, init).then((r) => r.clone().arrayBuffer().then(() => { entry.answered = performance.now(); return r; }));
    };
    return window.fetch !== fetchNow;`);
  if (!wrapped) throw new Error("couldn't watch the page's saves");

  const field = (await app.post('/elements', { using: 'css selector', value: '.name-input' }))[0][ELEMENT];
  await app.post(`/element/${field}/click`);
  const answered = () => app.exec('return window.__saves__.length > 0 && window.__saves__.every((s) => s.answered !== null) ? window.__saves__.length : 0');

  const page = [];
  const bare = [];
  for (let i = 0; i < RUNS; i++) {
    await app.exec('window.__saves__.length = 0; window.__inputAt__.length = 0; return null;');
    await app.post(`/element/${field}/value`, { text: 'x' });
    await waitFor(answered, { timeout: 60000, interval: 20 });
    const [input, save] = await app.exec('return [window.__inputAt__[0], { answered: window.__saves__[0].answered }]');
    page.push(save.answered - input);

    // The same content once more, bare: no history change, straight from the page.
    const took = await app.execAsync(
      `const content = JSON.parse(window.__saves__[0].body).content;
       const t0 = performance.now();
       await window.__TESSALOOM__.invoke('level_save', { content });
       return performance.now() - t0;`,
    );
    if (took.err) throw new Error(`bare level_save: ${took.err}`);
    bare.push(took.ok);
  }

  await app.exec('window.__saves__.length = 0; return null;');
  await app.execAsync(
    `const field = document.querySelector('.name-input');
     for (let i = 0; i < a[0]; i++) {
       field.value += 'y';
       field.dispatchEvent(new Event('input', { bubbles: true }));
       await new Promise((r) => setTimeout(r, a[1]));
     }`,
    BURST,
    BURST_GAP_MS,
  );
  await waitFor(answered, { timeout: 120000, interval: 50 });
  const burstSaves = await app.exec('return window.__saves__.length');

  const p = median(page);
  const b = median(bare);
  console.log(`name keystroke to its save's answer (99 × 99, 37 slabs): median ${p.toFixed(1)} ms over ${RUNS}`);
  console.log(`bare level_save of the same content from the page:        median ${b.toFixed(1)} ms`);
  console.log(`ratio: ${(p / b).toFixed(2)}`);
  console.log(`a burst of ${BURST} keystrokes ${BURST_GAP_MS} ms apart sent ${burstSaves} saves`);
} catch (e) {
  console.error(e);
  status = 1;
} finally {
  await app.exec("window.__TESSALOOM__.invoke('app_exit', {}).catch(() => {}); return null;").catch(() => {});
  await app.quit();
  rmSync(home, { recursive: true, force: true });
}
process.exit(status);
