// The pointer's state machine in headless Chromium with Playwright's real
// mouse: trusted events, real pointer capture and the "contextmenu" that
// Chromium on Linux fires as the right button goes down.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { openInChromium, serveHarness } from './view-harness.mjs';

const checks = join(dirname(fileURLToPath(import.meta.url)), '..', 'web', 'view', 'testing', 'pointer-checks.ts');
const CELL = 50;
const centre = (x, y) => [x * CELL + CELL / 2, y * CELL + CELL / 2];

describe('the pointer in chromium', () => {
  let site;
  let harness;
  let page;
  before(async () => {
    site = await serveHarness([checks]);
    harness = await openInChromium(site.url);
    page = harness.page;
    await harness.call('__pointer__.mount');
  });
  after(async () => {
    await harness?.close();
    site?.close();
  });
  const take = () => harness.call('__pointer__.take');

  it('opens the menu from a right release that never moved, never from the event', async () => {
    await page.mouse.move(...centre(5, 0));
    await page.mouse.down({ button: 'right' });
    await page.mouse.up({ button: 'right' });
    const { calls, running } = await take();
    assert.equal(running, false);
    assert.deepEqual(calls.filter((c) => c.startsWith('contextmenu')), ['contextmenu suppressed']);
    assert.deepEqual(
      calls.filter((c) => !c.startsWith('contextmenu')),
      ['gesture true', 'camera pan', 'camera end', 'select section 5,0 top 1', 'menu', 'gesture false'],
    );
  });

  it('pans without a menu once the right button moved 4 pixels', async () => {
    const [x, y] = centre(5, 0);
    await page.mouse.move(x, y);
    await page.mouse.down({ button: 'right' });
    await page.mouse.move(x + 4, y);
    await page.mouse.up({ button: 'right' });
    const { calls } = await take();
    assert.ok(!calls.includes('menu'), calls.join(', '));
  });

  it('takes a left press on the ground moved 3 pixels as a click', async () => {
    const [x, y] = centre(4, 2);
    for (const [pixels, cleared] of [
      [3, true],
      [4, false],
    ]) {
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.move(x + pixels, y);
      await page.mouse.up();
      const { calls } = await take();
      assert.equal(calls.includes('clear selection'), cleared, `${pixels} pixels: ${calls.join(', ')}`);
    }
  });

  it('keeps a painting stroke through capture when released off the canvas', async () => {
    await harness.call('__pointer__.setPick', 'marble');
    await page.mouse.move(...centre(0, 3));
    await page.mouse.down();
    await page.mouse.move(...centre(2, 3), { steps: 5 });
    await page.mouse.move(320, 380, { steps: 5 }); // below and right of the canvas: row 7, column 6
    await page.mouse.up();
    await harness.call('__pointer__.setPick', null);
    const { calls, running } = await take();
    assert.equal(running, false);
    assert.deepEqual(calls, ['gesture true', 'fill {"x":0,"y":3,"columns":7,"rows":5}', 'gesture false']);
  });
});
