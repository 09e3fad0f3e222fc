import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  chmodSync,
  copyFileSync,
  existsSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  rmSync,
  statSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

import { binary, launch } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..');
const { startFakeWebService } = await import(join(root, 'testing', 'fake-web-service.mjs'));
const apiUrl = process.env.TESSALOOM_API_URL;
const standIn = process.env.TESSALOOM_FAKE_UPDATE;

const sha256 = (path) => createHash('sha256').update(readFileSync(path)).digest('hex');
const sign = (path) =>
  execFileSync(join(root, 'scripts', 'sign-release'), [path, '0.1.2', join(root, 'testing', 'update-key', 'test-update-key.sec')], {
    encoding: 'utf8',
  }).trim();

const id = '0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0f';
const level = {
  format: 2,
  id,
  name: 'Update yard',
  size: { columns: 2, rows: 1 },
  empty: 'void',
  blocks: [{ top: 0, rows: ['cc'] }],
  objects: [{ kind: 'warrior', x: 0, y: 0, z: 0, facing: 'south' }],
};

// The build tree's executable is never replaced: the app runs from a copy,
// in a folder of the test's own.
function programCopy(t) {
  const folder = mkdtempSync(join(tmpdir(), 'tessaloom-e2e-update-'));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  const copy = join(folder, 'tessaloom');
  copyFileSync(binary, copy);
  chmodSync(copy, statSync(binary).mode & 0o7777);
  return { folder, copy };
}

const dialogText = (app, selector) =>
  app.exec(`const e = document.querySelector('app-update-dialog ${selector}'); return e ? e.textContent.trim() : null;`);

// Has the fake web service offer 0.1.2, signed with `signature`, served as
// `download` (the fake's download entry: a path and how it is sent).
const offerUpdate = (signature, download) =>
  fetch(`${apiUrl}/__fake/config`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      update: {
        body: {
          version: '0.1.2',
          notes: 'Brighter water.',
          pub_date: '2026-12-01T00:00:00Z',
          platforms: { 'linux-x86_64': { url: `${apiUrl}/__fake/download/build`, signature } },
        },
      },
      downloads: { build: download },
    }),
  });

// Checks for an update, finds 0.1.2 and opens its dialog.
async function openOfferedUpdate(app) {
  // The hook is there once the main page has started.
  await waitFor(async () => (await app.exec('return !!window.__TESSALOOM_TEST__')) === true, { timeout: 20000 });
  const found = await app.execAsync('return await window.__TESSALOOM_TEST__.updateCheck();');
  assert.equal(found.ok?.version, '0.1.2', JSON.stringify(found));
  assert.equal(await app.exec('return window.__TESSALOOM_TEST__.openUpdateDialog();'), true);
  // The dialog's texts fill in at its first render, after its elements are on the page.
  await waitFor(async () => /Tessaloom 0\.1\.2 is ready\./.test((await dialogText(app, '.summary')) ?? ''));
}

