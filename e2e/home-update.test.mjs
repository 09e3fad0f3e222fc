// The update offer on the home page, against the fake web service.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { apiUrl, restart, snack, start, startFakeWebService } from './home-kit.mjs';
import { click, find, text } from './page.mjs';
import { waitFor } from './webdriver.mjs';

test('the update is offered once, its mark stays, and Check for updates… opens it later or says there is none', { skip: !apiUrl && 'no test web service' }, async (t) => {
  const service = await startFakeWebService({ port: Number(new URL(apiUrl).port) });
  t.after(() => service.close());
  const configure = (config) =>
    fetch(`${apiUrl}/__fake/config`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(config) });
  await configure({
    update: {
      body: {
        version: '0.1.2',
        notes: 'Brighter water.',
        pub_date: '2026-12-01T00:00:00Z',
        platforms: { 'linux-x86_64': { url: `${apiUrl}/__fake/download/build`, signature: 'x' } },
      },
    },
  });
  let { app, home } = await start(t, { helpDone: true });
  await find(app, 'app-update-dialog', { timeout: 15000 });
  assert.equal(await app.exec("return localStorage.getItem('vqz.updateSeen')"), '0.1.2');
  await click(app, 'app-update-dialog .later');
  await waitFor(async () => (await app.exec("return document.querySelector('app-update-dialog')")) === null);
  assert.equal(await text(app, '.update-mark .label'), '0.1.2 available');

  ({ app } = await restart(t, app, home, { helpDone: true }));
  await find(app, '.update-mark', { timeout: 15000 });
  // The offer is decided right after the render that draws the mark; two
  // frames later a dialog it opened would be there.
  await app.execAsync('await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));');
  assert.equal(await app.exec("return document.querySelector('app-update-dialog')"), null);
  await click(app, 'button.account');
  await click(app, '.mat-mdc-menu-panel .check-updates');
  await find(app, 'app-update-dialog', { timeout: 15000 });
  await click(app, 'app-update-dialog .later');
  await waitFor(async () => (await app.exec("return document.querySelector('app-update-dialog')")) === null);

  await configure({ update: null });
  await click(app, 'button.account');
  await click(app, '.mat-mdc-menu-panel .check-updates');
  await snack(app, /^You have the latest version, 0\.1\.1\.$/);
});

