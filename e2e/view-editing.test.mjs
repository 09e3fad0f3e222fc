// Editing in the 3D view on the built editor page in headless Chromium
// (WebGL2 through SwiftShader), 960 × 600, driven by Playwright's mouse and
// keyboard, whose events are trusted and capture the pointer as a user's
// would. Targets come from the boxes of the view's accessible buttons; the
// level is seeded in and read back from "vqz.levels".
import { after, it } from 'node:test';
import assert from 'node:assert/strict';

import { announced, editorSite, id, onTop, pick, pressed, sectionBox, slabAt, stored, storedUntil } from './view-editor-page.mjs';

/** A void level of 8 × 3: a floor, and on row 1 blocks at top 3 of two alternating looks, so each is its own section. */
const yard = {
  format: 2,
  id,
  name: 'Yard',
  size: { columns: 8, rows: 3 },
  empty: 'void',
  sun: 15,
  fog: 0,
  camera: 50,
  blocks: [
    { top: 0, rows: ['cccccccc', 'cccccccc', 'cccccccc'] },
    { top: 1, rows: ['        ', 'cmcmcmcm', '        '] },
    { top: 2, rows: ['        ', 'cmcmcmcm', '        '] },
    { top: 3, rows: ['        ', 'cmcmcmcm', '        '] },
  ],
  objects: [
    { kind: 'boulder', x: 1, y: 2, z: 0, facing: 'north' },
    { kind: 'goblin', x: 6, y: 2, z: 0, facing: 'north' },
  ],
};

// Top-level tests, each with the whole test timeout to itself.
const { openEditor, close } = await editorSite();
after(close);

it('paints a 4 × 1 row at top 4 and says so; a release over an object paints nothing', async (t) => {
  const e = await openEditor(yard);
  t.after(() => e.close());
  const { page } = e;
  await pick(page, 'Cobblestone');
  const from = onTop(await sectionBox(page, 1, 1, 3));
  const to = onTop(await sectionBox(page, 4, 1, 3));
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move((from.x + to.x) / 2, from.y, { steps: 4 });
  await page.mouse.move(to.x, to.y, { steps: 4 });
  await page.mouse.up();
  const content = await storedUntil(page, (c) => slabAt(c, 4) !== null, 'a slab at top 4');
  assert.deepEqual(slabAt(content, 4), ['        ', ' cccc   ', '        ']);
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '').includes('filled'));
  assert.match(await announced(page), /^4 cells filled with Cobblestone floor, blocks with top 4$/);

  // The goblin stands on the floor at (6, 2): painting onto its cell at top 1 collides.
  const goblin = await page.locator('app-level-view [data-spot^="6,2,0"]').boundingBox();
  const floor = onTop(await sectionBox(page, 7, 2, 0));
  await page.mouse.move(floor.x, floor.y);
  await page.mouse.down();
  await page.mouse.move(goblin.x + goblin.width / 2, goblin.y + goblin.height - 2, { steps: 6 });
  await page.mouse.up();
  await page.waitForTimeout(600);
  assert.equal(slabAt(await stored(page), 1)[2], '        ', 'nothing painted under the goblin');
  assert.deepEqual(e.problems, []);
});