test(
  'the app offers 0.1.2, refuses a tampered download, gets the editors closed, installs and starts the new build',
  {
    skip: (!apiUrl || !standIn) && 'no test web service or stand-in',
  },
  async (t) => {
    const { folder, copy } = programCopy(t);
    const original = sha256(copy);
    // A program still runs with bytes after its end; these make the
    // download long enough to be seen climbing.
    const build = join(folder, 'build');
    writeFileSync(build, Buffer.concat([readFileSync(standIn), Buffer.alloc(4 * 1024 * 1024, 7)]));
    const tampered = join(folder, 'tampered');
    writeFileSync(tampered, Buffer.concat([readFileSync(build), Buffer.from('!')]));
    const signature = sign(build);
    const marker = join(folder, 'marker');

    const port = Number(new URL(apiUrl).port);
    const service = await startFakeWebService({ port });
    t.after(() => service.close());
    const offer = (path, more = {}) => offerUpdate(signature, { path, ...more });
    await offer(tampered);

    const app = await launch({ env: { TESSALOOM_BINARY: copy, TESSALOOM_FAKE_UPDATE_MARKER: marker } });
    t.after(() => app.close());

    await openOfferedUpdate(app);
    await waitFor(async () => (await dialogText(app, '.body')) === 'Brighter water.');

    await app.exec(`document.querySelector('app-update-dialog .main').click();`);
    await waitFor(async () => (await dialogText(app, '[role="alert"]')) !== null, { timeout: 20000 });
    assert.equal(await dialogText(app, '[role="alert"]'), "The update couldn't be verified, so it wasn't installed.");
    assert.equal(sha256(copy), original);

    // The real build now, in paced pieces; an editor window is open.
    await offer(build, { pieceSize: 256 * 1024, paceMs: 60 });
    assert.equal((await app.invoke('level_save', { content: level })).ok.id, id);
    const main = (await app.windowHandles())[0];
    await app.invoke('open_level_editor', { levelId: id, newLevelName: 'New level', background: [24, 28, 36], theme: null });
    await waitFor(async () => (await app.windowHandles()).length === 2, { timeout: 20000 });
    await app.switchToWindow(main);
    await app.exec(`
      window.__statuses = [];
      const status = document.querySelector('app-update-dialog .status');
      new MutationObserver(() => {
        const text = status.textContent.trim();
        if (text && window.__statuses.at(-1) !== text) {
          window.__statuses.push(text);
          if (text.startsWith('Downloading') && window.__downloadingAt === undefined) window.__downloadingAt = Date.now();
        }
      }).observe(status, { subtree: true, childList: true, characterData: true });
      document.querySelector('app-update-dialog .main').click();`);

    // Read what the dialog said until the app is gone. The editor must be
    // closed before the download starts: a look at the windows that still
    // found the editor, asked after the first "Downloading" status, is the
    // fault. Both clocks are this machine's.
    let statuses = [];
    let editorSeenAt = 0;
    let downloadingAt = null;
    for (const deadline = Date.now() + 120000; Date.now() < deadline; ) {
      const asked = Date.now();
      const windows = (await app.windowHandles().catch(() => null))?.length ?? null;
      const seen = await app.exec('return [window.__statuses, window.__downloadingAt ?? null]').catch(() => null);
      if (!seen) break;
      [statuses, downloadingAt] = seen;
      if (windows === 2) editorSeenAt = asked;
    }
    assert.equal(await app.exitCode(30000), 0);
    assert.equal(statuses[0], 'Waiting for the level editors to close…');
    assert.notEqual(downloadingAt, null, statuses.join(' | '));
    assert.ok(editorSeenAt < downloadingAt, 'the editor was still open when the download started');
    const percents = statuses.map((s) => /^Downloading… (\d+)%$/.exec(s)).filter(Boolean).map((m) => Number(m[1]));
    assert.ok(percents.length >= 2, statuses.join(' | '));
    assert.deepEqual(percents, [...percents].sort((a, b) => a - b));
    await waitFor(() => existsSync(marker), { timeout: 10000 });
    assert.equal(sha256(copy), sha256(build));
    assert.ok(readFileSync(marker, 'utf8').split('\n').includes('--automation'), 'the new build got the app\'s arguments');

    const downloads = (await (await fetch(`${apiUrl}/__fake/requests`)).json()).filter((r) => r.path === '/__fake/download/build');
    assert.equal(downloads.length, 2);
  },
);

// The download files beside the program and their sizes.
const downloadFiles = (folder) =>
  readdirSync(folder)
    .filter((name) => /^\.tessaloom-update-[A-Za-z0-9]{6}$/.test(name))
    .map((name) => ({ name, size: statSync(join(folder, name)).size }));

// The sizes of the files without a name in `folder` that the process `pid`
// holds open: a download under way has no name until it is put in place.
const unnamedFiles = (pid, folder) =>
  readdirSync(`/proc/${pid}/fd`).flatMap((fd) => {
    try {
      if (!readlinkSync(`/proc/${pid}/fd/${fd}`).startsWith(`${folder}/#`)) return [];
      return [statSync(`/proc/${pid}/fd/${fd}`).size];
    } catch {
      return [];
    }
  });

// The app's own process: the one started from `program`.
const processOf = (program) =>
  readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .find((pid) => {
      try {
        return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0] === program;
      } catch {
        return false;
      }
    });

