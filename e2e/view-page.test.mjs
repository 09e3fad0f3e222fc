// The 3D view on the built editor page in headless Chromium (WebGL2 through
// SwiftShader), 960 × 600, with a level seeded in web storage: the base
// colour until the first frame, the problem texts, the zoom buttons and the
// fits, the camera slider's reset, and the toggles kept across a reload.
import { after, it } from 'node:test';
import assert from 'node:assert/strict';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

import { seededChromium } from './seeded-chromium.mjs';
import { serveFolder } from './static-server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const pages = process.env.TESSALOOM_WEB_DIST || join(here, '..', 'build', 'web-dist', 'browser');

const id = '0190a1b2-c3d4-7e5f-8a6b-7c8d9e0f1a2b';
const level = {
  format: 2,
  id,
  name: 'Yard',
  size: { columns: 6, rows: 5 },
  empty: 'void',
  sun: 15,
  fog: 0,
  camera: 50,
  blocks: [
    { top: 0, rows: ['cccccc', 'cccccc', 'cccccc', 'cccccc', 'cccccc'] },
    { top: 1, rows: ['TT    ', 'T     ', '      ', '   cc ', '      '] },
  ],
  objects: [{ kind: 'goblin', x: 2, y: 2, z: 0, facing: 'south' }],
};

const STATUS = 'app-level-view [role="status"]';

const openBrowser = (args = []) => seededChromium([{ id, content: level }], { args });

/** Until the view has drawn its first frame. */
const waitDrawn = (page) =>
  page.waitForFunction(() => {
    const view = document.querySelector('app-level-view');
    return view !== null && !view.classList.contains('waiting');
  });

/** The canvas below the toolbar, as the screen shows it. */
async function picture(page) {
  await page.mouse.move(950, 590);
  const box = await page.locator('app-level-view canvas').boundingBox();
  const clip = { x: box.x, y: box.y + 70, width: box.width, height: box.height - 140 };
  // Taken once it stands still: a tooltip from the last click fading, a
  // frame still to land, however slow the machine.
  let last = null;
  for (const deadline = Date.now() + 20_000; Date.now() < deadline; ) {
    await page.waitForTimeout(250);
    const now = await page.screenshot({ clip });
    if (last !== null && now.equals(last)) return now;
    last = now;
  }
  return last;
}

// Top-level tests, each with the whole test timeout to itself.
const site = await serveFolder(pages);
after(() => site.close());

it('shows the base colour until the first frame, then draws', async (t) => {
  const b = await openBrowser();
  t.after(() => b.close());
  const { page } = b;
  // Frames wait until the test lets them run.
  await page.addInitScript(() => {
    const held = [];
    const real = window.requestAnimationFrame.bind(window);
    window.__holdFrames = true;
    window.requestAnimationFrame = (run) => {
      if (!window.__holdFrames) return real(run);
      held.push(run);
      return -held.length;
    };
    window.__releaseFrames = () => {
      window.__holdFrames = false;
      for (const run of held.splice(0)) real(run);
    };
  });
  await page.goto(`${site.url}/editor/${id}`);
  const view = page.locator('app-level-view');
  await view.waitFor();
  await page.waitForTimeout(300);
  assert.equal(await view.evaluate((e) => e.classList.contains('waiting')), true);
  assert.equal(await view.evaluate((e) => getComputedStyle(e).backgroundColor), 'rgb(250, 246, 236)');
  assert.equal(await page.locator('app-level-view canvas').evaluate((e) => getComputedStyle(e).opacity), '0');
  await page.evaluate(() => window.__releaseFrames());
  await waitDrawn(page);
  assert.equal(await page.locator('app-level-view canvas').evaluate((e) => getComputedStyle(e).opacity), '1');
  assert.equal((await page.locator(STATUS).textContent()).trim(), '');
  assert.deepEqual(b.problems, []);
});

it('says it needs WebGL when there is none, and the rest of the editor works', async (t) => {
  const b = await openBrowser(['--disable-webgl', '--disable-webgl2']);
  t.after(() => b.close());
  const { page } = b;
  await page.goto(`${site.url}/editor/${id}`);
  await page.locator(STATUS).filter({ hasText: 'The 3D view needs WebGL.' }).waitFor();
  const field = page.locator('.name-input');
  assert.equal(await field.inputValue(), 'Yard');
  await field.fill('Yard two');
  await page.waitForFunction(() => (localStorage.getItem('vqz.levels') ?? '').includes('Yard two'));
  assert.deepEqual(b.problems, []);
});

