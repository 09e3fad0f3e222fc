// The alignment guides and the mouse legend on the built editor page in
// headless Chromium: guides drawn for a selected hero and for a placing
// ghost, none with the toggle off and none for what the pointer only
// passes over; the legend's button and key rows for each state a press can
// be in.
import { after, it } from 'node:test';
import assert from 'node:assert/strict';

import { editorSite, id, idle, onTop, pick, sectionBox } from './view-editor-page.mjs';

/** A 5 × 5 floor in a checkerboard (one section per cell) with a warrior and a grey boulder. */
const level = {
  format: 2,
  id,
  name: 'Checks',
  size: { columns: 5, rows: 5 },
  empty: 'void',
  sun: 15,
  fog: 0,
  camera: 50,
  blocks: [{ top: 0, rows: ['cmcmc', 'mcmcm', 'cmcmc', 'mcmcm', 'cmcmc'] }],
  objects: [
    { kind: 'warrior', x: 1, y: 1, z: 0, facing: 'south' },
    { kind: 'boulder', x: 3, y: 3, z: 0, facing: 'north', color: 'grey' },
  ],
};

const { openEditor, close } = await editorSite();
after(close);

/** The guides mesh as the test build's scene probe reads it. */
const guides = (page) => page.evaluate(() => window.__viewScene__.mesh('guides'));

/** Waits until the guides are shown with segments (true) or hidden (false). */
async function guidesUntil(page, shown, what) {
  try {
    await page.waitForFunction(
      (want) => {
        const m = window.__viewScene__?.mesh('guides');
        return m !== null && m !== undefined && (want ? m.visible && m.indices >= 6 : !m.visible);
      },
      shown,
      { timeout: 10_000 },
    );
  } catch {
    assert.fail(`${what}: the guides are ${JSON.stringify(await guides(page))}`);
  }
}

/** Flips the "Alignment guides" toggle without moving the mouse off the level. */
const toggleGuides = (page) => page.locator('app-level-view button.guides').evaluate((b) => b.click());

it('draws guides for a selected hero and for a placing ghost, and none with the toggle off', async (t) => {
  const e = await openEditor(level);
  t.after(() => e.close());
  const { page } = e;
  await guidesUntil(page, false, 'nothing selected or hovered');

  await page.locator('app-level-view [data-spot^="1,1,0"]').focus();
  await guidesUntil(page, true, 'a selected warrior');
  const selected = (await guides(page)).indices;
  await toggleGuides(page);
  await guidesUntil(page, false, 'the toggle off with a warrior selected');
  await toggleGuides(page);
  await guidesUntil(page, true, 'the toggle on again');

  // With nothing selected, a thief picked over an empty cell: the ghost's guides.
  await page.locator('app-level-view').focus();
  await page.keyboard.press('Escape');
  await guidesUntil(page, false, 'the selection cleared');
  await pick(page, 'Thief', 'Heroes');
  const cell = onTop(await sectionBox(page, 3, 1, 0));
  await page.mouse.move(cell.x, cell.y);
  await guidesUntil(page, true, 'a placing ghost');
  assert.ok((await guides(page)).indices > 0 && selected > 0);
  await toggleGuides(page);
  await guidesUntil(page, false, 'the toggle off under a ghost');
  assert.deepEqual(e.problems, []);
});

/** Moves the mouse to a point and waits until the hover panel names `label` and the view has drawn it. */
async function pointAt(page, at, label) {
  await page.mouse.move(at.x, at.y);
  try {
    await page.waitForFunction(
      (want) => document.querySelector('app-level-view app-hover-panel .label')?.textContent?.trim() === want,
      label,
      { timeout: 10_000 },
    );
  } catch {
    assert.fail(`the hover panel never named ${label}`);
  }
  await idle(page);
}

it("draws no guides for what the pointer is merely over, and keeps the selection's while it points elsewhere", async (t) => {
  const e = await openEditor(level);
  t.after(() => e.close());
  const { page } = e;
  const block = onTop(await sectionBox(page, 3, 1, 0));
  const middleOf = async (spot) => {
    const box = await page.locator(`app-level-view [data-spot^="${spot}"]`).boundingBox();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  };
  const hero = await middleOf('1,1,0');
  const rock = await middleOf('3,3,0');
  // Nothing picked, nothing selected: neither a block nor an object draws guides.
  for (const [at, label] of [
    [block, 'Cobblestone floor'],
    [hero, 'Warrior'],
    [block, 'Cobblestone floor'],
  ]) {
    await pointAt(page, at, label);
    assert.equal((await guides(page)).visible, false, `guides drawn with the pointer over the ${label}`);
  }

  // The boulder's own guides, to tell them from the warrior's.
  await page.locator('app-level-view [data-spot^="3,3,0"]').focus();
  await guidesUntil(page, true, 'a selected boulder');
  await idle(page);
  const boulders = await guides(page);
  await page.locator('app-level-view [data-spot^="1,1,0"]').focus();
  try {
    await page.waitForFunction((was) => JSON.stringify(window.__viewScene__.mesh('guides')) !== was, JSON.stringify(boulders), {
      timeout: 10_000,
    });
  } catch {
    assert.fail("the warrior's guides never differed from the boulder's");
  }
  await idle(page);
  const warriors = await guides(page);
  assert.equal(warriors.visible, true, 'guides for a selected warrior');
  for (const [at, label] of [
    [rock, 'Grey rock'],
    [block, 'Cobblestone floor'],
  ]) {
    await pointAt(page, at, label);
    assert.deepEqual(await guides(page), warriors, `the selection's guides with the pointer over the ${label}`);
  }
  assert.deepEqual(e.problems, []);
});

