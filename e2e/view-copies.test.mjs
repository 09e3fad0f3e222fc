// Copies in the 3D view on the built editor page in headless Chromium: D and
// the item menu's Duplicate start carrying a copy that follows the mouse with
// no button held; a left press puts it down, any other press is swallowed.
// The level is read back from "vqz.levels".
import { after, it } from 'node:test';
import assert from 'node:assert/strict';

import { announced, editorSite, id, pressed, storedUntil } from './view-editor-page.mjs';

/** A void level of 8 × 3 with a floor, a boulder at column 2 and a goblin at column 7 of row 3. */
const yard = {
  format: 2,
  id,
  name: 'Yard',
  size: { columns: 8, rows: 3 },
  empty: 'void',
  sun: 15,
  fog: 0,
  camera: 50,
  blocks: [{ top: 0, rows: ['cccccccc', 'cccccccc', 'cccccccc'] }],
  objects: [
    { kind: 'boulder', x: 1, y: 2, z: 0, facing: 'north' },
    { kind: 'goblin', x: 6, y: 2, z: 0, facing: 'north' },
  ],
};

const { openEditor, close } = await editorSite();
after(close);

const goblinButton = 'app-level-view [data-spot^="6,2,0"]';

/**
 * A point on the goblin's cell (low in its button's box, nearer its foot
 * than its head, so the drag plane at its height meets the same cell), and
 * the width of one column on the screen along its row, from the boulder's
 * button five columns west on the same row.
 */
async function goblinCell(page) {
  const box = await page.locator(goblinButton).boundingBox();
  const boulder = await page.locator('app-level-view [data-spot^="1,2,0"]').boundingBox();
  const cell = (box.x + box.width / 2 - (boulder.x + boulder.width / 2)) / 5;
  return { x: box.x + box.width / 2, y: box.y + box.height * 0.7, cell };
}

const goblins = (content) => content.objects.filter((o) => o.kind === 'goblin').map((o) => [o.x, o.y, o.z]);

it('puts nothing down on the source after D with the pointer off the view; D and a click two cells west add a copy', async (t) => {
  const e = await openEditor(yard);
  t.after(() => e.close());
  const { page } = e;
  const at = await goblinCell(page);
  await page.mouse.click(at.x, at.y);
  await pressed(page, goblinButton);

  // Off the view the copy starts at the goblin's own place; clicked there, it adds nothing.
  const view = await page.locator('app-level-view').boundingBox();
  await page.mouse.move(view.x + view.width / 2, Math.max(1, view.y - 4));
  await page.keyboard.press('d');
  await page.mouse.click(at.x, at.y);

  // The pointer is over the view now: the next copy starts under it and follows it.
  await page.keyboard.press('d');
  await page.mouse.move(at.x - at.cell, at.y, { steps: 4 });
  await page.mouse.move(at.x - 2 * at.cell, at.y, { steps: 4 });
  await page.mouse.down();
  await page.mouse.up();
  const content = await storedUntil(page, (c) => goblins(c).length > 1, 'a copy of the goblin');
  assert.deepEqual(goblins(content), [[4, 2, 0], [6, 2, 0]], 'one copy, two cells west; none on the source');
  assert.equal(content.objects.length, 3);
  await pressed(page, 'app-level-view [data-spot^="4,2,0"]');
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '').includes('column 5, row 3'));
  assert.match(await announced(page), /^Goblin, facing north, column 5, row 3, height 0$/);
  assert.deepEqual(e.problems, []);
});

it('swallows a right press while carrying a copy, and drops the copy with Escape', async (t) => {
  const e = await openEditor(yard);
  t.after(() => e.close());
  const { page } = e;
  const at = await goblinCell(page);
  await page.mouse.click(at.x, at.y);
  await pressed(page, goblinButton);
  await page.keyboard.press('d');
  const west = { x: at.x - 2 * at.cell, y: at.y };
  await page.mouse.move(west.x, west.y, { steps: 6 });
  // A right press neither puts the copy down nor pans nor opens the menu: the copy goes on.
  await page.mouse.down({ button: 'right' });
  await page.mouse.up({ button: 'right' });
  await page.mouse.move(west.x - at.cell, west.y, { steps: 4 });
  await page.mouse.down();
  await page.mouse.up();
  const content = await storedUntil(page, (c) => goblins(c).length > 1, 'a copy of the goblin');
  assert.deepEqual(goblins(content), [[3, 2, 0], [6, 2, 0]]);
  assert.equal(await page.locator('.mat-mdc-menu-panel').count(), 0, 'no item menu opened');

  // The copy is selected: D carries another, Escape drops it, a second Escape clears the selection.
  await pressed(page, 'app-level-view [data-spot^="3,2,0"]');
  await page.keyboard.press('d');
  await page.mouse.move(west.x, west.y, { steps: 4 });
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelector('app-level-view [data-spot^="3,2,0"]')?.getAttribute('aria-pressed') === 'false');
  // A click now is a plain press: it selects the copy under it rather than putting one down.
  await page.mouse.click(at.x - 3 * at.cell, at.y);
  await pressed(page, 'app-level-view [data-spot^="3,2,0"]');
  assert.equal((await storedUntil(page, () => true, '')).objects.length, 3, 'the dropped copy added nothing');
  assert.deepEqual(e.problems, []);
});

it("carries a copy from the item menu's Duplicate and puts it down with a click", async (t) => {
  const e = await openEditor(yard);
  t.after(() => e.close());
  const { page } = e;
  const at = await goblinCell(page);
  await page.mouse.click(at.x, at.y, { button: 'right' });
  await page.getByRole('menuitem', { name: 'Duplicate' }).click();
  await page.locator('.mat-mdc-menu-panel').waitFor({ state: 'detached' });
  await page.mouse.move(at.x - at.cell, at.y, { steps: 6 });
  await page.mouse.move(at.x - 2 * at.cell, at.y, { steps: 4 });
  await page.mouse.down();
  await page.mouse.up();
  const content = await storedUntil(page, (c) => goblins(c).length > 1, 'a copy of the goblin');
  assert.deepEqual(goblins(content), [[4, 2, 0], [6, 2, 0]]);
  await pressed(page, 'app-level-view [data-spot^="4,2,0"]');
  assert.deepEqual(e.problems, []);
});