it('says it stopped drawing while the context is lost', async (t) => {
  const b = await openBrowser();
  t.after(() => b.close());
  const { page } = b;
  await page.goto(`${site.url}/editor/${id}`);
  await waitDrawn(page);
  await page.evaluate(() => {
    const gl = document.querySelector('app-level-view canvas').getContext('webgl2');
    window.__lose = gl.getExtension('WEBGL_lose_context');
    window.__lose.loseContext();
  });
  await page.locator(STATUS).filter({ hasText: 'The 3D view stopped drawing. It comes back once WebGL does.' }).waitFor();
  await page.evaluate(() => window.__lose.restoreContext());
  await page.waitForFunction((s) => document.querySelector(s).textContent.trim() === '', STATUS);
  assert.deepEqual(b.problems, []);
});

it('comes back to its start after the zoom buttons with F, with 0, and with a move of the camera slider', async (t) => {
  const b = await openBrowser();
  t.after(() => b.close());
  const { page } = b;
  await page.goto(`${site.url}/editor/${id}`);
  await waitDrawn(page);
  const view = page.locator('app-level-view');
  const zoomIn = view.getByRole('button', { name: 'Zoom in' });
  const zoomOut = view.getByRole('button', { name: 'Zoom out' });
  await view.focus();
  const start = await picture(page);

  await zoomIn.click();
  await zoomIn.click();
  const zoomed = await picture(page);
  assert.notDeepEqual(zoomed, start);
  await view.focus();
  await page.keyboard.press('f');
  assert.deepEqual(await picture(page), start, 'F fits again');

  await zoomOut.click();
  await view.focus();
  await page.keyboard.press('-');
  assert.notDeepEqual(await picture(page), start);
  await page.keyboard.press('0');
  assert.deepEqual(await picture(page), start, '0 fits again');

  await zoomIn.click();
  const slider = page.locator('app-camera-slider input');
  await slider.focus();
  await page.keyboard.press('ArrowRight');
  // Two presses handled before the view hears of the first would leave the
  // angle unchanged for it: let the first one be drawn.
  await picture(page);
  await page.keyboard.press('ArrowLeft');
  await view.focus();
  assert.deepEqual(await picture(page), start, 'the slider resets the zoom');
  assert.deepEqual(b.problems, []);
});

it('keeps the toggles in web storage and starts from them after a reload', async (t) => {
  const b = await openBrowser();
  t.after(() => b.close());
  const { page } = b;
  await page.goto(`${site.url}/editor/${id}`);
  await waitDrawn(page);
  const view = page.locator('app-level-view');
  const toggles = [
    ['Shadows', 'vqz.editorShadows', 'true'],
    ['Water effect', 'vqz.editorWater', 'true'],
    ['Alignment guides', 'vqz.editorGuides', 'true'],
    ['Move controls', 'vqz.editorMove', 'false'],
    ['Scale controls', 'vqz.editorScale', 'true'],
  ];
  for (const [name, key, pressed] of toggles) {
    const button = view.getByRole('button', { name });
    assert.equal(await button.getAttribute('aria-pressed'), pressed, name);
    await button.click();
    const stored = pressed === 'true' ? 'off' : 'on';
    await page.waitForFunction(([k, v]) => localStorage.getItem(k) === v, [key, stored], { timeout: 10_000 });
  }
  await page.reload();
  await waitDrawn(page);
  for (const [name, , pressed] of toggles)
    assert.equal(await view.getByRole('button', { name }).getAttribute('aria-pressed'), pressed === 'true' ? 'false' : 'true', `${name} after the reload`);
  // Shadows back on: stored "on".
  await view.getByRole('button', { name: 'Shadows' }).click();
  await page.waitForFunction(() => localStorage.getItem('vqz.editorShadows') === 'on', null, { timeout: 10_000 });
  assert.deepEqual(b.problems, []);
});
