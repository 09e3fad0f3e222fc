import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { launch } from './harness.mjs';
import { waitFor } from './webdriver.mjs';
import { sendDeleteWindow } from './wm-close.mjs';

const id = '0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0e';
// With a screenshot of its own, the level has none due: the editor's close
// then has no picture to draw in software WebGL and encode first.
const screenshot = 'data:image/avif;base64,AAAAHGZ0eXBhdmlmAAAAAAAAAAAAAAAAAAAAAAAAAAA=';
const level = {
  format: 2,
  id,
  name: 'Small yard',
  size: { columns: 3, rows: 2 },
  empty: 'void',
  blocks: [
    { top: 0, rows: ['ccc', 'ccc'] },
    { top: 1, rows: ['  H', '   '] },
  ],
  objects: [
    { kind: 'warrior', x: 0, y: 0, z: 0, facing: 'south' },
    { kind: 'door', x: 1, y: 1, z: 0, facing: 'north', color: 'gold' },
  ],
  screenshot,
};

const openArgs = (levelId) => ({ levelId, newLevelName: 'New level', background: [24, 28, 36], theme: null });

// Waits until a window whose page has `label` has loaded its bridge, and switches to it.
async function switchToEditor(app, label) {
  // A new window's web process and page: close to a minute on a loaded machine.
  return waitFor(() => app.switchToLabel(label), { timeout: 60000, interval: 250 });
}

test('an editor window opens per level, is titled by it, holds it until it closes, and goes with the main window', async (t) => {
  const app = await launch();
  t.after(() => app.close());
  const main = (await app.windowHandles())[0];

  assert.equal((await app.invoke('level_save', { content: level })).ok.id, id);
  await app.execAsync(`
    window.__editorsSeen = [];
    await window.__TESSALOOM__.listen('level-editors-changed', (e) => window.__editorsSeen.push(e.payload));`);

  assert.deepEqual(await app.invoke('open_level_editor', openArgs(id)), { ok: null });
  const editor = await switchToEditor(app, 'level-editor-1');
  assert.match(await app.url(), new RegExp(`^tessaloom://localhost/editor/${id}$`));
  await waitFor(async () => (await app.exec('return document.readyState')) === 'complete');
  assert.deepEqual(await app.exec('return [window.innerWidth, window.innerHeight]'), [1400, 1000]);
  assert.deepEqual(await app.invoke('plugin:window|title'), { ok: 'Small yard - Tessaloom' });

  // Opening it again brings that window forward instead of opening another.
  await app.switchToWindow(main);
  assert.deepEqual(await app.invoke('open_level_editor', openArgs(id)), { ok: null });
  // The open decides and builds before it answers; its log line tells which it did.
  const log = join(app.home, '.local', 'share', 'com.tessaloom.desktop', 'logs', 'tessaloom.log');
  await waitFor(() => existsSync(log) && readFileSync(log, 'utf8').includes(`level ${id} is open in level-editor-1: brought forward`));
  assert.equal((await app.windowHandles()).length, 2);
  // Opening announces the level, and the editor page announces it again once
  // it holds it; the page's announcement also titles the window, so the name
  // given below must come after it.
  const seen = await waitFor(async () => {
    const now = await app.exec('return window.__editorsSeen');
    return now.length >= 2 ? now : null;
  }, { timeout: 30000, interval: 250 });
  assert.ok(seen.every((ids) => ids.length === 1 && ids[0] === id), JSON.stringify(seen));
  assert.deepEqual(await app.invoke('level_delete', { id }), { err: 'level_open' });

  // The editor's page names the level it holds; the window takes its name.
  await app.switchToWindow(editor);
  assert.deepEqual(await app.invoke('level_editor_saved', { id, name: 'Yard at dusk' }), { ok: null });
  assert.deepEqual(await app.invoke('plugin:window|title'), { ok: 'Yard at dusk - Tessaloom' });

  // Closed alone, the editor lets the level go.
  // Asked once the script has answered: a window that goes while WebDriver
  // waits for the answer fails the call.
  await app.exec(
    "setTimeout(() => window.__TESSALOOM__.invoke('plugin:window|close', {}).catch(() => {}), 0); return null;",
  );
  await app.switchToWindow(main);
  // The editor's page decides the close and then ends its window.
  await waitFor(async () => (await app.windowHandles()).length === 1, { timeout: 30000, interval: 250 });
  await waitFor(async () => (await app.exec('return window.__editorsSeen')).some((ids) => ids.length === 0), { timeout: 30000 });
  assert.deepEqual(await app.invoke('level_delete', { id }), { ok: null });

  // The main window's close button closes an open editor too, and the app ends well.
  assert.deepEqual(await app.invoke('open_level_editor', openArgs(null)), { ok: null });
  await switchToEditor(app, 'level-editor-3');
  assert.deepEqual(await app.invoke('plugin:window|title'), { ok: 'New level - Tessaloom' });
  await sendDeleteWindow('Tessaloom');
  assert.equal(await app.exitCode(20000), 0);
});
