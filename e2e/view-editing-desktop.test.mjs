// Editing in the desktop app's 3D view through WebDriver input actions:
// WebKitWebDriver turns the release of a non-left button into a left-button
// change, so only the left button and keys are used here (Chromium's page
// tests cover the right and middle buttons).
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { launch } from './harness.mjs';
import { pickInPalette } from './page.mjs';
import { waitFor } from './webdriver.mjs';

const id = '0191e5a2-7c3b-7d40-8e21-5f6a7b8c9e1a';
const level = {
  format: 2,
  id,
  name: 'Square yard',
  size: { columns: 10, rows: 10 },
  empty: 'void',
  blocks: [{ top: 0, rows: Array(10).fill('cccccccccc') }],
  objects: [],
};

const openArgs = (levelId) => ({ levelId, newLevelName: 'New level', background: [24, 28, 36], theme: null });
const DELETE = '\uE017';
const ESCAPE = '\uE00C';

const placed = `const view = document.querySelector('app-level-view');
  return view !== null && !view.classList.contains('waiting')
    && [...view.querySelectorAll('[data-key]')].some((b) => b.style.transform !== '');`;
/** The viewport box of the section button at a top, or null. */
const boxAt = (top) => `const b = document.querySelector('app-level-view [data-top="${top}"]');
  return b === null ? null : b.getBoundingClientRect().toJSON();`;
const topRows = async (app, top) => (await app.invoke('level_get', { id })).ok.content.blocks.find((s) => s.top === top)?.rows ?? null;

async function openEditor(app, label) {
  assert.deepEqual(await app.invoke('open_level_editor', openArgs(id)), { ok: null });
  await waitFor(() => app.switchToLabel(label), { timeout: 20000, interval: 250 });
  await waitFor(async () => (await app.exec(placed)) === true, { timeout: 90000, interval: 1000 });
}

test('paints a block with a left click, undoes and redoes it with Z and Y, and removes it by Delete', async (t) => {
  const app = await launch();
  t.after(() => app.close());
  const main = (await app.windowHandles())[0];
  assert.equal((await app.invoke('level_save', { content: level })).ok.id, id);
  await openEditor(app, 'level-editor-1');

  await pickInPalette(app, 'Cobblestone');
  const floor = await app.exec(boxAt(0));
  await app.click(floor.x + floor.width / 2, floor.y + floor.height / 2);
  await waitFor(async () => (await topRows(app, 1))?.some((r) => r.includes('c')), { timeout: 10000 });
  const painted = await topRows(app, 1);
  assert.equal(painted.join('').replaceAll(' ', ''), 'c', 'one block at top 1');
  const history = (await app.invoke('level_history', { id })).ok;

  await app.keys('z');
  await waitFor(async () => (await topRows(app, 1)) === null, { timeout: 10000 });
  assert.equal((await app.invoke('level_history', { id })).ok.cursor, history.cursor - 1);
  await app.keys('y');
  await waitFor(async () => (await topRows(app, 1)) !== null, { timeout: 10000 });
  assert.equal((await app.invoke('level_history', { id })).ok.cursor, history.cursor);

  // Escape clears the pick; then a click on the block selects it and Delete removes it.
  await app.keys(ESCAPE);
  await waitFor(async () => (await app.exec(`return [...document.querySelectorAll('button.pick')].every((b) => b.getAttribute('aria-pressed') === 'false');`)) === true);
  await waitFor(async () => (await app.exec(boxAt(1))) !== null);
  const block = await app.exec(boxAt(1));
  await app.click(block.x + block.width / 2, block.y + block.height * 0.25);
  await waitFor(async () => (await app.exec(`return document.querySelector('app-level-view [data-top="1"]').getAttribute('aria-pressed');`)) === 'true');
  await app.keys(DELETE);
  await waitFor(async () => (await topRows(app, 1)) === null, { timeout: 10000 });

  await app.switchToWindow(main);
  assert.deepEqual(await app.invoke('level_editors_close'), { ok: null });
  // The edits left a screenshot due: the editor draws it in software WebGL
  // and encodes it before it goes, which takes long on a loaded machine.
  await waitFor(async () => (await app.invoke('level_editor_windows')).ok === 0, { timeout: 90000, interval: 250 });
  await openEditor(app, 'level-editor-2');
  assert.equal(await app.exec(boxAt(1)), null, 'the reopened level has no block at top 1');
  assert.notEqual(await app.exec(boxAt(0)), null);
});
