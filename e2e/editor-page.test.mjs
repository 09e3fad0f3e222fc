// The editor page in the desktop app: the header controls save at once,
// Z and Y undo and redo, a failing save is said and can be tried again, and
// the close guard asks before unsaved work goes.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { launch } from './harness.mjs';
import { click, find, text, type, waitText } from './page.mjs';
import { waitFor } from './webdriver.mjs';
import { sendDeleteWindow } from './wm-close.mjs';

const CONTROL = '\uE009';
const RELEASE = '\uE000';
const ARROW_RIGHT = '\uE014';
const TAB = '\uE004';
const BACKSPACE = '\uE003';

const pondId = '0191e5a2-7c3b-7d40-8e21-5f6a7b8c9e01';
const yardId = '0191e5a2-7c3b-7d40-8e21-5f6a7b8c9e02';
const object = (kind, x, y, extra = {}) => ({ kind, x, y, z: 0, facing: 'south', ...extra });
// With a screenshot of its own a level has none due, so closing its editor
// does not first draw one in software WebGL and encode it.
const screenshot = 'data:image/avif;base64,AAAAHGZ0eXBhdmlmAAAAAAAAAAAAAAAAAAAAAAAAAAA=';
const pond = {
  format: 2,
  id: pondId,
  name: 'Pond',
  size: { columns: 4, rows: 3 },
  empty: 'water',
  sun: 9.5,
  fog: 35,
  camera: 60,
  blocks: [{ top: 0, rows: ['cc  ', 'cc  ', 'cc  '] }],
  objects: [object('warrior', 0, 0), object('lily-pad', 2, 0), object('current', 3, 1, { facing: 'east' }), object('skip-stone', 2, 2)],
  screenshot,
};
const yard = {
  format: 2,
  id: yardId,
  name: 'Yard',
  size: { columns: 3, rows: 2 },
  empty: 'void',
  sun: 12,
  blocks: [{ top: 0, rows: ['ccc', 'ccc'] }],
  objects: [object('warrior', 0, 0)],
  screenshot,
};

const openArgs = (levelId) => ({ levelId, newLevelName: 'New level', background: [24, 28, 36], theme: null });

/** Switches to the one editor window whose page has loaded its bridge, and answers its handle, or null. */
async function switchToEditor(app) {
  for (const handle of await app.windowHandles()) {
    await app.switchToWindow(handle);
    const label = await app.exec('return window.__TESSALOOM__ ? window.__TESSALOOM__.label : null').catch(() => null);
    if (label?.startsWith('level-editor-')) return handle;
  }
  return null;
}

/** Opens an editor from the main window and switches to it once its page has left loading. */
async function openEditor(app, levelId) {
  assert.deepEqual(await app.invoke('open_level_editor', openArgs(levelId)), { ok: null });
  // A new window's web process, its page and its first software-WebGL frame:
  // close to a minute on a loaded machine.
  const handle = await waitFor(() => switchToEditor(app), { timeout: 60000, interval: 250 });
  // Opened once the page shows the level or says it is missing.
  await waitFor(async () => (await app.exec("return !!document.querySelector('app-editor .name-input, app-editor .missing')")) === true, {
    timeout: 60000,
    interval: 250,
  });
  return handle;
}

// Starting the app is much of each test's time on a loaded machine, so the
// tests that leave it running share one; each closes its editor when done.
let shared = null;
after(() => shared?.close());

async function sharedApp(t) {
  shared ??= await launch();
  const app = shared;
  t.after(async () => {
    const main = await app.switchToLabel('main');
    assert.ok(main, 'the main window is still there');
    assert.deepEqual(await app.invoke('level_editors_close'), { ok: null });
    // A new level's editor takes its due screenshot before it goes.
    await waitFor(async () => (await app.invoke('level_editor_windows')).ok === 0, { timeout: 90000, interval: 250 });
    await waitFor(async () => (await app.windowHandles()).length === 1, { timeout: 30000 });
    await app.switchToWindow(main);
  });
  return app;
}

async function stored(app, main, id) {
  const editor = await app.get('/window');
  await app.switchToWindow(main);
  const got = await app.invoke('level_get', { id });
  await app.switchToWindow(editor);
  return got.ok?.content ?? null;
}

const fieldValue = (app) => app.exec("return document.querySelector('.name-input').value");
const title = async (app) => (await app.invoke('plugin:window|title')).ok;