it('places a hero, replaces it only with Shift, and puts a skipping stone onto a boulder; no lily pad on a void level', async (t) => {
  const e = await openEditor(yard);
  t.after(() => e.close());
  const { page } = e;
  await pick(page, 'Warrior', 'Heroes');
  const cell = onTop(await sectionBox(page, 2, 1, 3));
  await page.mouse.click(cell.x, cell.y);
  let content = await storedUntil(page, (c) => c.objects.some((o) => o.kind === 'warrior'), 'a warrior');
  const warrior = content.objects.find((o) => o.kind === 'warrior');
  assert.deepEqual([warrior.x, warrior.y, warrior.z], [2, 1, 3]);
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '').startsWith('Warrior'));

  // Another hero on the same spot is refused, with Shift it replaces the warrior.
  await pick(page, 'Thief');
  await page.mouse.click(cell.x, cell.y);
  await page.waitForTimeout(600);
  assert.equal((await stored(page)).objects.some((o) => o.kind === 'pull'), false, 'refused without Shift');
  await page.keyboard.down('Shift');
  await page.mouse.click(cell.x, cell.y);
  await page.keyboard.up('Shift');
  content = await storedUntil(page, (c) => c.objects.some((o) => o.kind === 'pull'), 'the thief');
  assert.equal(content.objects.some((o) => o.kind === 'warrior'), false);

  await pick(page, 'Skipping stone', 'Game objects');
  const boulder = await page.locator('app-level-view [data-spot^="1,2,0"]').boundingBox();
  await page.mouse.click(boulder.x + boulder.width / 2, boulder.y + boulder.height / 2);
  content = await storedUntil(page, (c) => c.objects.some((o) => o.kind === 'skip-stone'), 'a skipping stone');
  const stone = content.objects.find((o) => o.kind === 'skip-stone');
  assert.deepEqual([stone.x, stone.y, stone.z], [1, 2, 1]);

  // A lily pad needs water: on a void level the palette refuses it, and the stone stays in hand.
  const lily = page.getByRole('button', { name: 'Lily pad', exact: true });
  assert.equal(await lily.getAttribute('aria-disabled'), 'true');
  await lily.focus();
  await page.keyboard.press('Enter');
  await page.getByRole('button', { name: 'Skipping stone', exact: true, pressed: true }).waitFor();
  assert.equal(await lily.getAttribute('aria-pressed'), 'false');
  assert.deepEqual(e.problems, []);
});

it('selects a block with a right click and opens its menu; with a tile picked the right click only clears the pick', async (t) => {
  const e = await openEditor(yard);
  t.after(() => e.close());
  const { page } = e;
  const block = onTop(await sectionBox(page, 3, 1, 3));
  await page.mouse.click(block.x, block.y, { button: 'right' });
  await page.locator('.mat-mdc-menu-panel').waitFor();
  const pressed = await page.locator('app-level-view [data-key][aria-pressed="true"]').evaluateAll((bs) => bs.map((b) => b.getAttribute('data-cells')));
  assert.deepEqual(pressed, ['3,1']);
  await page.keyboard.press('Escape');
  await page.locator('.mat-mdc-menu-panel').waitFor({ state: 'detached' });

  await pick(page, 'Cobblestone');
  await page.mouse.click(block.x, block.y, { button: 'right' });
  await page.waitForFunction(() => [...document.querySelectorAll('button[aria-pressed]')].every((b) => !b.textContent.includes('Cobblestone') || b.getAttribute('aria-pressed') === 'false'));
  assert.equal(await page.locator('.mat-mdc-menu-panel').count(), 0);
  assert.deepEqual(e.problems, []);
});

it("removes a right-clicked block's section through the item menu, and opens the menu from the context-menu key on a button", async (t) => {
  const e = await openEditor(yard);
  t.after(() => e.close());
  const { page } = e;
  const block = onTop(await sectionBox(page, 3, 1, 3));
  await page.mouse.click(block.x, block.y, { button: 'right' });
  await page.getByRole('menuitem', { name: 'Remove' }).click();
  const content = await storedUntil(page, (c) => slabAt(c, 3)?.[1][3] === ' ', 'the section at 3,1 gone');
  assert.equal(slabAt(content, 3)[1], 'cmc cmcm');
  assert.deepEqual(slabAt(content, 0), yard.blocks[0].rows);
  await page.locator('.mat-mdc-menu-panel').waitFor({ state: 'detached' });

  const goblin = page.locator('app-level-view [data-spot^="6,2,0"]');
  await goblin.focus();
  await page.keyboard.press('ContextMenu');
  await page.locator('.mat-mdc-menu-panel').waitFor();
  await pressed(page, 'app-level-view [data-spot^="6,2,0"]');
  assert.deepEqual(e.problems, []);
});

