// The automatic screenshot in the desktop app: an edit of a stored level in
// its editor window stores, after the 2 s of quiet, a new screenshot marked
// automatic, taken by the 3D view as a 1280 × 720 PNG and fitted to
// 640 × 360 by the back end.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { launch } from './harness.mjs';
import { pickInPalette } from './page.mjs';
import { waitFor } from './webdriver.mjs';

const id = '0191e5a2-7c3b-7d40-8e21-5f6a7b8c9e2b';
const level = {
  format: 2,
  id,
  name: 'Pictured yard',
  size: { columns: 10, rows: 10 },
  empty: 'void',
  blocks: [{ top: 0, rows: Array(10).fill('cccccccccc') }],
  objects: [],
};

const openArgs = (levelId) => ({ levelId, newLevelName: 'New level', background: [24, 28, 36], theme: null });

const placed = `const view = document.querySelector('app-level-view');
  return view !== null && !view.classList.contains('waiting')
    && [...view.querySelectorAll('[data-key]')].some((b) => b.style.transform !== '');`;
const boxAt = (top) => `const b = document.querySelector('app-level-view [data-top="${top}"]');
  return b === null ? null : b.getBoundingClientRect().toJSON();`;

/** An AVIF data URL made by the app from a one-colour canvas, as a level's earlier screenshot. */
const madeScreenshot = `
  const canvas = document.createElement('canvas');
  canvas.width = 320;
  canvas.height = 180;
  const g = canvas.getContext('2d');
  g.fillStyle = '#30a040';
  g.fillRect(0, 0, 320, 180);
  const png = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  const avif = await window.__TESSALOOM__.invoke('screenshot_make', new Uint8Array(await png.arrayBuffer()));
  return await new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(new Blob([avif], { type: 'image/avif' }));
  });`;

/** Keeps every PNG a canvas of the page gives, to look at the view's capture. */
const keepPngs = `window.__pngs = [];
  const toBlob = HTMLCanvasElement.prototype.toBlob;
  HTMLCanvasElement.prototype.toBlob = function (done, type, quality) {
    return toBlob.call(this, (blob) => { if (blob && blob.type === 'image/png') window.__pngs.push(blob); done(blob); }, type, quality);
  };
  return null;`;

/** The size of the last PNG kept, or of the picture at a data URL (which the page's policy lets no fetch read). */
const sizeOf = `if (a[0] === null) {
    const bitmap = await createImageBitmap(window.__pngs.at(-1));
    return [bitmap.width, bitmap.height];
  }
  const image = new Image();
  image.src = a[0];
  await image.decode();
  return [image.naturalWidth, image.naturalHeight];`;

test('an edit of a stored level stores an automatic screenshot from the view after 2 s', async (t) => {
  const app = await launch();
  t.after(() => app.close());
  const earlier = (await app.execAsync(madeScreenshot)).ok;
  assert.match(earlier, /^data:image\/avif;base64,/);
  const stored = async () => (await app.invoke('level_get', { id })).ok.content;
  assert.equal((await app.invoke('level_save', { content: { ...level, screenshotAuto: true, screenshot: earlier } })).ok.id, id);

  assert.deepEqual(await app.invoke('open_level_editor', openArgs(id)), { ok: null });
  await waitFor(() => app.switchToLabel('level-editor-1'), { timeout: 20000, interval: 250 });
  // A slow machine takes a while to draw the first frame; polling less often leaves it the time.
  await waitFor(async () => (await app.exec(placed)) === true, { timeout: 60000, interval: 1000 });
  await app.exec(keepPngs);
  // The user's zoom, which the picture ignores.
  await app.exec(`document.querySelector('app-level-view button[aria-label="Zoom in"]').click(); return null;`);

  await pickInPalette(app, 'Cobblestone');
  const floor = await app.exec(boxAt(0));
  const edited = Date.now();
  await app.click(floor.x + floor.width / 2, floor.y + floor.height / 2);
  await waitFor(async () => (await stored()).blocks.some((s) => s.top === 1), { timeout: 10000 });

  // The encoding is the slow part, and slower still on a busy machine.
  const shot = await waitFor(async () => {
    const content = await stored();
    return content.screenshot !== earlier ? content : null;
  }, { timeout: 90000, interval: 1000 });
  assert.ok(Date.now() - edited >= 2000, `stored ${Date.now() - edited} ms after the edit`);
  assert.equal(shot.screenshotAuto, true);
  assert.match(shot.screenshot, /^data:image\/avif;base64,/);
  assert.ok(shot.blocks.some((s) => s.top === 1), 'the screenshot is saved with the edited level');
  assert.deepEqual((await app.execAsync(sizeOf, null)).ok, [1280, 720], "the view's PNG");
  assert.deepEqual((await app.execAsync(sizeOf, shot.screenshot)).ok, [640, 360], 'the stored AVIF');
});
