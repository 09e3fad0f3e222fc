// The level's picture taken from the view's own frame loop and scene on the
// rendering test page, in headless Chromium and in WebKitGTK: the on-screen
// camera is orbited, panned and zoomed, the picture still shows the level
// from the south (its red north half above its blue south half), and the
// screen shows the same view again afterwards.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { engines, serveHarness } from './view-harness.mjs';

const testing = join(dirname(fileURLToPath(import.meta.url)), '..', 'web', 'view', 'testing');

for (const [engine, open] of Object.entries(engines)) {
  describe(`the capture of the view's frame in ${engine}`, () => {
    let site;
    let page;
    before(async () => {
      site = await serveHarness([join(testing, 'view-capture-checks.ts')]);
      page = await open(site.url);
    });
    after(async () => {
      await page?.close();
      site?.close();
    });

    it('an orbited, panned and zoomed view gives a 1280 × 720 PNG from the south, and comes back as it was', async () => {
      const r = await page.call('__viewCapture__.orbitedCheck');
      assert.equal(r.failed, undefined, r.failed);
      assert.equal(r.type, 'image/png');
      assert.deepEqual([r.width, r.height], [1280, 720]);
      const [nr, , nb] = r.north;
      const [sr, , sb] = r.south;
      assert.ok(nr > nb + 60, `north is red: ${r.north}`);
      assert.ok(sb > sr + 60, `south is blue: ${r.south}`);
      // The ground lies under the picture's camera (the level's middle, no
      // pan) while it draws, not where the user's pan put it.
      assert.deepEqual(r.groundAtRender.slice(0, 2), [2.5, -2.5]);
      assert.notDeepEqual(r.before.base.slice(0, 2), [2.5, -2.5]);
      assert.equal(r.before.ratio, 2);
      const screen = { ratio: r.before.ratio, size: r.before.size, buffer: r.before.buffer, marks: r.before.marks };
      assert.deepEqual(r.atOnce, screen, 'size, ratio and marks are back when the capture answers');
      // The ground and the camera come back with the next frame, which may
      // come after the PNG (WebKitGTK's often arrives first).
      const atBlob = { ratio: r.atBlob.ratio, size: r.atBlob.size, buffer: r.atBlob.buffer, marks: r.atBlob.marks };
      assert.deepEqual(atBlob, screen, 'and already when the PNG arrived');
      assert.deepEqual(r.after, r.before, 'the next frame puts the camera and the ground back');
      assert.equal(r.moved.pixels, 0, `${r.moved.pixels} pixels of the screen differ, by up to ${r.moved.most}`);
    });

    it('answers null without drawing while a pointer gesture runs', async () => {
      assert.deepEqual(await page.call('__viewCapture__.gestureCheck'), { answer: null, frames: 0 });
    });

    it('draws once for a level with animated water when nothing else runs', async () => {
      const r = await page.call('__viewCapture__.waterCheck');
      assert.deepEqual(r, { picture: true, frames: 1, animated: true });
    });

    it('leaves no console message and no page error behind', async () => {
      assert.deepEqual(await page.call('__harness__.messages'), []);
      assert.deepEqual(page.errors, []);
    });
  });
}