test(
  'an update download that the app does not live to end leaves no file beside the program, and a leftover goes at the next check',
  {
    skip: (!apiUrl || !standIn) && 'no test web service or stand-in',
  },
  async (t) => {
    const { folder, copy } = programCopy(t);
    const build = join(folder, 'build');
    writeFileSync(build, Buffer.concat([readFileSync(standIn), Buffer.alloc(4 * 1024 * 1024, 7)]));

    const port = Number(new URL(apiUrl).port);
    const service = await startFakeWebService({ port });
    t.after(() => service.close());
    // A download that stops sending after its first megabyte and stays open.
    const offered = await offerUpdate(sign(build), { path: build, stallAfter: 1024 * 1024 });
    assert.equal(offered.status, 204);

    const startDownload = async () => {
      const app = await launch({ env: { TESSALOOM_BINARY: copy } });
      t.after(() => app.close());
      await openOfferedUpdate(app);
      await app.exec(`document.querySelector('app-update-dialog .main').click();`);
      const pid = processOf(copy);
      assert.ok(pid, 'the app is running from its copy');
      await waitFor(() => unnamedFiles(pid, folder).some((size) => size > 0), { timeout: 20000 });
      assert.deepEqual(downloadFiles(folder), []);
      return { app, pid };
    };

    // Asked to quit during the download, the app takes its file with it.
    const quitting = await startDownload();
    await quitting.app.exec("window.__TESSALOOM__.invoke('app_exit', {}).catch(() => {}); return null;").catch(() => null);
    assert.equal(await quitting.app.exitCode(20000), 0);
    assert.deepEqual(downloadFiles(folder), []);

    // Killed, it leaves nothing either: the file never had a name.
    const killed = await startDownload();
    process.kill(Number(killed.pid), 'SIGKILL');
    assert.notEqual(await killed.app.exitCode(20000), 0);
    assert.deepEqual(readdirSync(folder).sort(), ['build', 'tessaloom']);

    // A file killed in the moment it had one stays until the next start's check.
    writeFileSync(join(folder, '.tessaloom-update-k1lled'), Buffer.alloc(64 * 1024, 7));
    assert.equal(downloadFiles(folder).length, 1);

    const next = await launch({ env: { TESSALOOM_BINARY: copy } });
    t.after(() => next.close());
    await waitFor(async () => (await next.exec('return !!window.__TESSALOOM_TEST__')) === true, { timeout: 20000 });
    const found = await next.execAsync('return await window.__TESSALOOM_TEST__.updateCheck();');
    assert.equal(found.ok?.version, '0.1.2', JSON.stringify(found));
    await waitFor(() => downloadFiles(folder).length === 0, { timeout: 10000 });
    assert.deepEqual(readdirSync(folder).sort(), ['build', 'tessaloom']);
  },
);

// Every file and folder under `folder`, relative to it.
const everythingIn = (folder) => readdirSync(folder, { recursive: true }).map(String).sort();

const installApp = (...args) =>
  spawnSync(join(root, 'scripts', 'install-app'), args, { encoding: 'utf8' });

