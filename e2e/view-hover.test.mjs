// What the pointer is over, on the built editor page in headless Chromium:
// a camera moved from the keyboard moves the level under a pointer that
// stands still, and the hover panel follows without the pointer moving.
import { after, it } from 'node:test';
import assert from 'node:assert/strict';

import { editorSite, id, idle, onTop, sectionBox } from './view-editor-page.mjs';

/** A 5 × 5 floor with a marble row along its far side at top 1. */
const level = {
  format: 2,
  id,
  name: 'Far row',
  size: { columns: 5, rows: 5 },
  empty: 'void',
  sun: 15,
  fog: 0,
  camera: 50,
  blocks: [
    { top: 0, rows: ['ccccc', 'ccccc', 'ccccc', 'ccccc', 'ccccc'] },
    { top: 1, rows: ['mmmmm', '     ', '     ', '     ', '     '] },
  ],
  objects: [],
};

const { openEditor, close } = await editorSite();
after(close);

const label = (page) => page.evaluate(() => document.querySelector('app-level-view app-hover-panel .label')?.textContent?.trim() ?? '');

it('follows a zoom from the keyboard under a still pointer', async (t) => {
  const e = await openEditor(level);
  t.after(() => e.close());
  const { page } = e;
  await page.emulateMedia({ reducedMotion: 'reduce' });
  const at = onTop(await sectionBox(page, 0, 0, 1));
  await page.mouse.move(at.x, at.y);
  await page.waitForFunction(() => (document.querySelector('app-level-view app-hover-panel .label')?.textContent ?? '') !== '');
  const before = await label(page);

  // Zoomed out, the level shrinks toward the middle: the far corner leaves the pointer.
  await page.locator('app-level-view').focus();
  for (let i = 0; i < 4; i++) await page.keyboard.press('-');
  await page.waitForFunction((was) => (document.querySelector('app-level-view app-hover-panel .label')?.textContent?.trim() ?? '') !== was, before);
  // Each step's frame moves the hover again: the last one decides.
  await idle(page);
  const followed = await label(page);

  // It shows what a pointer move onto the same point finds.
  await page.mouse.move(at.x + 1, at.y);
  await page.mouse.move(at.x, at.y);
  await idle(page);
  assert.equal(await label(page), followed);
});
