// Carrying in the 3D view on the built editor page in headless Chromium
// (WebGL2 through SwiftShader), 960 × 600, under reduced motion so that a
// carried thing is drawn at its target at once: a hero across a wall it
// can't stand on, a section shown moved while it is dragged, a group and a
// region of cells, and Escape stepping back. The level is read back from
// "vqz.levels"; targets come from the boxes of the view's buttons.
import { after, it } from 'node:test';
import assert from 'node:assert/strict';

import { announced, editorSite, id, onTop, pick, pressed, sectionBox, slabAt, stored, storedUntil } from './view-editor-page.mjs';

const base = { format: 2, id, empty: 'void', sun: 15, fog: 0, camera: 50 };

/**
 * A void level of 8 × 3 with a column 36 tall across row 1 at column 4, too
 * tall to stand on, a warrior west of it and goblins in row 0 marking
 * columns 3 and 5.
 */
const wall = {
  ...base,
  name: 'Wall',
  size: { columns: 8, rows: 3 },
  blocks: [
    { top: 0, rows: ['cccccccc', 'cccccccc', 'cccccccc'] },
    ...Array.from({ length: 36 }, (_, i) => ({ top: i + 1, rows: ['        ', '    m   ', '        '] })),
  ],
  objects: [
    { kind: 'goblin', x: 3, y: 0, z: 0, facing: 'north' },
    { kind: 'goblin', x: 5, y: 0, z: 0, facing: 'north' },
    { kind: 'warrior', x: 2, y: 1, z: 0, facing: 'north' },
  ],
};

/** A void level of 6 × 3: a marble block at (1, 1) top 1 to carry, a cobblestone at (3, 0) top 1 marking column 3, a goblin at (1, 2). */
const yard = {
  ...base,
  name: 'Yard',
  size: { columns: 6, rows: 3 },
  blocks: [
    { top: 0, rows: ['cccccc', 'cccccc', 'cccccc'] },
    { top: 1, rows: ['   c  ', ' m    ', '      '] },
  ],
  objects: [{ kind: 'goblin', x: 1, y: 2, z: 0, facing: 'north' }],
};

const middle = (box) => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });
const objectBox = (page, spot) => page.locator(`app-level-view [data-spot^="${spot}"]`).boundingBox();
const cursor = (page) => page.locator('app-level-view canvas').evaluate((c) => getComputedStyle(c).cursor);

/** Drags from one point to another in small steps, leaving the button down. */
async function dragTo(page, from, to, steps = 8) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + (to.x - from.x) / 2, from.y + (to.y - from.y) / 2, { steps });
  await page.mouse.move(to.x, to.y, { steps });
}

/** The page as it stands, once two screenshots in a row agree (a frame still to land, however slow the machine). */
async function picture(page) {
  let last = null;
  for (const deadline = Date.now() + 20_000; Date.now() < deadline; ) {
    await page.waitForTimeout(150);
    const png = await page.screenshot();
    if (last !== null && png.equals(last)) return png;
    last = png;
  }
  return last;
}

/** The colours of a screenshot at some page points. */
function colours(page, png, points) {
  return page.evaluate(
    async ([data, at]) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return at.map((p) => [...context.getImageData(Math.round(p.x), Math.round(p.y), 1, 1).data.slice(0, 3)]);
    },
    [png.toString('base64'), points],
  );
}

const distance = (a, b) => Math.max(...a.map((v, i) => Math.abs(v - b[i])));

// Top-level tests, each with the whole test timeout to itself.
const { openEditor, close } = await editorSite();
after(close);

it('carries a hero across a wall it cannot stand on: not allowed over the wall, it lands on its last standable cell', async (t) => {
  const e = await openEditor(wall);
  t.after(() => e.close());
  const { page } = e;
  const hero = middle(await objectBox(page, '2,1,0'));
  const three = middle(await objectBox(page, '3,0,0'));
  const five = middle(await objectBox(page, '5,0,0'));
  // Through column 3 onto the wall's column, half way between the markers.
  await dragTo(page, hero, { x: three.x, y: hero.y });
  await page.mouse.move((three.x + five.x) / 2, hero.y, { steps: 4 });
  await page.waitForFunction(() => getComputedStyle(document.querySelector('app-level-view canvas')).cursor === 'not-allowed');
  await page.mouse.up();
  const content = await storedUntil(page, (c) => c.objects.some((o) => o.kind === 'warrior' && o.x !== 2), 'the warrior moved');
  assert.deepEqual(
    content.objects.filter((o) => o.kind === 'warrior').map((o) => [o.x, o.y, o.z]),
    [[3, 1, 0]],
  );
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '').includes('column 4, row 2'));
  assert.notEqual(await cursor(page), 'not-allowed');
  assert.deepEqual(e.problems, []);
});

