// The frames the 3D view draws on the built editor page in headless Chromium,
// counted by the test build's measures of each drawn frame and of each
// placing pass of the accessible buttons: a pointer that moves without
// changing what is shown draws nothing, and one edit draws once and places
// the buttons once, also after the sent edit's record has run out, in the
// animation frame that changed its buttons.
import { after, it } from 'node:test';
import assert from 'node:assert/strict';

import { counts, editorSite, id, idle, onTop, pick, sectionBox, slabAt, storedUntil, twoFrames } from './view-editor-page.mjs';

/** A 6 × 4 floor with a marble block and a boulder, under reduced motion: nothing glides or eases. */
const level = {
  format: 2,
  id,
  name: 'Frames',
  size: { columns: 6, rows: 4 },
  empty: 'void',
  sun: 15,
  fog: 0,
  camera: 50,
  blocks: [
    { top: 0, rows: ['cccccc', 'cccccc', 'cccccc', 'cccccc'] },
    { top: 1, rows: ['      ', ' m    ', '      ', '      '] },
  ],
  objects: [{ kind: 'boulder', x: 4, y: 1, z: 0, facing: 'north' }],
};

/** How long after an edit its record runs out, with room to spare (web/view/motion/timing.ts). */
const RECORD_MS = 4 * 120 + 20 + 200;

/**
 * From now on, the animation frame's time (the document timeline's, which
 * stays put from one frame to the next) of each frame the view draws and of
 * each change among its buttons.
 */
const watchFrameTimes = (page) =>
  page.evaluate(() => {
    window.__times__ = { drawn: [], buttons: [] };
    const measure = performance.measure.bind(performance);
    performance.measure = (name, ...rest) => {
      if (name === 'view-frame') window.__times__.drawn.push(document.timeline.currentTime);
      return measure(name, ...rest);
    };
    const seen = new MutationObserver(() => window.__times__.buttons.push(document.timeline.currentTime));
    for (const group of document.querySelectorAll('app-level-view [role="group"]'))
      seen.observe(group, { childList: true, subtree: true, attributes: true, attributeFilter: ['data-cells', 'data-key', 'aria-label'] });
  });

/** The edit was drawn in the animation frame that changed its buttons, not one later. */
async function drawnWithItsButtons(page) {
  const { drawn, buttons } = await page.evaluate(() => window.__times__);
  assert.equal(drawn.length, 1, 'one frame drawn');
  assert.ok(buttons.length > 0, 'the buttons changed');
  assert.equal(drawn[0], buttons[0], 'drawn in the animation frame its buttons changed in');
}

const { openEditor, close } = await editorSite();
after(close);

for (const [what, element] of [
  ['nothing picked', null],
  ['a tile picked', ['Cobblestone']],
  ['a hero picked', ['Warrior', 'Heroes']],
]) {
  it(`draws no frame for pointer moves within one cell, with ${what}`, async (t) => {
    const e = await openEditor(level);
    t.after(() => e.close());
    const { page } = e;
    if (element !== null) await pick(page, ...element);
    // The middle of the marble block's top: five pixels stay on it.
    const cell = onTop(await sectionBox(page, 1, 1, 1));
    await page.mouse.move(cell.x, cell.y);
    await idle(page);
    const before = await counts(page);
    for (let i = 1; i <= 5; i++) await page.mouse.move(cell.x + i, cell.y);
    await twoFrames(page);
    assert.deepEqual(await counts(page), before, 'five one-pixel moves drew nothing');
    // Off the level the ghost or the outline goes: that is drawn.
    await page.mouse.move(cell.x, 2);
    await twoFrames(page);
    if (element !== null) assert.ok((await counts(page)).frames > before.frames, 'leaving the cell drew');
    assert.deepEqual(e.problems, []);
  });
}

it('draws one frame and places the buttons once for one edit', async (t) => {
  const e = await openEditor(level);
  t.after(() => e.close());
  const { page } = e;
  await page.locator('app-level-view [data-spot^="4,1,0"]').focus();
  await idle(page);
  const before = await counts(page);
  await watchFrameTimes(page);
  const sent = await page.evaluate(() => performance.now());
  await page.keyboard.press('Delete');
  await storedUntil(page, (c) => c.objects.length === 0, 'the boulder removed');
  // Past the sent record's end, when the view looks at its held text again.
  await page.waitForFunction((at) => performance.now() > at, sent + RECORD_MS);
  await idle(page);
  const now = await counts(page);
  assert.deepEqual({ frames: now.frames - before.frames, passes: now.passes - before.passes }, { frames: 1, passes: 1 });
  // What was counted is gone from the page: a long session doesn't pile the measures up.
  assert.equal(await page.evaluate(() => performance.getEntriesByType('measure').length), 0);
  await drawnWithItsButtons(page);
  assert.deepEqual(e.problems, []);
});

it('draws one frame and places the buttons once for a paint click, and says it as the edit comes back', async (t) => {
  const e = await openEditor(level);
  t.after(() => e.close());
  const { page } = e;
  await pick(page, 'Cobblestone');
  // The floor's middle: a click paints a block on it at top 1, as high as the marble one, so the bounds stay.
  const floor = await sectionBox(page, 3, 2, 0);
  await page.mouse.move(floor.x + floor.width / 2, floor.y + floor.height / 2);
  await idle(page);
  // The announcer empties its region when it is given a text and fills it a moment later:
  // with a text in it, the emptying tells when the view spoke, and in which animation frame.
  await page.evaluate(() => {
    const live = document.querySelector('.cdk-live-announcer-element');
    live.textContent = 'before';
    window.__spoken__ = [];
    new MutationObserver(() =>
      window.__spoken__.push({ text: live.textContent.trim(), at: document.timeline.currentTime }),
    ).observe(live, { childList: true, characterData: true, subtree: true });
  });
  const before = await counts(page);
  await watchFrameTimes(page);
  const sent = await page.evaluate(() => performance.now());
  await page.mouse.down();
  await page.mouse.up();
  const blocksAt1 = (c) => (slabAt(c, 1) ?? []).join('').replaceAll(' ', '').length;
  await storedUntil(page, (c) => blocksAt1(c) === 2, 'the painted block beside the marble one');
  // Past the sent record's end, when the view looks at its held text again.
  await page.waitForFunction((at) => performance.now() > at, sent + RECORD_MS);
  const text = '1 cells filled with Cobblestone floor, blocks with top 1';
  await page.waitForFunction((want) => window.__spoken__.some((s) => s.text === want), text);
  await idle(page);
  const now = await counts(page);
  assert.deepEqual({ frames: now.frames - before.frames, passes: now.passes - before.passes }, { frames: 1, passes: 1 });
  await drawnWithItsButtons(page);
  // Spoken once, in the animation frame that drew the edit: when the edit came back, not when its record ran out.
  const spoken = await page.evaluate(() => window.__spoken__);
  assert.deepEqual(
    spoken.map((s) => s.text),
    ['', text],
  );
  const { drawn } = await page.evaluate(() => window.__times__);
  assert.equal(spoken[0].at, drawn[0], 'spoken as the edit was drawn');
  assert.deepEqual(e.problems, []);
});
