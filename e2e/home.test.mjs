// The home page in the real executable: the list, the session, the coach
// mark and the slot dialog, the level actions, copy and paste, restoring a
// backup, starting the game, the feedback links and the update offer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, unlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

import { readFiles, statusFile, writeBackup, writeFiles } from './backups.mjs';
import { launch } from './harness.mjs';
import { click, clickWith, find, text, texts, type, waitText } from './page.mjs';
import { installSteamGame, saveFolder, startFakeGame } from './steam.mjs';
import { waitFor } from './webdriver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const { startFakeWebService } = await import(join(here, '..', 'testing', 'fake-web-service.mjs'));
const apiUrl = process.env.TESSALOOM_API_URL;

const BUG_REPORT_URL = 'https://github.com/tessaloom/tessaloom/issues/new?template=bug_report.yml';

const levelId = (n) => `0191e5a2-7c3b-7d40-8e21-${String(n).padStart(12, '0')}`;
const level = (n, name) => ({
  format: 2,
  id: levelId(n),
  name,
  size: { columns: 2, rows: 1 },
  empty: 'void',
  blocks: [{ top: 0, rows: ['cc'] }],
  objects: [{ kind: 'warrior', x: 0, y: 0, z: 0, facing: 'south' }],
});

/** A home with the synthetic game, the app started on it and on its home page. */
async function start(t, { home = mkdtempSync(join(tmpdir(), 'tessaloom-home-')), levels = [], helpDone = false, env } = {}) {
  const steam = installSteamGame(home);
  const app = await launch({ home, env });
  t.after(() => app.close());
  if (helpDone) await app.exec("localStorage.setItem('vqz.gameHelp', 'done'); return null;");
  for (const [n, name] of levels) {
    const saved = await app.invoke('level_save', { content: level(n, name), history: null });
    assert.ok(saved.ok, JSON.stringify(saved));
  }
  await waitFor(async () => /\/home$/.test(await app.url()), { timeout: 10000 });
  await waitFor(async () => (await texts(app, 'app-my-levels .row .name')).length === levels.length || levels.length === 0);
  return { app, home, ...steam };
}

/** Ends the app without removing its home, so it can start again on it. */
async function restart(t, app, home, options = {}) {
  await app.quit();
  await app.exitCode();
  unlinkSync(join(home, 'exit-code'));
  return start(t, { home, ...options });
}

const rowNames = (app) => texts(app, 'app-my-levels .row .name');
const snack = (app, wanted) => waitText(app, '.mat-mdc-snack-bar-label', (t) => t !== null && wanted.test(t), { timeout: 10000 });
/** The text of the tooltip Material ties to an element, or '' without one. */
const tooltip = (app, css) =>
  app.exec(`const e = document.querySelector(arguments[0]);
    const id = e && e.getAttribute('aria-describedby');
    const d = id && id.split(' ').map((i) => document.getElementById(i)).find((n) => n && n.closest('.cdk-describedby-message-container'));
    return d ? d.textContent.trim() : '';`, css);

test('the splash hands over to the list, and sorting by name holds after a restart', async (t) => {
  let { app, home } = await start(t, { levels: [[1, 'Level 10'], [2, 'level 2'], [3, 'Apple']], helpDone: true });
  assert.deepEqual(await rowNames(app), ['Apple', 'level 2', 'Level 10']);
  await click(app, 'app-my-levels .sort');
  await click(app, '.mat-mdc-menu-panel button[role="menuitemradio"]:last-of-type');
  await waitFor(async () => (await rowNames(app))[0] === 'Apple' && (await rowNames(app))[1] === 'level 2');
  assert.equal(await app.exec("return localStorage.getItem('vqz.levelSort')"), 'name');
  await app.invoke('level_save', { content: level(4, 'Bridge'), history: null });
  await waitFor(async () => JSON.stringify(await rowNames(app)) === JSON.stringify(['Apple', 'Bridge', 'level 2', 'Level 10']));
  ({ app } = await restart(t, app, home, { levels: [] }));
  await waitFor(async () => (await rowNames(app)).length === 4);
  assert.deepEqual(await rowNames(app), ['Apple', 'Bridge', 'level 2', 'Level 10']);
});

