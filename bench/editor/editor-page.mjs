// What the editor benches share beside their levels: the built editor page
// opened on a level in headless Chromium and waited for until its first
// frame is drawn and its buttons placed, and the run over both levels.
import { seededChromium } from '../../e2e/seeded-chromium.mjs';
import { serveFolder } from '../../e2e/static-server.mjs';
import { checkerboard, maximumLevel } from './levels.mjs';

// The view's pass measures (web/view/testing/timing-marks.ts).
export const FRAME_MEASURE = 'view-frame';
export const BUTTONS_MEASURE = 'view-buttons';

/** The editor page on `level`, once its first frame is drawn and its buttons placed; close the browser after. */
export async function openedEditor(site, level, prefix) {
  const browser = await seededChromium([{ id: level.id, content: level }], { prefix });
  try {
    browser.context.setDefaultTimeout(0);
    await browser.page.goto(`${site.url}/editor/${level.id}`);
    await browser.page.waitForFunction(
      (m) => {
        const view = document.querySelector('app-level-view');
        return view !== null && !view.classList.contains('waiting') && performance.getEntriesByName(m).length > 0;
      },
      BUTTONS_MEASURE,
      { polling: 500 },
    );
    return browser;
  } catch (e) {
    await browser.close();
    throw e;
  }
}

/**
 * Presses the middle button at the middle of the view's canvas, where an
 * orbit starts: that point, and a step of a `steps`-th of the canvas's width.
 */
export async function orbitGrip(page, steps) {
  const box = await page.locator('app-level-view canvas').boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down({ button: 'middle' });
  return { x, y, stride: box.width / steps };
}

/**
 * Serves `pages` and runs `each(site, name, level)` on the largest level and
 * on the checkerboard; a level that fails is said with `what` and makes the
 * exit status 1, the other still runs.
 */
export async function onBothLevels(pages, what, each) {
  const site = await serveFolder(pages);
  let status = 0;
  try {
    const probe = await fetch(`${site.url}/index.html`);
    if (!probe.ok) throw new Error(`no pages at ${pages}`);
    for (const [name, level] of [
      ['the largest level', { ...maximumLevel(false), id: '01920000-0000-7000-8000-00000000ffff' }],
      ['a checkerboard of two looks in every layer', checkerboard()],
    ]) {
      try {
        await each(site, name, level);
      } catch (e) {
        console.log(`editor page: ${what} ${name}: failed: ${e.message}`);
        status = 1;
      }
    }
  } finally {
    site.close();
  }
  return status;
}
