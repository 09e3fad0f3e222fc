// The move and scale handles of the 3D view on the built editor page in
// headless Chromium, driven by Playwright's mouse (trusted events with real
// capture). Targets come from the boxes of the SVG knobs; the level is read
// back from "vqz.levels".
import { after, it } from 'node:test';
import assert from 'node:assert/strict';

import { announced, editorSite, id, idle, slabAt, storedUntil } from './view-editor-page.mjs';

const level = (name, size, blocks) => ({ format: 2, id, name, size, empty: 'void', sun: 15, fog: 0, camera: 50, blocks, objects: [] });

/** A 5 × 5 floor and one marble block high above its middle, at top 30. */
const tower = level('Tower', { columns: 5, rows: 5 }, [
  { top: 0, rows: ['ccccc', 'ccccc', 'ccccc', 'ccccc', 'ccccc'] },
  { top: 30, rows: ['     ', '     ', '  m  ', '     ', '     '] },
]);

/** A 7 × 3 floor with a marble section of five columns on row 1 at top 1. */
const bench = level('Bench', { columns: 7, rows: 3 }, [
  { top: 0, rows: ['ccccccc', 'ccccccc', 'ccccccc'] },
  { top: 1, rows: ['       ', ' mmmmm ', '       '] },
]);

const { openEditor, close } = await editorSite();
after(close);

/** Presses a toolbar button from the keyboard: a hovered one's tooltip would cover the knobs. */
async function press(page, name) {
  await page.getByRole('button', { name, exact: true }).focus();
  await page.keyboard.press('Enter');
}

/** Selects the section whose button holds the cell, by focusing that button. */
async function selectSection(page, x, y, top) {
  const buttons = page.locator(`app-level-view [data-top="${top}"]`);
  const index = (await buttons.evaluateAll((bs) => bs.map((b) => b.getAttribute('data-cells').split(' ')))).findIndex((cells) => cells.includes(`${x},${y}`));
  assert.ok(index >= 0, `a section button holds ${x},${y} at top ${top}`);
  const button = buttons.nth(index);
  await button.focus();
  await page.waitForFunction((b) => b.getAttribute('aria-pressed') === 'true', await button.elementHandle());
}

/**
 * The middle of a knob (`[data-axis="z"]`, `[data-side="west"]`), once it is
 * drawn and the camera steps asked before have been drawn too: a knob placed
 * for the camera before a zoom's frame stands where the press would miss it.
 */
async function knob(page, which) {
  const circle = page.locator(`app-level-view svg.handles ${which} circle.knob`);
  await circle.waitFor();
  await idle(page);
  const box = await circle.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

const opacity = (page, axis) => page.locator(`app-level-view svg.handles [data-axis="${axis}"]`).getAttribute('opacity');

it('raises a section by its z knob no higher than top 36, the other axes dimmed while it is dragged', async (t) => {
  const e = await openEditor(tower);
  t.after(() => e.close());
  const { page } = e;
  await press(page, 'Move controls');
  // Zoomed out, the high block's knobs clear the toolbar.
  for (let i = 0; i < 3; i++) await press(page, 'Zoom out');
  await selectSection(page, 2, 2, 30);
  const z = await knob(page, '[data-axis="z"]');
  await page.mouse.move(z.x, z.y);
  await page.mouse.down();
  // Far past where top 36 would be: up to the top of the page, the pointer captured.
  await page.mouse.move(z.x, (z.y + 5) / 2, { steps: 8 });
  await page.mouse.move(z.x, 5, { steps: 8 });
  assert.deepEqual([await opacity(page, 'x'), await opacity(page, 'y'), await opacity(page, 'z')], ['0.25', '0.25', '1']);
  await page.mouse.up();
  const content = await storedUntil(page, (c) => slabAt(c, 36) !== null, 'a slab at top 36');
  assert.deepEqual(slabAt(content, 36), tower.blocks[1].rows);
  assert.equal(slabAt(content, 30), null, 'nothing left at top 30');
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '').includes('top 36'));
  assert.equal(await announced(page), 'Marble floor, column 3, row 3, top 36');
  await page.waitForFunction(() => document.querySelector('app-level-view svg.handles [data-axis="x"]')?.getAttribute('opacity') === '1');
  assert.deepEqual(e.problems, []);
});

it('shrinks a five-column section by its west knob to one column, and the selection keeps what is left', async (t) => {
  const e = await openEditor(bench);
  t.after(() => e.close());
  const { page } = e;
  await selectSection(page, 1, 1, 1);
  const west = await knob(page, '[data-side="west"]');
  const east = await knob(page, '[data-side="east"]');
  await page.mouse.move(west.x, west.y);
  await page.mouse.down();
  // Well past the east end: the shrink keeps one column.
  await page.mouse.move((west.x + east.x) / 2, west.y, { steps: 6 });
  await page.mouse.move(east.x + 3 * (east.x - west.x), west.y, { steps: 6 });
  await page.mouse.up();
  const content = await storedUntil(page, (c) => slabAt(c, 1)?.[1] !== bench.blocks[1].rows[1], 'the section shrunk');
  assert.deepEqual(slabAt(content, 1), ['       ', '     m ', '       ']);
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '').includes('stretched'));
  assert.equal(await announced(page), 'Marble floor, column 2, row 2, top 1 stretched: 1 × 1 cells from column 6, row 2');
  await page.waitForFunction(() => document.querySelector('app-level-view [data-top="1"][aria-pressed="true"]')?.getAttribute('data-cells') === '5,1');
  assert.deepEqual(e.problems, []);
});