/** A sqlite3 shell holding the write lock on the levels database until `release`. */
async function lockDatabase(home) {
  const shell = spawn('sqlite3', [join(home, '.local', 'share', 'com.tessaloom.desktop', 'levels.db')], {
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  let out = '';
  shell.stdout.on('data', (d) => (out += d));
  shell.stderr.on('data', (d) => (out += d));
  const exited = new Promise((resolve) => shell.on('exit', resolve));
  shell.stdin.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
  await waitFor(() => out.includes('locked'), { timeout: 10000 });
  assert.equal(out.trim(), 'locked', 'the lock is held');
  let released = false;
  return {
    release() {
      if (!released) shell.stdin.end('COMMIT;\n.quit\n');
      released = true;
      return exited;
    },
  };
}

// First, before the shared app starts: its close button is found by the
// main window's title, which the shared app's window would share.
test('a save that fails is said, Done asks until it is tried again, and closing the app asks too', async (t) => {
  const app = await launch();
  t.after(() => app.close());
  const main = (await app.windowHandles())[0];
  await app.invoke('level_save', { content: yard });
  const editor = await openEditor(app, yardId);

  const lock = await lockDatabase(app.home);
  await click(app, '.name-input');
  await type(app, '.name-input', '!');
  // The app waits out the database's 5 s busy timeout before the save fails.
  await waitText(app, '.save-failed span', "Couldn't save the level.", { timeout: 30000, interval: 250 });
  assert.equal(await text(app, '.saved-note'), null);
  await lock.release();

  // Unsaved: Done asks, and Keep editing keeps the window.
  await click(app, '.done');
  await waitText(app, 'app-confirmation-dialog h2', 'Discard unsaved changes?', { timeout: 10000 });
  await click(app, 'app-confirmation-dialog .cancel');
  await waitFor(async () => (await text(app, 'app-confirmation-dialog')) === null);
  assert.equal((await app.windowHandles()).length, 2);

  // Try again saves; Done then closes at once.
  await click(app, '.save-failed button');
  await waitFor(async () => (await text(app, '.save-failed')) === null, { timeout: 10000 });
  await waitFor(async () => (await stored(app, main, yardId)).name === 'Yard!', { timeout: 10000 });
  assert.equal(await text(app, '.saved-note'), 'Changes are auto-saved');
  await click(app, '.done');
  await app.switchToWindow(main);
  await waitFor(async () => (await app.invoke('level_editor_windows')).ok === 0, { timeout: 10000 });
  assert.ok(!(await app.windowHandles()).includes(editor));

  // A save failing again: closing the main window makes the editor ask.
  await openEditor(app, yardId);
  const again = await lockDatabase(app.home);
  t.after(() => again.release());
  await click(app, '.name-input');
  await type(app, '.name-input', '?');
  await waitText(app, '.save-failed span', "Couldn't save the level.", { timeout: 30000, interval: 250 });
  await sendDeleteWindow('Tessaloom');
  await waitText(app, 'app-confirmation-dialog h2', 'Discard unsaved changes?', { timeout: 30000, interval: 250 });
  await click(app, 'app-confirmation-dialog .confirm');
  assert.equal(await app.exitCode(30000), 0);
  await again.release();
});

test('a water level shows its values, and going void asks with the count of what goes', async (t) => {
  const app = await sharedApp(t);
  const main = (await app.windowHandles())[0];
  assert.equal((await app.invoke('level_save', { content: pond })).ok.id, pondId);
  await openEditor(app, pondId);

  assert.equal(await fieldValue(app), 'Pond');
  assert.deepEqual(
    await app.exec("return ['sun', 'fog', 'camera'].map((s) => document.querySelector(`app-${s}-slider input`).value)"),
    ['9.5', '35', '60'],
  );
  assert.match(await text(app, 'app-empty-look .look'), /^Empty space: Water/);

  const askVoid = async () => {
    await click(app, 'app-empty-look .look');
    await click(app, '.mat-mdc-menu-content [role=menuitemradio]:nth-of-type(1)');
    await waitText(app, 'app-confirmation-dialog h2', 'Switch to Void?');
    assert.match(await text(app, 'app-confirmation-dialog .description'), /\(3 in all\)/);
  };
  await askVoid();
  await click(app, 'app-confirmation-dialog .cancel');
  await waitFor(async () => (await text(app, 'app-confirmation-dialog')) === null);
  await sleep(500);
  assert.equal((await stored(app, main, pondId)).objects.length, 4);

  await askVoid();
  await click(app, 'app-confirmation-dialog .confirm');
  await waitFor(async () => (await stored(app, main, pondId))?.empty === 'void', { timeout: 10000 });
  assert.deepEqual((await stored(app, main, pondId)).objects, [object('warrior', 0, 0)]);
  assert.match(await text(app, 'app-empty-look .look'), /^Empty space: Void/);
});

test('the name saves as it is typed, Z types, Control+Z and Control+Y undo and redo the typing, and an empty name is untitled', async (t) => {
  const app = await sharedApp(t);
  const main = (await app.windowHandles())[0];
  await app.invoke('level_save', { content: yard });
  await openEditor(app, yardId);

  await click(app, '.name-input');
  await type(app, '.name-input', ' of Zz');
  assert.equal(await fieldValue(app), 'Yard of Zz');
  await waitFor(async () => (await stored(app, main, yardId)).name === 'Yard of Zz', { timeout: 10000 });
  await waitFor(async () => (await title(app)) === 'Yard of Zz - Tessaloom', { timeout: 10000 });

  // The whole typing is one step.
  await type(app, '.name-input', CONTROL + 'z' + RELEASE);
  await waitFor(async () => (await fieldValue(app)) === 'Yard');
  await waitFor(async () => (await stored(app, main, yardId)).name === 'Yard', { timeout: 10000 });
  await type(app, '.name-input', CONTROL + 'y' + RELEASE);
  await waitFor(async () => (await fieldValue(app)) === 'Yard of Zz');
  await waitFor(async () => (await stored(app, main, yardId)).name === 'Yard of Zz', { timeout: 10000 });

  // Cleared and left, the name is untitled.
  await type(app, '.name-input', BACKSPACE.repeat(10));
  assert.equal(await fieldValue(app), '');
  await type(app, '.name-input', TAB);
  await waitFor(async () => (await fieldValue(app)) === 'Untitled level');
  await waitFor(async () => (await stored(app, main, yardId)).name === 'Untitled level', { timeout: 10000 });
  await waitFor(async () => (await title(app)) === 'Untitled level - Tessaloom', { timeout: 10000 });
});

test('two arrow presses on the sun slider store the sun half an hour later', async (t) => {
  const app = await sharedApp(t);
  const main = (await app.windowHandles())[0];
  await app.invoke('level_save', { content: yard });
  await openEditor(app, yardId);
  // Focused, not clicked: a click on the track would move it.
  await app.exec("document.querySelector('app-sun-slider input').focus(); return null;");
  const before = (await stored(app, main, yardId)).sun;
  await type(app, 'app-sun-slider input', ARROW_RIGHT + ARROW_RIGHT);
  await waitFor(async () => (await stored(app, main, yardId)).sun === before + 0.5, { timeout: 10000 });
  // Two steps of a quarter each: the thumb and the stored value agree.
  assert.equal(await app.exec("return document.querySelector('app-sun-slider input').value"), String(before + 0.5));
});

test("a new level is stored by its first change on the same page, and the change still undoes", async (t) => {
  const app = await sharedApp(t);
  const main = (await app.windowHandles())[0];
  await openEditor(app, null);
  assert.match(await app.url(), /\/editor$/);
  await click(app, '.name-input');
  await type(app, '.name-input', BACKSPACE.repeat(20) + 'Fresh');
  const url = await waitFor(async () => {
    const now = await app.url();
    return /\/editor\/[0-9a-f-]{36}$/.test(now) ? now : null;
  }, { timeout: 10000 });
  const id = url.split('/').pop();
  await waitFor(async () => (await stored(app, main, id))?.name === 'Fresh', { timeout: 10000 });
  // The same page: its history holds the change.
  await type(app, '.name-input', CONTROL + 'z' + RELEASE);
  await waitFor(async () => (await fieldValue(app)) === 'Untitled level');
  await waitFor(async () => (await stored(app, main, id))?.name === 'Untitled level', { timeout: 10000 });
  assert.equal(await app.url(), url);
});

test('an editor at the address of a level that is not stored says so, and Done closes it at once', async (t) => {
  const app = await sharedApp(t);
  const main = (await app.windowHandles())[0];
  await openEditor(app, null);
  await app.exec("history.pushState(null, '', '/editor/0191e5a2-7c3b-7d40-8e21-5f6a7b8c9eff'); location.reload(); return null;");
  await waitText(app, '[role=alert]', "Couldn't open this level. It may have been deleted.", { timeout: 60000, interval: 250 });
  assert.equal(await text(app, '.name-input'), null);
  await click(app, '.done');
  await app.switchToWindow(main);
  await waitFor(async () => (await app.invoke('level_editor_windows')).ok === 0, { timeout: 10000 });
});
