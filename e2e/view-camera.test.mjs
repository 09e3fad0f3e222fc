// The camera controller on the rendering test page in headless Chromium,
// driven by Playwright's real mouse and keyboard under reduced motion:
// whatever the orbits, pans and wheel clicks did, a fit shows the very
// picture of the start, and so does an orbit across the whole width.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { openInChromium, serveHarness } from './view-harness.mjs';

const checks = join(dirname(fileURLToPath(import.meta.url)), '..', 'web', 'view', 'testing', 'camera-checks.ts');

/** A void level with steps and a tower, so that every turn of the camera shows. */
const level = {
  slabs: [
    { top: 0, rows: ['cccccc', 'cccccc', 'cccccc', 'cccccc', 'cccccc'] },
    { top: 1, rows: ['cc    ', 'cc  m ', '      ', '   p  ', '      '] },
    { top: 2, rows: ['c     ', '      ', '      ', '      ', '      '] },
    { top: 3, rows: ['c     ', '      ', '      ', '      ', '      '] },
  ],
  area: { x: 0, y: 0, columns: 6, rows: 5 },
  empty: 'void',
};

describe('the view camera in chromium', () => {
  let site;
  let harness;
  let page;
  let size;
  before(async () => {
    site = await serveHarness([checks]);
    harness = await openInChromium(site.url);
    page = harness.page;
    await page.emulateMedia({ reducedMotion: 'reduce' });
  });
  after(async () => {
    await harness?.close();
    site?.close();
  });

  const settle = () => harness.call('__camera__.settled');
  const differences = async () => {
    await settle();
    return harness.call('__camera__.differences');
  };
  /** A drag with a button from one point to another, in small moves. */
  async function drag(button, from, to, steps = 12) {
    await page.mouse.move(...from);
    await page.mouse.down({ button });
    await page.mouse.move(...to, { steps });
    await page.mouse.up({ button });
    await settle();
  }

  it('orbits, pans and zooms, and a fit shows the start again', async () => {
    size = await harness.call('__camera__.mount', level, 50);
    await harness.call('__camera__.remember');
    const cx = size.width / 2;
    const cy = size.height / 2;

    await drag('middle', [cx - 40, cy], [cx + 30, cy + 25]);
    const orbited = await harness.call('__camera__.state');
    assert.notEqual(orbited.orbit, null);
    assert.ok((await differences()).pixels > 500, 'the middle button did not orbit');

    await page.keyboard.down('Alt');
    await drag('left', [cx, cy - 30], [cx - 50, cy - 10]);
    await page.keyboard.up('Alt');
    const altOrbited = await harness.call('__camera__.state');
    assert.notDeepEqual(altOrbited.orbit, orbited.orbit, 'Alt with the left button did not orbit');

    await drag('right', [cx, cy], [cx + 35, cy - 20]);
    const panned = await harness.call('__camera__.state');
    assert.ok(Math.hypot(...panned.pan) > 0.1, `the right button did not pan: ${panned.pan}`);

    await page.mouse.move(cx, cy);
    await page.mouse.wheel(0, 100);
    await page.mouse.wheel(0, 100);
    await page.mouse.wheel(0, -300);
    await settle();
    assert.equal((await harness.call('__camera__.state')).zoomSteps, 1);

    await page.keyboard.press('f');
    const fitted = await differences();
    assert.deepEqual(await harness.call('__camera__.state').then((s) => [s.orbit, s.pan, s.zoomSteps]), [
      null,
      [0, 0],
      0,
    ]);
    assert.equal(fitted.pixels, 0, `after the fit ${fitted.pixels} pixels differ, by up to ${fitted.most}`);
  });

  it('turns once round for an orbit across the whole width', async () => {
    size = await harness.call('__camera__.mount', level, 50);
    await harness.call('__camera__.remember');
    const y = size.height / 2;
    await page.mouse.move(8, y);
    await page.mouse.down({ button: 'middle' });
    await page.mouse.move(8 + size.width / 2, y, { steps: 16 });
    await settle();
    assert.ok((await differences()).pixels > 500, 'half way round looks like the start');
    await page.mouse.move(8 + size.width, y, { steps: 16 });
    await page.mouse.up({ button: 'middle' });
    const round = await differences();
    const { orbit } = await harness.call('__camera__.state');
    assert.ok(Math.abs(orbit.yaw + 360) < 1e-9, `turned by ${orbit.yaw}`);
    assert.equal(round.pixels, 0, `after a whole turn ${round.pixels} pixels differ, by up to ${round.most}`);
  });

  it('leaves no console message and no page error behind', async () => {
    await harness.call('__camera__.unmount');
    assert.deepEqual(await harness.call('__harness__.messages'), []);
    assert.deepEqual(harness.errors, []);
  });
});