it('shows a dragged section at its target while the button is held; Escape drops it, then clears the selection, then the pick', async (t) => {
  const e = await openEditor(yard);
  t.after(() => e.close());
  const { page } = e;
  const block = await sectionBox(page, 1, 1, 1);
  const from = onTop(block);
  const marker = middle(await sectionBox(page, 3, 0, 1));
  const to = { x: marker.x, y: from.y };
  const source = middle(block);

  await page.mouse.move(950, 590);
  const before = await picture(page);
  await dragTo(page, from, to);
  const during = await picture(page);

  // Escape drops the carry without an edit: the picture is as it was.
  await page.keyboard.press('Escape');
  await page.mouse.up();
  await page.mouse.move(950, 590);
  const back = await picture(page);
  await page.waitForTimeout(300);
  assert.equal(slabAt(await stored(page), 1)[1], ' m    ');

  // Escape then clears the selection, and once something is picked, the pick.
  await pressed(page, 'app-level-view [data-cells="1,1"]');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelector('app-level-view [data-cells="1,1"]').getAttribute('aria-pressed') === 'false');
  await pick(page, 'Cobblestone');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => [...document.querySelectorAll('button.pick')].every((b) => b.getAttribute('aria-pressed') === 'false'));

  // The same drag let go: where the section's button then is, the block was shown while dragged.
  await dragTo(page, from, to);
  await page.mouse.up();
  await storedUntil(page, (c) => slabAt(c, 1)[1] === '   m  ', 'the block moved two columns east');
  await page.waitForFunction(() => document.querySelector('app-level-view [data-cells="3,1"]') !== null);
  const target = middle(await sectionBox(page, 3, 1, 1));
  await page.mouse.move(950, 590);
  const [moved] = await colours(page, await picture(page), [target]);
  const [was, shown, again] = await Promise.all([before, during, back].map((png) => colours(page, png, [source, target])));
  assert.ok(distance(shown[1], moved) <= 6, `the target shows the block while dragged: ${shown[1]} against ${moved}`);
  assert.ok(distance(shown[1], was[1]) > 20, `the target changed: ${shown[1]} against ${was[1]}`);
  assert.ok(distance(shown[0], was[0]) > 20, `the block left its place: ${shown[0]} against ${was[0]}`);
  assert.ok(distance(again[0], was[0]) <= 2 && distance(again[1], was[1]) <= 2, `back in place after Escape: ${again} against ${was}`);
  assert.deepEqual(e.problems, []);
});

it('carries a group of a block and a goblin by one of its members', async (t) => {
  const e = await openEditor(yard);
  t.after(() => e.close());
  const { page } = e;
  const block = onTop(await sectionBox(page, 1, 1, 1));
  const goblin = middle(await objectBox(page, '1,2,0'));
  await page.keyboard.down('Shift');
  await page.mouse.click(block.x, block.y);
  await page.mouse.click(goblin.x, goblin.y);
  await page.keyboard.up('Shift');
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '') === '2 items selected');
  const marker = middle(await sectionBox(page, 3, 0, 1));
  await dragTo(page, block, { x: marker.x, y: block.y });
  await page.mouse.up();
  const content = await storedUntil(page, (c) => slabAt(c, 1)[1] === '   m  ', 'the block moved with the group');
  assert.deepEqual(content.objects.map((o) => [o.kind, o.x, o.y, o.z]), [['goblin', 3, 2, 0]]);
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '') === '2 items moved');
  await pressed(page, 'app-level-view [data-spot^="3,2,0"]');
  await pressed(page, 'app-level-view [data-cells="3,1"]');
  assert.deepEqual(e.problems, []);
});

it('carries a region of cells started with Shift and an arrow', async (t) => {
  const e = await openEditor(yard);
  t.after(() => e.close());
  const { page } = e;
  const block = onTop(await sectionBox(page, 1, 1, 1));
  await page.mouse.click(block.x, block.y);
  await page.locator('app-level-view').evaluate((v) => v.focus());
  await page.keyboard.press('Shift+ArrowRight');
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '').includes('cells selected'));
  const marker = middle(await sectionBox(page, 3, 0, 1));
  await dragTo(page, block, { x: marker.x, y: block.y });
  await page.mouse.up();
  const content = await storedUntil(page, (c) => slabAt(c, 1)[1] === '   m  ', 'the region moved');
  assert.deepEqual(slabAt(content, 0), yard.blocks[0].rows, 'the floor below the height stays');
  await page.waitForFunction(() => (document.querySelector('.cdk-live-announcer-element')?.textContent ?? '').includes('moved'));
  assert.equal(await announced(page), '2 cells moved to column 4, row 2');
  assert.deepEqual(e.problems, []);
});
