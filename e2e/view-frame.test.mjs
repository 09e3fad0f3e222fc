// The view's frame loop on the rendering test page, in headless Chromium and
// in WebKitGTK: nothing is drawn while nothing changes, animated water keeps
// drawing unless motion is reduced, and a lost context comes back with the
// very picture it had.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { engines, serveHarness } from './view-harness.mjs';

const checks = join(dirname(fileURLToPath(import.meta.url)), '..', 'web', 'view', 'testing', 'frame-checks.ts');

const floors = (code, columns, rows) => Array.from({ length: rows }, () => code.repeat(columns));
/** Steps and a tower, so that shadows and sides show. */
const voidLevel = {
  slabs: [
    { top: 0, rows: floors('c', 6, 5) },
    { top: 1, rows: ['cc    ', 'cc  m ', '      ', '   p  ', '      '] },
    { top: 2, rows: ['c     ', '      ', '      ', '      ', '      '] },
  ],
  area: { x: 0, y: 0, columns: 6, rows: 5 },
  empty: 'void',
};
const waterLevel = {
  slabs: [{ top: 0, rows: ['      ', ' ccc  ', ' ccc  ', '      '] }],
  area: { x: 0, y: 0, columns: 6, rows: 4 },
  empty: 'water',
};

for (const [engine, open] of Object.entries(engines)) {
  describe(`the view's frames in ${engine}`, () => {
    let site;
    let page;
    before(async () => {
      site = await serveHarness([checks]);
      page = await open(site.url);
    });
    after(async () => {
      await page?.call('__frame__.unmount').catch(() => {});
      await page?.close();
      site?.close();
    });

    it('draws no frame for an idle void level, nor for water under reduced motion', async () => {
      await page.call('__frame__.mount', voidLevel, { waterEffect: false });
      assert.equal(await page.call('__frame__.framesIn', 1000), 0);
      await page.call('__frame__.mount', waterLevel, { reduced: true });
      assert.equal(await page.call('__frame__.framesIn', 1000), 0);
    });

    it('keeps drawing animated water', async () => {
      await page.call('__frame__.mount', waterLevel, {});
      // Every 33 ms at best; a software renderer on a loaded machine draws
      // far fewer, so the frames are counted until five have come, not
      // against the clock.
      let drawn = 0;
      for (const deadline = Date.now() + 30_000; drawn < 5 && Date.now() < deadline; ) {
        drawn += await page.call('__frame__.framesIn', 1000);
      }
      assert.ok(drawn >= 5, `${drawn} frames in 30 s`);
    });

    it('stops drawing while the context is lost and draws the same picture once it is back', async () => {
      await page.call('__frame__.mount', voidLevel, { waterEffect: false, reduced: true });
      const r = await page.call('__frame__.loseAndRestore');
      assert.equal(r.extension, true);
      assert.equal(r.lost, true);
      assert.equal(r.restored, true);
      assert.equal(r.framesWhileLost, 0);
      assert.equal(r.length, 0);
      assert.equal(r.pixels, 0, `${r.pixels} pixels differ, by up to ${r.most}`);
    });
  });
}