it('turns and removes a clicked object from the keyboard, and moves the focus to the previous button after Delete on the last', async (t) => {
  const e = await openEditor(yard);
  t.after(() => e.close());
  const { page } = e;
  const goblin = await page.locator('app-level-view [data-spot^="6,2,0"]').boundingBox();
  await page.mouse.click(goblin.x + goblin.width / 2, goblin.y + goblin.height / 2);
  await pressed(page, 'app-level-view [data-spot^="6,2,0"]');
  await page.keyboard.press('r');
  let content = await storedUntil(page, (c) => c.objects.find((o) => o.kind === 'goblin')?.facing === 'east', 'the goblin facing east');
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '').includes('facing east'));

  // The buttons follow the level's order: the goblin's is the last one.
  const last = page.locator('app-level-view [data-spot]').last();
  assert.match(await last.getAttribute('data-spot'), /^6,2,0,/);
  await last.focus();
  await page.keyboard.press('Delete');
  content = await storedUntil(page, (c) => !c.objects.some((o) => o.kind === 'goblin'), 'the goblin gone');
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '') === 'Goblin removed');
  await page.waitForFunction(() => document.activeElement?.getAttribute('data-spot')?.startsWith('1,2,0'));
  assert.deepEqual(e.problems, []);
});

it('starts a cells selection with Shift and an arrow on a section, copies, cuts and pastes it', async (t) => {
  const e = await openEditor(yard);
  t.after(() => e.close());
  const { page } = e;
  const block = onTop(await sectionBox(page, 2, 1, 3));
  await page.mouse.click(block.x, block.y);
  await page.locator('app-level-view').evaluate((v) => v.focus());
  await page.keyboard.press('Shift+ArrowRight');
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '').includes('cells selected'));
  assert.equal(await announced(page), '2 × 1 cells selected from column 3, row 2, height 3');
  await page.keyboard.press('Control+c');
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '').includes('copied'));
  assert.equal(await announced(page), '2 cells copied from height 3');
  await page.keyboard.press('Control+x');
  const content = await storedUntil(page, (c) => slabAt(c, 3)[1] === 'cm  cmcm', 'the cut cells');
  assert.equal(slabAt(content, 2)[1], 'cmcmcmcm', 'the cut takes the height and up');
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '').includes('cut'));
  await page.keyboard.press('Control+v');
  await storedUntil(page, (c) => slabAt(c, 3)[1] === 'cmcmcmcm', 'the pasted cells');
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '').includes('pasted'));
  assert.deepEqual(e.problems, []);
});

it('steps back with Escape: the selection, then the pick', async (t) => {
  const e = await openEditor(yard);
  t.after(() => e.close());
  const { page } = e;
  await pick(page, 'Cobblestone');
  const cobble = page.getByRole('button', { name: 'Cobblestone', exact: true });
  const goblin = page.locator('app-level-view [data-spot^="6,2,0"]');
  await goblin.focus();
  await pressed(page, 'app-level-view [data-spot^="6,2,0"]');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelector('app-level-view [data-spot^="6,2,0"]').getAttribute('aria-pressed') === 'false');
  assert.equal(await cobble.getAttribute('aria-pressed'), 'true', 'the pick stays at the first Escape');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => [...document.querySelectorAll('button.pick')].every((b) => b.getAttribute('aria-pressed') === 'false'));
  assert.deepEqual(e.problems, []);
});

it('carries an object one cell west, and a click on it without moving only selects it', async (t) => {
  const e = await openEditor(yard);
  t.after(() => e.close());
  const { page } = e;
  const goblin = await page.locator('app-level-view [data-spot^="6,2,0"]').boundingBox();
  const at = { x: goblin.x + goblin.width / 2, y: goblin.y + goblin.height / 2 };
  // Three pixels are still a click.
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await page.mouse.move(at.x + 3, at.y);
  await page.mouse.up();
  await pressed(page, 'app-level-view [data-spot^="6,2,0"]');
  await page.waitForTimeout(300);
  assert.equal((await stored(page)).objects.find((o) => o.kind === 'goblin').x, 6);

  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await page.mouse.move(at.x - goblin.width / 2, at.y, { steps: 4 });
  await page.mouse.move(at.x - goblin.width, at.y, { steps: 4 });
  await page.mouse.up();
  const content = await storedUntil(page, (c) => c.objects.find((o) => o.kind === 'goblin').x === 5, 'the goblin moved');
  assert.deepEqual(content.objects.map((o) => [o.kind, o.x, o.y, o.z]), [['boulder', 1, 2, 0], ['goblin', 5, 2, 0]]);
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '').includes('column 6, row 3'));
  await pressed(page, 'app-level-view [data-spot^="5,2,0"]');
  assert.deepEqual(e.problems, []);
});
