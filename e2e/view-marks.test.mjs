// The marks drawn over the 3D scene (outlines, guides, ghosts, the undo
// ripple) on the rendering test page, in headless Chromium and in WebKitGTK:
// what compiles, what is freed, and the pixels their rules fix, within 2/255.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { engines, serveHarness } from './view-harness.mjs';

const TOLERANCE = 2;
const checks = join(dirname(fileURLToPath(import.meta.url)), '..', 'web', 'view', 'testing', 'marks-checks.ts');

function assertClose(rows, what) {
  for (const { label, actual, expected } of rows)
    actual.forEach((v, i) =>
      assert.ok(
        Math.abs(v - expected[i]) <= TOLERANCE,
        `${what}, ${label}: ${JSON.stringify(actual)} is not ${JSON.stringify(expected.map((e) => +e.toFixed(2)))}`,
      ),
    );
}
const differs = (a, b) => a.some((v, i) => Math.abs(v - b[i]) > TOLERANCE);

for (const [engine, open] of Object.entries(engines)) {
  describe(`the 3D view's marks in ${engine}`, () => {
    let site;
    let page;
    before(async () => {
      site = await serveHarness([checks]);
      page = await open(site.url);
      assert.equal(await page.call('__harness__.webgl2'), true);
    });
    after(async () => {
      await page?.close();
      site?.close();
    });

    it('the ghost, overlay, guide and outline materials and the ripple compile without a message, shadows on and off', async () => {
      assert.deepEqual(await page.call('__marks__.marksCompileCheck'), []);
    });

    it('every dispose leaves GPU memory and live buffers as they were', async () => {
      const { start, end } = await page.call('__marks__.marksMemoryCheck');
      assert.deepEqual(end, start);
    });

    it("a selected block gets a gold band of 3 and a dark rim of 1.5 pixels, times the pixel ratio", async () => {
      assertClose(await page.call('__marks__.outlineBandCheck'), 'band');
    });

    it('a selection behind a wall is hidden where the wall covers it', async () => {
      const { hidden, shown } = await page.call('__marks__.outlineCoverCheck');
      assertClose(hidden, 'covered');
      assertClose(shown, 'uncovered');
    });

    it('a hover shows at half strength, and the selection wins where both meet', async () => {
      const { hover, meet, hoverAlone } = await page.call('__marks__.outlineHoverCheck');
      assertClose(hover, 'hover');
      assertClose(meet, 'meeting');
      meet.forEach((row, i) => assert.ok(differs(row.actual, hoverAlone[i]), `the hover alone draws at ${row.label}`));
    });

    it("leaves the renderer's and the scene's settings as they were, also after a draw that throws", async () => {
      const { before, afterDrawing, afterThrow, threw, differing } = await page.call('__marks__.outlineStateCheck');
      assert.match(threw, /a draw that fails/);
      assert.deepEqual(afterDrawing, before);
      assert.deepEqual(afterThrow, before);
      assert.equal(differing, 0, 'the frame after a failed draw differs from a clean one');
    });

    it('without float render targets draws no outline and warns once', async () => {
      const { warnings, differing } = await page.call('__marks__.outlineWithoutFloatCheck');
      assert.equal(warnings.length, 1, JSON.stringify(warnings));
      assert.equal(differing, 0);
    });

    it('a guide is 2 pixels wide at half alpha, and beyond the fade leaves the backdrop untouched', async () => {
      const { near, far } = await page.call('__marks__.guideCheck');
      assertClose(near, 'near');
      assertClose(far, 'far');
    });

    it("a box ghost away from the origin shows nothing of its neighbour's inner face through its front", async () => {
      assertClose(await page.call('__marks__.ghostCheck'), 'ghost');
    });

    it('the ripple leaves the middle alone and moves the edges; the plain picture is back after 335 ms and after a failed draw', async () => {
      const r = await page.call('__marks__.rippleCheck');
      assert.equal(r.drew, true);
      assert.ok(!differs(r.middle.rippled, r.middle.plain), `middle ${r.middle.rippled} against ${r.middle.plain}`);
      assert.ok(r.moved >= (3 * r.of) / 4, `only ${r.moved} of ${r.of} edge pixels moved`);
      assert.equal(r.ended, false);
      assert.equal(r.afterDiffering, 0);
      assert.match(r.threw, /a draw that fails/);
      assert.equal(r.autoClear, true);
      assert.equal(r.nextDiffering, 0);
    });

    it('leaves no console message and no page error behind', async () => {
      assert.deepEqual(await page.call('__harness__.messages'), []);
      assert.deepEqual(page.errors, []);
    });
  });
}
