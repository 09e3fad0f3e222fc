import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { launch } from './harness.mjs';
import { waitFor } from './webdriver.mjs';
import { sendDeleteWindow, sendDeleteWindowTo } from './wm-close.mjs';

const run = promisify(execFile);
const xdotool = async (...args) => (await run('xdotool', args.map(String), { timeout: 20000 })).stdout.trim();

const openArgs = (levelId) => ({ levelId, newLevelName: 'New level', background: [24, 28, 36], theme: null });

// With a screenshot of its own, a level has none due: nothing but the keys
// then holds its editor's close.
const screenshot = 'data:image/avif;base64,AAAAHGZ0eXBhdmlmAAAAAAAAAAAAAAAAAAAAAAAAAAA=';
const level = (id, name) => ({
  format: 2,
  id,
  name,
  size: { columns: 3, rows: 2 },
  empty: 'void',
  blocks: [{ top: 0, rows: ['ccc', 'ccc'] }],
  objects: [{ kind: 'warrior', x: 0, y: 0, z: 0, facing: 'south' }],
  screenshot,
});

/** Opens the editor of `levelId` (a new level's for null) until its page has left its loading state; answers its X window. */
async function openEditor(app, levelId, label, title) {
  assert.deepEqual(await app.invoke('open_level_editor', openArgs(levelId)), { ok: null });
  // A new window's web process, its page and its first software-WebGL frame:
  // close to a minute on a loaded machine.
  await waitFor(() => app.switchToLabel(label), { timeout: 60000, interval: 250 });
  await waitFor(
    async () =>
      (await app.exec(
        "const e = document.querySelector('app-editor'); return !!e && e.getAttribute('aria-busy') !== 'true' && !!document.querySelector('.name-input')",
      )) === true,
    { timeout: 60000, interval: 250 },
  );
  // Found by its title before any key renames it.
  return (await xdotool('search', '--sync', '--onlyvisible', '--name', `^${title} - Tessaloom$`)).split('\n')[0];
}

/** Clicks Done with the X pointer. */
async function clickDone(app, window) {
  const [x, y] = await app.exec(
    "const r = document.querySelector('.done').getBoundingClientRect(); return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]",
  );
  await xdotool('mousemove', '--window', window, x, y, 'click', '1');
}

/**
 * Holds the page up as an editor drawing its first frames on a loaded
 * machine does: the first key takes the page `stallMs`, each after it
 * `eachMs`. The web view hands the page a key only once it has taken the one
 * before, so the keys typed meanwhile wait in its queue, and a click or a
 * close request, which come by roads of their own, overtake them. The name
 * field is focused with its text selected, so what is typed replaces it.
 */
async function stallOnKeys(app, { stallMs, eachMs }) {
  await app.exec(
    `let first = true;
     window.addEventListener('keydown', () => {
       const end = performance.now() + (first ? arguments[0] : arguments[1]);
       first = false;
       while (performance.now() < end);
     }, true);
     const field = document.querySelector('.name-input');
     field.focus();
     field.select();
     return null;`,
    stallMs,
    eachMs,
  );
}

/**
 * Has the page note in its storage, which every window shares, each time its
 * close gives up waiting for the keys before it.
 */
async function noteGivingUp(app) {
  await app.exec(
    `const warn = console.warn;
     console.warn = (...args) => {
       if (String(args[0]).includes('stopped coming')) localStorage.setItem('gave-up', String(args[0]));
       warn(...args);
     };
     return null;`,
  );
}

/** Closes the main window as its close button does, the focus having gone to it first. */
async function closeMainWindow() {
  const main = (await xdotool('search', '--onlyvisible', '--name', '^Tessaloom$')).split('\n')[0];
  await xdotool('windowfocus', '--sync', main);
  await sendDeleteWindow('Tessaloom');
}

/** The names in the levels database of an app that has ended. */
function storedNames(home) {
  const db = join(home, '.local', 'share', 'com.tessaloom.desktop', 'levels.db');
  return execFileSync('sqlite3', [db, 'SELECT name FROM levels'], { encoding: 'utf8' }).split('\n').filter(Boolean);
}

test('a name typed just before the editor closes keeps every key, however long the page takes for them', async (t) => {
  const app = await launch();
  t.after(() => app.close());
  const main = (await app.windowHandles())[0];

  const yard = '0191e5a2-7c3b-7d40-8e21-5f6a7b8c9e01';
  const quarry = '0191e5a2-7c3b-7d40-8e21-5f6a7b8c9e02';
  const pond = '0191e5a2-7c3b-7d40-8e21-5f6a7b8c9e03';
  for (const [id, name] of [[yard, 'Yard'], [quarry, 'Quarry'], [pond, 'Pond']]) {
    assert.equal((await app.invoke('level_save', { content: level(id, name) })).ok.id, id);
  }
  const closes = [
    // A new level's editor, as "+" opens it, closed by Done.
    { levelId: null, title: 'New level', name: 'Ten Keys Then Done', close: clickDone },
    // A stored level's, its screenshot current, renamed and closed by its close button.
    { levelId: yard, title: 'Yard', name: 'Late Night Moat', close: (app, window) => sendDeleteWindowTo(window) },
    // A dead key waiting for its letter when the close button is pressed: the
    // input method holds a composition open, which would hold every key after
    // it. The accent without its letter is no character, and isn't kept.
    {
      levelId: pond,
      title: 'Pond',
      name: 'Accent Never Ends',
      then: 'dead_acute',
      close: (app, window) => sendDeleteWindowTo(window),
    },
    // Closing the main window, the focus gone to it, closes the editor; then the app ends.
    { levelId: quarry, title: 'Quarry', name: 'Closed Round Name Ends Here', close: closeMainWindow },
  ];
  for (const [i, { levelId, title, name, then, close }] of closes.entries()) {
    const window = await openEditor(app, levelId, `level-editor-${i + 1}`, title);
    await noteGivingUp(app);
    // Some seconds in which the page takes no key, then a key at a time,
    // slowly: longer than any wait counted from the request would hold.
    await stallOnKeys(app, { stallMs: 3000, eachMs: 80 });
    await xdotool('windowfocus', '--sync', window);
    // Real X input, typed in some 0.3 s; the page takes close to five seconds for it.
    await xdotool('type', '--delay', 15, name);
    if (then) await xdotool('key', then);
    await close(app, window);
    if (i === closes.length - 1) break;
    await app.switchToWindow(main);
    await waitFor(async () => (await app.invoke('level_editor_windows')).ok === 0, { timeout: 30000, interval: 250 });
    assert.equal(await app.exec("return localStorage.getItem('gave-up')"), null, title);
  }
  assert.equal(await app.exitCode(60000), 0);
  assert.deepEqual(storedNames(app.home).sort(), closes.map((c) => c.name).sort());
});
