// The level menu's actions in the app, with editor windows opening.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { level, levelId, rowNames, snack, start } from './home-kit.mjs';
import { click, waitText } from './page.mjs';
import { waitFor } from './webdriver.mjs';

test('Duplicate, then Delete through the confirmation dialog; Open and New level open editors, and an open level cannot be deleted', async (t) => {
  const { app } = await start(t, { levels: [[1, 'Yard']], helpDone: true });
  await click(app, 'app-my-levels .row .more');
  await click(app, '.mat-mdc-menu-panel .duplicate');
  await waitFor(async () => JSON.stringify(await rowNames(app)) === JSON.stringify(['Yard (copy)', 'Yard']));
  await snack(app, /^Duplicated as “Yard \(copy\)”$/);

  await click(app, 'app-my-levels .row .more');
  await click(app, '.mat-mdc-menu-panel .delete');
  // The dialog's texts fill in at its first render, after it is on the page.
  await waitText(app, 'app-confirmation-dialog h2', 'Delete level');
  await waitText(app, 'app-confirmation-dialog .item', 'Yard (copy)');
  await click(app, 'app-confirmation-dialog .confirm');
  await waitFor(async () => JSON.stringify(await rowNames(app)) === JSON.stringify(['Yard']));
  await waitFor(async () => app.exec("return document.activeElement === document.querySelector('app-my-levels .heading')"));

  await click(app, 'app-my-levels .row .open');
  await waitFor(async () => (await app.windowHandles()).length === 2, { timeout: 15000 });
  const main = await app.switchToLabel('main');
  await waitFor(async () => {
    await click(app, 'app-my-levels .row .more');
    const disabled = await app.exec("return document.querySelector('.mat-mdc-menu-panel .delete').getAttribute('aria-disabled')");
    if (disabled !== 'true') await app.exec("document.querySelector('.mat-mdc-menu-panel .delete').closest('.cdk-overlay-container').querySelector('.cdk-overlay-backdrop').click(); return null;");
    return disabled === 'true';
  });
  await click(app, '.mat-mdc-menu-panel .delete');
  assert.equal(await app.exec("return document.querySelector('app-confirmation-dialog')"), null);
  assert.deepEqual(await rowNames(app), ['Yard']);

  await app.exec("document.querySelector('.cdk-overlay-backdrop')?.click(); return null;");
  await click(app, 'app-my-levels .new');
  await waitFor(async () => (await app.windowHandles()).length === 3, { timeout: 15000 });
  const urls = [];
  for (const handle of await app.windowHandles()) {
    if (handle === main) continue;
    await app.switchToWindow(handle);
    urls.push(new URL(await app.url()).pathname);
  }
  assert.deepEqual(urls.sort(), ['/editor', `/editor/${levelId(1)}`]);
});
