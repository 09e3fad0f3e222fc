// Copies in the 3D view on the built editor page in headless Chromium: D and
// the item menu's Duplicate start carrying a copy that follows the mouse with
// no button held; a left press puts it down, any other press is swallowed.
// Copies of an object, a section and a group are put down.
// The level is read back from "vqz.levels".
import { after, it } from 'node:test';
import assert from 'node:assert/strict';

import { announced, editorSite, id, onTop, pressed, sectionBox, slabAt, storedUntil } from './view-editor-page.mjs';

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

/**
 * A void level of 6 × 4: a marble block at (1, 1) top 1 to copy between
 * goblins at (1, 0) and (1, 2), so that the three have their middle on the
 * block; a cobblestone at (3, 3) top 1 marks column 3.
 */
const blocks = {
  ...yard,
  name: 'Blocks',
  size: { columns: 6, rows: 4 },
  blocks: [
    { top: 0, rows: ['cccccc', 'cccccc', 'cccccc', 'cccccc'] },
    { top: 1, rows: ['      ', ' m    ', '      ', '   c  '] },
  ],
  objects: [
    { kind: 'goblin', x: 1, y: 0, z: 0, facing: 'north' },
    { kind: 'goblin', x: 1, y: 2, z: 0, facing: 'north' },
  ],
};

const middle = (box) => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });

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

/**
 * With the pointer on the marble block's top, D starts a copy under it; the
 * pointer carried to column 3 of the same row and a left press put it down
 * there, the source staying where it is.
 */
async function copyBlockEast(page) {
  const from = onTop(await sectionBox(page, 1, 1, 1));
  const marker = middle(await sectionBox(page, 3, 3, 1));
  await page.mouse.move(from.x, from.y, { steps: 2 });
  await page.keyboard.press('d');
  await page.mouse.move((from.x + marker.x) / 2, from.y, { steps: 4 });
  await page.mouse.move(marker.x, from.y, { steps: 4 });
  await page.mouse.down();
  await page.mouse.up();
}

it('puts a section copy down two columns east: the source stays, the copy is selected', async (t) => {
  const e = await openEditor(blocks);
  t.after(() => e.close());
  const { page } = e;
  const block = onTop(await sectionBox(page, 1, 1, 1));
  await page.mouse.click(block.x, block.y);
  await pressed(page, 'app-level-view [data-cells="1,1"]');
  await copyBlockEast(page);
  const content = await storedUntil(page, (c) => slabAt(c, 1)?.[1] === ' m m  ', 'the copied block at column 3');
  assert.deepEqual(slabAt(content, 1), ['      ', ' m m  ', '      ', '   c  ']);
  assert.equal(content.objects.length, 2);
  await pressed(page, 'app-level-view [data-cells="3,1"]');
  assert.deepEqual(e.problems, []);
});

it('puts a group copy of a block and two goblins down two columns east, announcing it', async (t) => {
  const e = await openEditor(blocks);
  t.after(() => e.close());
  const { page } = e;
  const block = onTop(await sectionBox(page, 1, 1, 1));
  const goblin = (spot) => page.locator(`app-level-view [data-spot^="${spot}"]`).boundingBox();
  // High in its box: the block in front of it hides its feet.
  const behind = await goblin('1,0,0');
  const north = { x: behind.x + behind.width / 2, y: behind.y + behind.height * 0.25 };
  const south = middle(await goblin('1,2,0'));
  await page.keyboard.down('Shift');
  await page.mouse.click(block.x, block.y);
  await page.mouse.click(north.x, north.y);
  await page.mouse.click(south.x, south.y);
  await page.keyboard.up('Shift');
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '') === '3 items selected');
  await copyBlockEast(page);
  const content = await storedUntil(page, (c) => c.objects.length > 2, 'copies of the goblins');
  assert.deepEqual(slabAt(content, 1), ['      ', ' m m  ', '      ', '   c  ']);
  const placed = content.objects.map((o) => [o.kind, o.x, o.y, o.z]).sort((a, b) => a[1] - b[1] || a[2] - b[2]);
  assert.deepEqual(placed, [['goblin', 1, 0, 0], ['goblin', 1, 2, 0], ['goblin', 3, 0, 0], ['goblin', 3, 2, 0]]);
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '') === '3 items duplicated');
  // The copies are the selection now.
  await pressed(page, 'app-level-view [data-spot^="3,0,0"]');
  await pressed(page, 'app-level-view [data-spot^="3,2,0"]');
  await pressed(page, 'app-level-view [data-cells="3,1"]');
  assert.deepEqual(e.problems, []);
});