test('the account button names the kept session, and Sign out turns it to Guest with the focus on it', { skip: !apiUrl && 'no test web service' }, async (t) => {
  const keyring = ['service', 'com.tessaloom.desktop', 'user', 'session'];
  const service = await startFakeWebService({ port: Number(new URL(apiUrl).port), sessions: { 'home-token-1': 'Wren' } });
  t.after(() => service.close());
  execFileSync('secret-tool', ['store', '--label=Tessaloom session', ...keyring], { input: 'home-token-1' });
  t.after(() => execFileSync('secret-tool', ['clear', ...keyring]));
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

test('the coach mark stands over the first slot button; choosing a slot shows it on the row and ends the help for good', async (t) => {
  const { app, home } = await start(t, { levels: [[1, 'Yard']] });
  await find(app, 'app-game-help circle.ring');
  await waitFor(async () =>
    app.exec(`const b = document.querySelector('app-my-levels .row .slot').getBoundingClientRect();
      const c = document.querySelector('app-game-help circle.ring');
      return Math.abs(Number(c.getAttribute('cx')) - (b.x + b.width / 2)) < 1 && Math.abs(Number(c.getAttribute('cy')) - (b.y + b.height / 2)) < 1;`),
  );
  assert.equal(await app.exec('return document.activeElement.closest("app-game-help") !== null'), true);
  await click(app, 'app-my-levels .row .slot');
  await click(app, 'app-slot-dialog button.slot[data-slot="3"]');
  await click(app, 'app-slot-dialog .ok');
  await waitText(app, 'app-my-levels .row .slot', '3');
  await waitFor(async () => (await app.exec("return document.querySelector('app-game-help')")) === null);
  assert.equal(await app.exec("return localStorage.getItem('vqz.gameHelp')"), 'done');
  // Out of the game again, the help stays away.
  await app.invoke('level_set_slot', { id: levelId(1), slot: null });
  await waitFor(async () => (await app.exec("return document.querySelector('app-my-levels .row .slot').getAttribute('aria-label')")) === 'Add Yard to the game');
  assert.equal(await app.exec("return document.querySelector('app-game-help')"), null);
  void home;
});

test('Duplicate, then Delete through the confirmation dialog; Open and New level open editors, and an open level cannot be deleted', async (t) => {
  const { app } = await start(t, { levels: [[1, 'Yard']], helpDone: true });
  await click(app, 'app-my-levels .row .more');
  await click(app, '.mat-mdc-menu-panel .duplicate');
  await waitFor(async () => JSON.stringify(await rowNames(app)) === JSON.stringify(['Yard (copy)', 'Yard']));
  await snack(app, /^Duplicated as “Yard \(copy\)”$/);

  await click(app, 'app-my-levels .row .more');
  await click(app, '.mat-mdc-menu-panel .delete');
  assert.equal(await text(app, 'app-confirmation-dialog h2'), 'Delete level');
  assert.equal(await text(app, 'app-confirmation-dialog .item'), 'Yard (copy)');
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

test('Copy JSON puts the export text on the clipboard, and pasting it imports a new level of the same name', async (t) => {
  const { app } = await start(t, { levels: [[1, 'Yard']], helpDone: true });
  await click(app, 'app-my-levels .row .more');
  await click(app, '.mat-mdc-menu-panel .copy');
  await snack(app, /^Copied to clipboard$/);
  const stored = (await app.invoke('level_get', { id: levelId(1) })).ok.content;
  const { id: _id, ...withoutId } = stored;
  const clipboard = execFileSync('xclip', ['-selection', 'clipboard', '-o'], { encoding: 'utf8' });
  // The content without its id, two spaces deep, a line feed at the end.
  assert.deepEqual(JSON.parse(clipboard), withoutId);
  assert.equal(clipboard, JSON.stringify(JSON.parse(clipboard), null, 2) + '\n');
  assert.ok(clipboard.startsWith('{\n  "format": 2,\n'));

  await click(app, 'app-my-levels .import');
  await click(app, '.mat-mdc-menu-panel .paste');
  await find(app, 'app-import-dialog textarea');
  await app.exec(`const f = document.querySelector('app-import-dialog textarea');
    f.value = arguments[0]; f.dispatchEvent(new Event('input', { bubbles: true })); return null;`, clipboard);
  await click(app, 'app-import-dialog button[type="submit"]');
  await snack(app, /^Imported “Yard”$/);
  const listed = (await app.invoke('level_list', { known: [] })).ok;
  assert.equal(listed.length, 2);
  assert.deepEqual(listed.map((l) => l.name), ['Yard', 'Yard']);
  assert.notEqual(listed[0].id, listed[1].id);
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

test('Start game follows the running game, fails to launch with Try again, and says when the game is gone', async (t) => {
  const { app, game, exe } = await start(t, { levels: [[1, 'Yard']], helpDone: true });
  const startLabel = () => app.exec("return document.querySelector('button.start').textContent.replace(/play_arrow|restart_alt/, '').trim()");
  await waitFor(async () => (await app.exec("return document.querySelector('button.start').getAttribute('aria-disabled')")) !== 'true');
  const running = startFakeGame(exe);
  t.after(() => running.kill('SIGKILL'));
  await waitFor(async () => (await startLabel()) === 'Restart game', { timeout: 8000 });
  running.kill('SIGTERM');
  const ended = Date.now();
  await waitFor(async () => (await startLabel()) === 'Start game', { timeout: 5000 });
  assert.ok(Date.now() - ended < 3500, 'back to Start game within 3 s of the exit');

  await click(app, 'button.start');
  await waitText(app, 'app-launch-dialog .failure', "Couldn't start the game.", { timeout: 15000 });
  assert.deepEqual(await texts(app, 'app-launch-dialog mat-dialog-actions button'), ['Close', 'Try again']);
  rmSync(game, { recursive: true, force: true });
  await click(app, 'app-launch-dialog mat-dialog-actions button:first-of-type');
  await waitFor(async () => (await tooltip(app, 'button.start')) === "Gloamreach isn't installed", { timeout: 8000 });
  assert.equal(await app.exec("return document.querySelector('button.start').getAttribute('aria-disabled')"), 'true');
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
  await new Promise((resolve) => setTimeout(resolve, 1000));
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

void existsSync;
void type;
