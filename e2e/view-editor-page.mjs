// The editor page in headless Chromium for the 3D view's page tests: the
// built pages served on 127.0.0.1, a level seeded in "vqz.levels" and read
// back from it, and the targets the view's accessible buttons give.
import assert from 'node:assert/strict';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

import { seededChromium } from './seeded-chromium.mjs';
import { serveFolder } from './static-server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const pages = process.env.TESSALOOM_WEB_DIST || join(here, '..', 'build', 'web-dist', 'browser');

export const id = '0190a1b2-c3d4-7e5f-8a6b-7c8d9e0f1a2c';

/** The built pages, served until `close`. */
export async function editorSite() {
  const site = await serveFolder(pages);
  return {
    openEditor: (level) => openEditor(site, level),
    close: () => site.close(),
  };
}

async function openEditor(site, level) {
  const browser = await seededChromium([{ id, content: level }]);
  const { page } = browser;
  await page.goto(`${site.url}/editor/${id}`);
  await page.waitForFunction(() => {
    const view = document.querySelector('app-level-view');
    return view !== null && !view.classList.contains('waiting');
  });
  // The buttons are placed after the first frames.
  await page.waitForFunction(() => [...document.querySelectorAll('app-level-view [data-key]')].some((b) => b.style.transform !== ''));
  return browser;
}

/** The stored level's content, as the editor saved it. */
export async function stored(page) {
  return page.evaluate((levelId) => JSON.parse(localStorage.getItem('vqz.levels')).find((l) => l.id === levelId).content, id);
}

/** Waits until the stored level satisfies `test`. */
export async function storedUntil(page, test, what) {
  const deadline = Date.now() + 10_000;
  for (;;) {
    const content = await stored(page);
    if (test(content)) return content;
    if (Date.now() > deadline) assert.fail(`the stored level never showed ${what}: ${JSON.stringify(content)}`);
    await page.waitForTimeout(100);
  }
}

/** The rows of the stored slab at a top, or null. */
export const slabAt = (content, top) => content.blocks.find((s) => s.top === top)?.rows ?? null;

/** The screen box of a section's button (cell and top) or an object's (its spot key). */
export async function sectionBox(page, x, y, top) {
  const button = page.locator(`app-level-view [data-top="${top}"]`).filter({ has: page.locator(':scope') });
  const all = await button.evaluateAll((bs) => bs.map((b) => [b.getAttribute('data-cells'), b.getBoundingClientRect().toJSON()]));
  const found = all.find(([cells]) => cells.split(' ').includes(`${x},${y}`));
  assert.ok(found, `a section button holds ${x},${y} at top ${top}`);
  return found[1];
}

/** A point on the top face of a block whose button box is given (the upper part of the box). */
export const onTop = (box) => ({ x: box.x + box.width / 2, y: box.y + box.height * 0.25 });

/** What the live announcer said last. */
export const announced = (page) => page.evaluate(() => document.querySelector('.cdk-live-announcer-element')?.textContent ?? '');

export async function pick(page, name, category) {
  // By the keyboard: a tab's tooltip would cover the elements under the mouse.
  if (category) {
    await page.getByRole('tab', { name: category }).focus();
    await page.keyboard.press('Enter');
  }
  await page.getByRole('button', { name, exact: true }).focus();
  await page.keyboard.press('Enter');
  // The palette marks the pick in the same render that hands it to the view.
  // Until then a selection made next would be cleared by the pick arriving
  // after it, and a press would meet the view with nothing in hand.
  await page.getByRole('button', { name, exact: true, pressed: true }).waitFor();
}

/** Waits until the element matching `css` is marked pressed. */
export function pressed(page, css) {
  return page.waitForFunction((s) => document.querySelector(s)?.getAttribute('aria-pressed') === 'true', css);
}

/**
 * The view's frames drawn and its buttons' placing passes so far, from the
 * test build's measures. The measures read are cleared and their count kept
 * on the page, so an editing test doesn't pile them up.
 */
export const counts = (page) =>
  page.evaluate(() => {
    const total = (window.__measureCounts__ ??= { frames: 0, passes: 0 });
    for (const [key, name] of [['frames', 'view-frame'], ['passes', 'view-buttons']]) {
      total[key] += performance.getEntriesByName(name).length;
      performance.clearMeasures(name);
    }
    return { ...total };
  });

/** Two of the page's animation frames: a frame asked for before is drawn by then. */
export const twoFrames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

/**
 * Waits until two animation frames pass without a frame of the view: a
 * camera step or an edit has been drawn, and what follows the drawn camera
 * (buttons, knobs, the hover) has been placed after it.
 */
export async function idle(page) {
  for (let i = 0; i < 100; i++) {
    const before = await counts(page);
    await twoFrames(page);
    if ((await counts(page)).frames === before.frames) return;
  }
  assert.fail('the view never stopped drawing');
}
