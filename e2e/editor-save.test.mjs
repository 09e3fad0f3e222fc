import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';

import { launch } from './harness.mjs';
import { waitFor } from './webdriver.mjs';
import { sendDeleteWindow } from './wm-close.mjs';

const id = '0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d1f';
const other = '0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d20';
// The first bytes of an AVIF file are all a stored screenshot is checked for.
const screenshot = 'data:image/avif;base64,AAAAHGZ0eXBhdmlmAAAAAAAAAAAAAAAAAAAAAAAAAAA=';
const level = (levelId, name) => ({
  format: 2,
  id: levelId,
  name,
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
});
// The editor's draft of the level, and two earlier states of it.
const draft = (name, sun) => ({
  name,
  area: { x: 0, y: 0, columns: 3, rows: 2 },
  empty: 'void',
  sun,
  fog: 0,
  camera: 50,
  fill: 'cobblestone',
  slabs: level(id, name).blocks,
  objects: level(id, name).objects,
});
const history = {
  write: [
    { step: 0, state: draft('Yard', 8) },
    { step: 1, state: draft('Yard', 12) },
    { step: 2, state: draft('Yard', 16.5) },
  ],
  first: 0,
  last: 2,
  cursor: 2,
};

const openArgs = (levelId) => ({ levelId, newLevelName: 'New level', background: [24, 28, 36], theme: null });

async function openEditor(app, levelId, label) {
  assert.deepEqual(await app.invoke('open_level_editor', openArgs(levelId)), { ok: null });
  // A new window's web process, its page and its first software-WebGL frame:
  // close to a minute on a loaded machine.
  const handle = await waitFor(() => app.switchToLabel(label), { timeout: 60000, interval: 250 });
  // Opened once the page has left its loading state.
  await waitFor(
    async () =>
      (await app.exec(
        "const e = document.querySelector('app-editor'); return !!e && e.getAttribute('aria-busy') !== 'true'",
      )) === true,
    { timeout: 60000, interval: 250 },
  );
  return handle;
}

test('an opened level is left as stored, and editors with nothing unsaved close without asking', async (t) => {
  const app = await launch();
  t.after(() => app.close());
  const main = (await app.windowHandles())[0];

  const saved = await app.invoke('level_save', { content: level(id, 'Yard'), history });
  assert.equal(saved.ok.id, id);
  assert.equal((await app.invoke('level_save', { content: level(other, 'Quarry') })).ok.id, other);
  const before = await app.invoke('level_history', { id });
  assert.equal(before.ok.steps.length, 3);

  await openEditor(app, id, 'level-editor-1');
  // Long enough for a save that opening should not have started to land.
  await sleep(1000);
  await app.switchToWindow(main);
  assert.equal((await app.invoke('level_get', { id })).ok.updatedAt, saved.ok.updatedAt);
  assert.deepEqual(await app.invoke('level_history', { id }), before);

  // The close button of an editor with nothing unsaved closes it at once.
  await sendDeleteWindow('Yard - Tessaloom');
  await waitFor(async () => (await app.invoke('level_editor_windows')).ok === 0, { timeout: 10000 });
  assert.equal((await app.windowHandles()).length, 1);

  // Asked to close by the app, an editor with nothing unsaved goes too.
  await openEditor(app, other, 'level-editor-2');
  await app.switchToWindow(main);
  assert.deepEqual(await app.invoke('level_editors_close'), { ok: null });
  await waitFor(async () => (await app.invoke('level_editor_windows')).ok === 0, { timeout: 10000 });

  // A new level's editor closed before any change stores nothing.
  await openEditor(app, null, 'level-editor-3');
  await sendDeleteWindow('New level - Tessaloom');
  await app.switchToWindow(main);
  await waitFor(async () => (await app.invoke('level_editor_windows')).ok === 0, { timeout: 10000 });
  assert.deepEqual(
    (await app.invoke('level_list', { known: [] })).ok.map((l) => l.id).sort(),
    [id, other].sort(),
  );

  // Closing the main window with an editor open ends the app well.
  await openEditor(app, id, 'level-editor-4');
  await sendDeleteWindow('Tessaloom');
  assert.equal(await app.exitCode(20000), 0);
});
