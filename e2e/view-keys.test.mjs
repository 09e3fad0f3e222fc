// The 3D view's keys and outlines on the built editor page in headless
// Chromium: arrow steps after an orbit, a colour for a group of mixed
// colours, and the gold outline of the selection and the tile ghost as
// the canvas shows them.
import { after, it } from 'node:test';
import assert from 'node:assert/strict';

import { announced, editorSite, id, onTop, pick, pressed, sectionBox, stored, storedUntil } from './view-editor-page.mjs';

/** Waits until the live announcer's text satisfies `test` (a string is matched whole). */
async function announcedUntil(page, test) {
  const wanted = typeof test === 'string' ? (text) => text === test : test;
  const deadline = Date.now() + 10_000;
  for (;;) {
    const text = await announced(page);
    if (wanted(text)) return text;
    if (Date.now() > deadline) assert.fail(`the announcer said ${JSON.stringify(text)}`);
    await page.waitForTimeout(50);
  }
}

/** A void level of 6 × 5 with a floor, a warrior, and boulders of three colours. */
const field = {
  format: 2,
  id,
  name: 'Field',
  size: { columns: 6, rows: 5 },
  empty: 'void',
  sun: 15,
  fog: 0,
  camera: 50,
  blocks: [{ top: 0, rows: ['cccccc', 'cccccc', 'cccccc', 'cccccc', 'cccccc'] }],
  objects: [
    { kind: 'boulder', x: 1, y: 1, z: 0, facing: 'north', color: 'orange' },
    { kind: 'boulder', x: 4, y: 1, z: 0, facing: 'north', color: 'blue' },
    { kind: 'boulder', x: 1, y: 3, z: 0, facing: 'north', color: 'green' },
    { kind: 'warrior', x: 3, y: 3, z: 0, facing: 'south' },
  ],
};

const spot = (x, y) => `app-level-view [data-spot^="${x},${y},0,"]`;

/** The middle of an object's button. */
async function middleOf(page, x, y) {
  const box = await page.locator(spot(x, y)).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

/** The canvas as the screen shows it (less the toolbar's strip, or only `clip`), once two shots agree. */
async function canvasShot(page, clip = null) {
  if (clip === null) {
    const box = await page.locator('app-level-view canvas').boundingBox();
    clip = { x: box.x, y: box.y + 70, width: box.width, height: box.height - 140 };
  }
  let last = null;
  for (const deadline = Date.now() + 20_000; Date.now() < deadline; ) {
    await page.waitForTimeout(150);
    const now = await page.screenshot({ clip });
    if (last !== null && now.equals(last)) return now;
    last = now;
  }
  return last;
}

/**
 * Counts the pixels of a shot near the selection's gold (#f2d16b, which the
 * outline draws unconverted), and those that differ from another shot.
 */
function pixels(page, shot, other = null) {
  return page.evaluate(
    async ([a, b]) => {
      const read = async (b64) => {
        const img = new Image();
        img.src = `data:image/png;base64,${b64}`;
        await img.decode();
        const c = document.createElement('canvas');
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        return g.getImageData(0, 0, c.width, c.height).data;
      };
      const p = await read(a);
      const q = b === null ? null : await read(b);
      let gold = 0;
      let changed = 0;
      for (let i = 0; i < p.length; i += 4) {
        if (Math.abs(p[i] - 0xf2) <= 10 && Math.abs(p[i + 1] - 0xd1) <= 10 && Math.abs(p[i + 2] - 0x6b) <= 10) gold++;
        if (q !== null && Math.abs(p[i] - q[i]) + Math.abs(p[i + 1] - q[i + 1]) + Math.abs(p[i + 2] - q[i + 2]) > 24) changed++;
      }
      return { gold, changed };
    },
    [shot.toString('base64'), other === null ? null : other.toString('base64')],
  );
}

/** Moves the mouse off the view, so nothing is hovered. */
const away = (page) => page.mouse.move(950, 590);

// Top-level tests, each with the whole test timeout to itself.
const { openEditor, close } = await editorSite();
after(close);

it('steps a hero by the camera: after a quarter orbit Up goes one column west and Right one row north', async (t) => {
  const e = await openEditor(field);
  t.after(() => e.close());
  const { page } = e;
  const hero = await middleOf(page, 3, 3);
  await page.mouse.click(hero.x, hero.y);
  await pressed(page, spot(3, 3));

  // A drag across the whole width orbits once round, to the left the other way: a quarter is +90°.
  const view = await page.locator('app-level-view').boundingBox();
  const y = view.y + view.height / 2;
  const from = view.x + view.width * 0.75;
  await page.mouse.move(from, y);
  await page.mouse.down({ button: 'middle' });
  await page.mouse.move(from - view.width / 4, y, { steps: 8 });
  await page.mouse.up({ button: 'middle' });
  // The buttons are placed again once the turned view has drawn.
  await page.waitForFunction(
    ([css, before]) => Math.abs(document.querySelector(css).getBoundingClientRect().x + document.querySelector(css).getBoundingClientRect().width / 2 - before) > 2,
    [spot(3, 3), hero.x],
  );

  await page.locator('app-level-view').evaluate((v) => v.focus());
  await page.keyboard.press('ArrowUp');
  let content = await storedUntil(page, (c) => c.objects.some((o) => o.kind === 'warrior' && o.x !== 3), 'the warrior moved');
  assert.deepEqual(
    content.objects.filter((o) => o.kind === 'warrior').map((o) => [o.x, o.y, o.z]),
    [[2, 3, 0]],
  );
  await announcedUntil(page, 'Warrior, facing south, column 3, row 4, height 0');

  await page.keyboard.press('ArrowRight');
  content = await storedUntil(page, (c) => c.objects.some((o) => o.kind === 'warrior' && o.y !== 3), 'the warrior moved again');
  assert.deepEqual(
    content.objects.filter((o) => o.kind === 'warrior').map((o) => [o.x, o.y, o.z]),
    [[2, 2, 0]],
  );
  await announcedUntil(page, 'Warrior, facing south, column 3, row 3, height 0');
  assert.deepEqual(e.problems, []);
});

it('gives a group of mixed colours the first colour of their list with C', async (t) => {
  const e = await openEditor(field);
  t.after(() => e.close());
  const { page } = e;
  const orange = await middleOf(page, 1, 1);
  const blue = await middleOf(page, 4, 1);
  await page.mouse.click(orange.x, orange.y);
  await pressed(page, spot(1, 1));
  await page.keyboard.down('Shift');
  await page.mouse.click(blue.x, blue.y);
  await page.keyboard.up('Shift');
  await announcedUntil(page, '2 items selected');
  await pressed(page, spot(4, 1));

  await page.keyboard.press('c');
  // Brown, the first of a boulder's colours, is stored as no colour at all.
  const content = await storedUntil(
    page,
    (c) => c.objects.filter((o) => o.kind === 'boulder' && o.y === 1).every((o) => o.color === undefined),
    'both boulders brown',
  );
  assert.equal(content.objects.find((o) => o.x === 1 && o.y === 3).color, 'green', 'the boulder outside the group keeps its colour');
  await announcedUntil(page, (text) => /^2 items now brown$/i.test(text));
  assert.deepEqual(e.problems, []);
});

it('outlines the selection in gold, a section too, and draws nothing of it once Escape clears it', async (t) => {
  const e = await openEditor(field);
  t.after(() => e.close());
  const { page } = e;
  await away(page);
  const plain = await pixels(page, await canvasShot(page));
  // The orange boulder has a few pixels of about the same colour.
  assert.ok(plain.gold < 60, `${plain.gold} gold pixels before anything is selected`);

  const hero = await middleOf(page, 3, 3);
  await page.mouse.click(hero.x, hero.y);
  await pressed(page, spot(3, 3));
  await away(page);
  const object = await pixels(page, await canvasShot(page));
  assert.ok(object.gold > plain.gold + 60, `only ${object.gold} gold pixels around the selected hero, ${plain.gold} before`);

  // The floor is one section: its ring runs round the level's edge.
  const floor = onTop(await sectionBox(page, 0, 4, 0));
  await page.mouse.click(floor.x, floor.y);
  await page.waitForFunction(() => document.querySelector('app-level-view [data-top="0"]')?.getAttribute('aria-pressed') === 'true');
  await away(page);
  const section = await pixels(page, await canvasShot(page));
  assert.ok(section.gold > plain.gold + 200, `only ${section.gold} gold pixels round the selected floor, ${plain.gold} before`);

  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelector('app-level-view [data-top="0"]')?.getAttribute('aria-pressed') === 'false');
  const cleared = await pixels(page, await canvasShot(page));
  assert.ok(cleared.gold <= plain.gold + 5, `${cleared.gold} gold pixels after Escape, ${plain.gold} before`);
  assert.deepEqual(e.problems, []);
});