/** The legend's rows as the page shows them: a button's text, or a key and its text. */
const ROWS = 'app-level-view app-mouse-help .row';
const legendRows = () =>
  [...document.querySelectorAll('app-level-view app-mouse-help .row')].map((row) => {
    const key = row.querySelector('kbd')?.textContent?.trim();
    const text = row.querySelector('dd')?.textContent?.trim() ?? '';
    return key === undefined ? text : `${key} ${text}`;
  });

async function legendUntil(page, expected, what) {
  try {
    await page.waitForFunction(
      ([css, want]) => {
        const rows = [...document.querySelectorAll(css)].map((row) => {
          const key = row.querySelector('kbd')?.textContent?.trim();
          const text = row.querySelector('dd')?.textContent?.trim() ?? '';
          return key === undefined ? text : `${key} ${text}`;
        });
        return JSON.stringify(rows) === want;
      },
      [ROWS, JSON.stringify(expected)],
      { timeout: 10_000 },
    );
  } catch {
    assert.deepEqual(await page.evaluate(legendRows), expected, what);
  }
}

const NORMAL = ['Click to select', 'Drag to rotate', 'Drag to pan, click for menu'];
const cancel = (left) => [left, 'Drag to rotate', 'Drag to pan, click to cancel'];
const floorCell = async (page, x, y) => {
  const at = onTop(await sectionBox(page, x, y, 0));
  await page.mouse.move(at.x, at.y);
};

it('tells what a press and the keys would do in every state', async (t) => {
  // Currents need water.
  const e = await openEditor({ ...level, empty: 'water' });
  t.after(() => e.close());
  const { page } = e;
  const view = page.locator('app-level-view');
  const escapeToNothing = async () => {
    await view.focus();
    await page.keyboard.press('Escape');
  };
  // Each row: the state, how to get there from the one before, and the legend it shows.
  const cases = [
    ['normal, nothing selected', async () => {}, [...NORMAL, 'Q Quick select']],
    [
      'a selected warrior',
      () => page.locator('app-level-view [data-spot^="1,1,0"]').focus(),
      [...NORMAL, 'R Rotate', 'D Duplicate', 'Backspace Remove'],
    ],
    [
      'a selected boulder',
      () => page.locator('app-level-view [data-spot^="3,3,0"]').focus(),
      [...NORMAL, 'C Change color', 'D Duplicate', 'Backspace Remove'],
    ],
    [
      'carrying a copy',
      async () => {
        await floorCell(page, 2, 2);
        await page.keyboard.press('d');
      },
      ['Confirm', 'Esc Cancel'],
    ],
    [
      'the copy dropped and the selection cleared',
      async () => {
        await page.keyboard.press('Escape');
        await legendUntil(page, [...NORMAL, 'C Change color', 'D Duplicate', 'Backspace Remove'], 'the copy dropped');
        await escapeToNothing();
      },
      [...NORMAL, 'Q Quick select'],
    ],
    [
      'picking a current',
      () => pick(page, 'Current', 'Game objects'),
      [...cancel('Click to put, drag to lay'), 'R Rotate', 'Q Quick select'],
    ],
    ['picking a block', () => pick(page, 'Cobblestone', 'Blocks'), [...cancel('Click to put, drag to paint'), 'Q Quick select']],
    ['picking empty', () => pick(page, 'Empty'), [...cancel('Click to remove, drag to clear'), 'Q Quick select']],
    [
      'picking an object over an empty cell',
      async () => {
        await pick(page, 'Thief', 'Heroes');
        await floorCell(page, 3, 1);
      },
      [...cancel('Click to put'), 'Q Quick select'],
    ],
    [
      'picking an object over a standing hero',
      () => floorCell(page, 1, 1),
      [...cancel('Click to put, hold Shift to force replace'), 'Q Quick select'],
    ],
  ];
  for (const [state, reach, expected] of cases) {
    await reach();
    await legendUntil(page, expected, state);
    for (const theme of ['dark', 'light']) {
      await themed(page, theme);
      assert.deepEqual(await page.evaluate(capsOutOfPlace), [], `${state}, ${theme}`);
    }
  }
  assert.deepEqual(e.problems, []);
});

/** Switches the page's theme through the system's preference, and waits until the page shows it. */
async function themed(page, theme) {
  await page.emulateMedia({ colorScheme: theme });
  await page.waitForFunction((want) => document.documentElement.getAttribute('data-theme') === want, theme);
}

/**
 * The legend's key caps that reach over their text, out of their column or
 * out of the legend's backing, each with the boxes that show it.
 */
function capsOutOfPlace() {
  const legend = document.querySelector('app-level-view app-mouse-help .buttons').getBoundingClientRect();
  const inside = (inner, outer) =>
    inner.left >= outer.left - 0.5 &&
    inner.right <= outer.right + 0.5 &&
    inner.top >= outer.top - 0.5 &&
    inner.bottom <= outer.bottom + 0.5;
  const box = (r) => [r.left, r.top, r.right, r.bottom].map(Math.round);
  const found = [];
  for (const row of document.querySelectorAll('app-level-view app-mouse-help .row')) {
    const kbd = row.querySelector('kbd');
    if (kbd === null) continue;
    const cap = kbd.getBoundingClientRect();
    const column = row.querySelector('dt').getBoundingClientRect();
    const text = row.querySelector('dd').getBoundingClientRect();
    const overText = cap.right > text.left && cap.left < text.right && cap.bottom > text.top && cap.top < text.bottom;
    if (overText || !inside(cap, column) || !inside(cap, legend))
      found.push({ key: kbd.textContent.trim(), cap: box(cap), column: box(column), text: box(text), legend: box(legend) });
  }
  return found;
}