// Installing over what is there is taken as the installer's own, and
// uninstalling keeps nothing back as changed.
function installAgainAndUninstall(prefix) {
  const again = installApp('install', prefix, binary);
  assert.equal(again.status, 0, again.stderr);
  assert.doesNotMatch(again.stderr, /didn't write|nothing installed/);
  const removed = installApp('uninstall', prefix);
  assert.equal(removed.status, 0, removed.stderr);
  assert.doesNotMatch(removed.stderr, /kept/);
}

// The stand-in build, a megabyte longer than the stand-in, offered as 0.1.2
// by a fake web service for the test's length.
async function offerStandInBuild(t) {
  const folder = mkdtempSync(join(tmpdir(), 'tessaloom-e2e-update-'));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  const build = join(folder, 'build');
  writeFileSync(build, Buffer.concat([readFileSync(standIn), Buffer.alloc(1024 * 1024, 7)]));
  const port = Number(new URL(apiUrl).port);
  const service = await startFakeWebService({ port });
  t.after(() => service.close());
  const offered = await offerUpdate(sign(build), { path: build });
  assert.equal(offered.status, 204);
  return { folder, build };
}

// The prefix's bin folder as the installer meets it: its own, or a link the
// user made to a folder on another disk, which the kernel names the running
// program by.
const binLayouts = [
  { what: 'in the prefix\'s own bin folder', link: false },
  { what: 'in a bin folder that is a link to another disk', link: true },
];

for (const layout of binLayouts) test(
  `a program that make install put in place ${layout.what} and the app updated is still the installer's: installed again and uninstalled, nothing is refused or left`,
  {
    skip: (!apiUrl || !standIn) && 'no test web service or stand-in',
  },
  async (t) => {
    const prefix = mkdtempSync(join(tmpdir(), 'tessaloom-e2e-prefix-'));
    t.after(() => rmSync(prefix, { recursive: true, force: true }));
    const disk = mkdtempSync(join(tmpdir(), 'tessaloom-e2e-disk-'));
    t.after(() => rmSync(disk, { recursive: true, force: true }));
    if (layout.link) symlinkSync(disk, join(prefix, 'bin'));
    const installed = installApp('install', prefix, binary);
    assert.equal(installed.status, 0, installed.stderr);
    const program = join(prefix, 'bin', 'tessaloom');
    const record = join(prefix, 'share', 'tessaloom', 'installed-files');
    assert.ok(readFileSync(record, 'utf8').includes(`file ${sha256(program)} bin/tessaloom\n`));

    const { folder, build } = await offerStandInBuild(t);
    const marker = join(folder, 'marker');

    const app = await launch({ env: { TESSALOOM_BINARY: program, TESSALOOM_FAKE_UPDATE_MARKER: marker } });
    t.after(() => app.close());
    await openOfferedUpdate(app);
    await app.exec(`document.querySelector('app-update-dialog .main').click();`);
    assert.equal(await app.exitCode(60000), 0);
    await waitFor(() => existsSync(marker), { timeout: 10000 });
    assert.equal(sha256(program), sha256(build));
    const updated = readFileSync(record, 'utf8');
    assert.ok(updated.includes(`file ${sha256(build)} bin/tessaloom\n`), updated);
    assert.equal(updated.match(/ bin\/tessaloom$/gm)?.length, 1, updated);
    assert.deepEqual(readdirSync(join(prefix, 'share', 'tessaloom')), ['installed-files']);

    installAgainAndUninstall(prefix);
    // The user's link and the folder it leads to stay.
    assert.deepEqual(everythingIn(prefix), layout.link ? ['bin'] : []);
    assert.deepEqual(everythingIn(disk), []);
  },
);

test(
  'an update while an install holds its record leaves the program as installed and offers to try again; installed again and uninstalled, nothing is left',
  {
    skip: (!apiUrl || !standIn) && 'no test web service or stand-in',
  },
  async (t) => {
    const prefix = mkdtempSync(join(tmpdir(), 'tessaloom-e2e-prefix-'));
    t.after(() => rmSync(prefix, { recursive: true, force: true }));
    const installed = installApp('install', prefix, binary);
    assert.equal(installed.status, 0, installed.stderr);
    const program = join(prefix, 'bin', 'tessaloom');
    const installedHash = sha256(program);
    const recordFolder = join(prefix, 'share', 'tessaloom');
    const record = readFileSync(join(recordFolder, 'installed-files'), 'utf8');

    await offerStandInBuild(t);

    // An install holds its record's folder, as scripts/install-app does,
    // until the test lets go (its input ends). bash by name: flock -c runs
    // whatever $SHELL is.
    const holder = spawn('flock', [recordFolder, 'bash', '-c', 'echo held; read -r _'], {
      stdio: ['pipe', 'pipe', 'inherit'],
    });
    const holderEnded = new Promise((resolve) => holder.on('exit', resolve));
    t.after(() => holder.kill());
    let said = '';
    holder.stdout.on('data', (data) => (said += data));
    await waitFor(() => said.includes('held'), { timeout: 10000 });

    const app = await launch({ env: { TESSALOOM_BINARY: program } });
    t.after(() => app.close());
    await openOfferedUpdate(app);
    await app.exec(`document.querySelector('app-update-dialog .main').click();`);
    // The update waits ten seconds for the install before it gives up; one
    // that went ahead would end the app instead.
    const alert = () => dialogText(app, '[role="alert"]').catch(() => 'the app has gone');
    await waitFor(async () => (await alert()) !== null, { timeout: 60000 });
    assert.equal(sha256(program), installedHash, 'the update replaced the program while the install ran');
    assert.equal(await alert(), 'An install of Tessaloom is under way; try again once it has finished.');
    assert.equal(await dialogText(app, '.main'), 'Try again');
    assert.equal(sha256(program), installedHash);
    assert.deepEqual(readdirSync(join(prefix, 'bin')), ['tessaloom']);
    assert.equal(readFileSync(join(recordFolder, 'installed-files'), 'utf8'), record);

    holder.stdin.end();
    await holderEnded;
    await app.exec("window.__TESSALOOM__.invoke('app_exit', {}).catch(() => {}); return null;").catch(() => null);
    assert.equal(await app.exitCode(20000), 0);

    installAgainAndUninstall(prefix);
    assert.deepEqual(everythingIn(prefix), []);
  },
);