it('draws the tile ghost of a picked tile at the cell under the pointer, and paints nothing by hovering', async (t) => {
  const e = await openEditor(field);
  t.after(() => e.close());
  const { page } = e;
  const cell = onTop(await sectionBox(page, 2, 1, 0));
  // Around the cell only: the hover panel and the mouse legend change too.
  const near = { x: cell.x - 50, y: cell.y - 60, width: 100, height: 100 };
  await pick(page, 'Cobblestone');
  await away(page);
  const before = await canvasShot(page, near);
  await page.mouse.move(cell.x, cell.y);
  const ghosted = await canvasShot(page, near);
  const { changed } = await pixels(page, ghosted, before);
  // A block's translucent body, not only the outline of a face.
  assert.ok(changed > 900, `only ${changed} pixels changed under the pointer`);
  assert.equal((await stored(page)).blocks.length, 1, 'hovering paints nothing');
  assert.deepEqual(e.problems, []);
});

it('logs no error for a middle-button orbit or a paste with nothing copied', async (t) => {
  const e = await openEditor(field);
  t.after(() => e.close());
  const { page } = e;
  const errors = [];
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  /** Console messages come in order: once this one has come, every error logged before it has too. */
  const logged = async (mark) => {
    const seen = page.waitForEvent('console', (m) => m.text() === mark);
    await page.evaluate((text) => console.info(text), mark);
    await seen;
  };
  const view = await page.locator('app-level-view').boundingBox();
  const y = view.y + view.height / 2;
  const from = view.x + view.width / 2;
  await page.locator('app-level-view').evaluate((v) => v.focus());
  await page.mouse.move(from, y);
  await page.mouse.down({ button: 'middle' });
  await page.mouse.move(from - view.width / 8, y, { steps: 4 });
  await page.mouse.up({ button: 'middle' });
  await page.keyboard.press('ControlOrMeta+V');
  // What a middle press sends on a desktop that pastes its primary selection.
  await page.locator('app-level-view canvas').evaluate((c) => c.dispatchEvent(new ClipboardEvent('paste', { bubbles: true, clipboardData: new DataTransfer() })));
  await logged('orbited and pasted');
  assert.deepEqual(errors, []);
  assert.deepEqual(e.problems, []);
});
