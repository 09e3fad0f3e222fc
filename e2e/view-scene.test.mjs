// The 3D scene's materials and meshes drawn on the rendering test page, in
// headless Chromium and in WebKitGTK: what compiles, what is freed, and the
// pixels the scene's rules fix, each within 2/255.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';

import { engines, serveHarness } from './view-harness.mjs';

const TOLERANCE = 2;

function assertClose(comparisons, what) {
  for (const { label, actual, expected } of comparisons)
    actual.forEach((v, i) =>
      assert.ok(
        Math.abs(v - expected[i]) <= TOLERANCE,
        `${what}, ${label}: ${JSON.stringify(actual)} is not ${JSON.stringify(expected.map((e) => +e.toFixed(2)))}`,
      ),
    );
}

const same = (a, b) => a.every((p, i) => p.every((v, k) => Math.abs(v - b[i][k]) <= TOLERANCE));

for (const [engine, open] of Object.entries(engines)) {
  // One page per engine; each check has the whole test timeout to itself.
  describe(`the 3D scene in ${engine}`, () => {
    let site;
    let page;
    before(async () => {
      site = await serveHarness();
      page = await open(site.url);
      assert.equal(await page.call('__harness__.webgl2'), true);
    });
    after(async () => {
      await page?.close();
      site?.close();
    });

    it('every material compiles without a message, and light, fog, theme or water time add no program', async () => {
      const { messages, counts } = await page.call('__harness__.compileCheck');
      assert.deepEqual(messages, []);
      assert.ok(counts.settled > 0);
      for (const [change, programs] of Object.entries(counts)) assert.equal(programs, counts.settled, change);
    });

    it('ten growths and every dispose leave GPU memory and live buffers as they were', async () => {
      const { start, end } = await page.call('__harness__.memoryCheck');
      assert.deepEqual(end, start);
    });

    it("an instanced box shows three's stock Lambert box in its colours", async () => {
      assertClose(await page.call('__harness__.stockBoxCheck'), 'box');
    });

    it('the height fog mixes in half of 1 − e^−3.2 at height 1.5 and nothing above 3', async () => {
      assertClose(await page.call('__harness__.fogCheck'), 'fog');
    });

    it('far ground and water end in the backdrop; the grid marks a cell border, not water', async () => {
      const { far, grid } = await page.call('__harness__.groundCheck');
      assertClose(far, 'far away');
      const darkest = Math.min(...grid.border);
      assert.ok(darkest < Math.min(...grid.centre) - 6, `grid line ${grid.border} against ${grid.centre}`);
      assert.ok(Math.abs(grid.centre[0] - grid.centre[1]) <= TOLERANCE);
      for (const v of grid.waterBorder)
        assert.ok(Math.abs(v - grid.waterCentre[0]) <= TOLERANCE, `water grid ${grid.waterBorder}`);
    });

    it('plain water stands still, animated water moves, and foam follows the shore', async () => {
      const { times, foam } = await page.call('__harness__.waterCheck');
      assert.ok(same(times.plain0, times.plain7), 'plain water changed with time');
      assert.ok(!same(times.animated0, times.animated7), 'animated water stood still');
      assert.ok(same(times.animated7, times.foamless), 'foam without any ground cell');
      for (const [side, withFoam] of Object.entries(foam.withFoam.sides)) {
        const without = foam.without.sides[side];
        assert.ok(
          withFoam.some((v, i) => v > without[i] + 6),
          `no foam ${side}: ${withFoam} against ${without}`,
        );
      }
      assert.ok(same(foam.withFoam.away, foam.without.away), 'foam a cell away from the shore');
    });

    it("a wall's shadow falls west at 6 and east at 18", async () => {
      const shadows = await page.call('__harness__.shadowCheck');
      assert.ok(shadows[6].west < shadows[6].east - 30, JSON.stringify(shadows));
      assert.ok(shadows[18].east < shadows[18].west - 30, JSON.stringify(shadows));
    });

    it("tech dots, a beach's wave on its top and a planter's hedge band", async () => {
      assertClose(await page.call('__harness__.looksCheck'), 'looks');
    });

    it('leaves no console message and no page error behind', async () => {
      assert.deepEqual(await page.call('__harness__.messages'), []);
      assert.deepEqual(page.errors, []);
    });
  });
}
