// The rail's account and links in the app: the session, restoring a backup,
// and pages opened in the user's browser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { readFiles, statusFile, writeBackup, writeFiles } from './backups.mjs';
import { BUG_REPORT_URL, apiUrl, snack, start, startFakeWebService } from './home-kit.mjs';
import { click, clickWith, text, texts } from './page.mjs';
import { installSteamGame, saveFolder } from './steam.mjs';
import { waitFor } from './webdriver.mjs';

test('the account button names the kept session, and Sign out turns it to Guest with the focus on it', { skip: !apiUrl && 'no test web service' }, async (t) => {
  const keyring = ['service', 'com.tessaloom.desktop', 'user', 'session'];
  const service = await startFakeWebService({ port: Number(new URL(apiUrl).port), sessions: { 'home-token-1': 'Wren' } });
  t.after(() => service.close());
  execFileSync('secret-tool', ['store', '--label=Tessaloom session', ...keyring], { input: 'home-token-1' });
  t.after(() => {
    try {
      execFileSync('secret-tool', ['clear', ...keyring]);
    } catch {
      // Signing out took it away already.
    }
  });
  const { app } = await start(t, { helpDone: true });
  await waitFor(async () => (await app.exec("return document.querySelector('button.account').getAttribute('aria-label')")) === 'Wren');
  assert.equal(await text(app, 'button.account .label'), 'Wren');
  assert.equal(await text(app, 'button.account .initial'), 'W');
  await click(app, 'button.account');
  await click(app, '.mat-mdc-menu-panel .sign-out');
  await waitFor(async () => (await app.exec("return document.querySelector('button.account').getAttribute('aria-label')")) === 'Guest');
  await waitFor(async () => app.exec("return document.activeElement === document.querySelector('button.account')"));
  assert.equal(await app.invoke('session_token_load').then((r) => r.ok ?? null), null);
});

test('Restore backup… lists the prepared backups and restoring one brings that save back', async (t) => {
  const home = mkdtempSync(join(tmpdir(), 'tessaloom-home-'));
  const { root } = installSteamGame(home);
  const save = saveFolder(root);
  const current = { 'default/Status.sokoban_status': statusFile({ entries: [{ name: 'garden_01', solved: true }] }) };
  writeFiles(save, current);
  const backups = join(home, '.local', 'share', 'com.tessaloom.desktop', 'save-backups');
  const chosen = {
    'default/Status.sokoban_status': statusFile({ entries: [{ name: 'garden_01', solved: true }, { name: 'garden_02', solved: true }] }),
    'default/options.ini': 'volume=9\n',
  };
  writeBackup(backups, '2025-04-07T18-05-08Z', current);
  writeBackup(backups, '2025-04-07T18-05-09Z', chosen, { clean: true });
  const { app } = await start(t, { home, helpDone: true });
  await click(app, 'button.account');
  await click(app, '.mat-mdc-menu-panel .restore');
  await waitFor(async () => (await texts(app, 'app-restore-dialog .row')).length === 2);
  await click(app, 'app-restore-dialog .row');
  await click(app, 'app-restore-dialog mat-dialog-actions button:last-of-type');
  const said = await snack(app, /^Your save is back as it was on .*2025/);
  assert.match(said, /Apr 7, 2025|7 Apr 2025/);
  const now = readFiles(save);
  assert.deepEqual(Object.keys(now).sort(), Object.keys(chosen).sort());
  for (const [path, content] of Object.entries(chosen)) assert.ok(now[path].equals(Buffer.from(content)), path);
});

test('a middle click on Bug report opens the form in the browser and the app stays on its page', async (t) => {
  const { app } = await start(t, { helpDone: true });
  await clickWith(app, 'a.bug-report', 1);
  await waitFor(() => app.opened().includes(BUG_REPORT_URL));
  assert.match(await app.url(), /\/home$/);
  assert.equal((await app.windowHandles()).length, 1);
  await click(app, 'a.feature-request');
  await waitFor(() => app.opened().length === 2);
  assert.match(await app.url(), /\/home$/);
});
