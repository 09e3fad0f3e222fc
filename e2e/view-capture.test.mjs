// The level's picture taken from the view on the rendering test page, in
// headless Chromium and in WebKitGTK: its size, that no ghost, overlay or
// guide reaches it, and that the on-screen view is back before the PNG is.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { engines, serveHarness } from './view-harness.mjs';

const checks = join(dirname(fileURLToPath(import.meta.url)), '..', 'web', 'view', 'testing', 'capture-checks.ts');

for (const [engine, open] of Object.entries(engines)) {
  describe(`the view's capture in ${engine}`, () => {
    let site;
    let page;
    let captured;
    const capture = () => (captured ??= page.call('__capture__.captureCheck'));
    before(async () => {
      site = await serveHarness([checks]);
      page = await open(site.url);
    });
    after(async () => {
      await page?.close();
      site?.close();
    });

    it('a 300 × 200 canvas at ratio 2 gives a 1280 × 720 PNG without the marks, north at the top', async () => {
      const r = await capture();
      assert.equal(r.failed, undefined, r.failed);
      assert.equal(r.type, 'image/png');
      assert.deepEqual([r.width, r.height], [1280, 720]);
      assert.deepEqual(r.withMarks, [0, 0, 0, 0], 'pixels the marks changed, by quarter');
      for (const [quarter, n] of r.control.entries())
        assert.ok(n > 100, `the control shows no mark in quarter ${quarter}: ${r.control}`);
      const [nr, , nb] = r.north;
      const [sr, , sb] = r.south;
      assert.ok(nr > nb + 60, `north ${r.north}`);
      assert.ok(sb > sr + 60, `south ${r.south}`);
    });

    it('size, ratio and every visibility are back before the PNG arrives', async () => {
      const r = await capture();
      assert.deepEqual(r.before, { ratio: 2, size: [300, 200], buffer: [600, 400], visible: r.before.visible });
      assert.deepEqual(r.before.visible, [true, true, false, false, true, true, true]);
      assert.deepEqual(r.atBlob, r.before);
      assert.deepEqual(r.after, r.before);
      assert.equal(r.changes, 1);
    });

    it('a throwing draw answers null with everything put back at once', async () => {
      const r = await page.call('__capture__.throwingCheck');
      assert.equal(r.answer, null);
      assert.deepEqual(r.atOnce, r.before);
      assert.deepEqual(r.after, r.before);
      assert.equal(r.changes, 1);
    });

    it('leaves no console message and no page error behind', async () => {
      assert.deepEqual(await page.call('__harness__.messages'), []);
      assert.deepEqual(page.errors, []);
    });
  });
}
