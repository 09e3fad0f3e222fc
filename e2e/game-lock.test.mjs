// Two copies of the app on one data folder (the second let in beside the
// first by the test build, as only one copy runs on a folder): while one is
// in the middle of a launch, the other may not launch, restore a save or
// install an update; once the first is done, the second launches.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch } from './harness.mjs';
import { level } from './home-kit.mjs';
import { installFakeSteam, installSyntheticGame } from './steam.mjs';
import { waitFor } from './webdriver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..');
const { startFakeWebService } = await import(join(root, 'testing', 'fake-web-service.mjs'));
const apiUrl = process.env.TESSALOOM_API_URL;

const startLaunch = `window.__steps = [];
  window.__launched = null;
  await window.__TESSALOOM__.listen('game-launch-step', (e) => window.__steps.push(e.payload));
  window.__TESSALOOM__.invoke('game_launch', {}).then(
    (ok) => { window.__launched = { ok: ok ?? null }; },
    (e) => { window.__launched = { err: String(e) }; });
  return null;`;

const restore = `const channel = new window.__TESSALOOM__.Channel(() => {});
  return await window.__TESSALOOM__.invoke('save_restore', { name: '2025-04-07T18-05-09Z', steps: channel });`;

const install = `const channel = new window.__TESSALOOM__.Channel(() => {});
  return await window.__TESSALOOM__.invoke('update_install', { progress: channel });`;

test('a launch held in one copy of the app keeps the other copy off the game until it ends', { skip: !apiUrl && 'no test web service' }, async (t) => {
  const home = mkdtempSync(join(tmpdir(), 'tessaloom-lock-'));
  t.after(() => rmSync(home, { recursive: true, force: true }));
  const { exe } = installSyntheticGame(home);
  const steam = installFakeSteam(home, exe);
  t.after(() => {
    const pid = steam.gamePid();
    if (pid) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // Gone already.
      }
    }
  });
  const service = await startFakeWebService({ port: Number(new URL(apiUrl).port) });
  t.after(() => service.close());
  const build = join(home, 'build');
  writeFileSync(build, 'a build that is never downloaded');
  const signature = execFileSync(join(root, 'scripts', 'sign-release'), [build, '0.1.2', join(root, 'testing', 'update-key', 'test-update-key.sec')], {
    encoding: 'utf8',
  }).trim();
  await fetch(`${apiUrl}/__fake/config`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      update: {
        body: { version: '0.1.2', notes: '', platforms: { 'linux-x86_64': { url: `${apiUrl}/__fake/download/build`, signature } } },
      },
      downloads: { build: { path: build } },
    }),
  });

  const hold = join(home, 'hold-deployment');
  writeFileSync(hold, '');
  const env = { ...steam.env, TESSALOOM_TEST_OPENER_LOG: '' };
  const first = await launch({ home, env: { ...env, TESSALOOM_TEST_DEPLOY_HOLD: hold } });
  t.after(() => first.close());
  const second = await launch({ home, env: { ...env, TESSALOOM_TEST_SECOND_COPY: '1' } });
  t.after(async () => {
    // The home goes with the first copy.
    await second.quitApp();
    await second.endLeftovers();
  });
  assert.ok((await first.invoke('level_save', { content: level(1, 'Yard'), history: null })).ok);
  assert.deepEqual(await first.invoke('level_set_slot', { id: level(1).id, slot: 1 }), { ok: null });

  await first.execAsync(startLaunch);
  // Held at the start of its deployment, with the game's lock taken.
  await waitFor(async () => (await first.exec('return window.__steps')).some((s) => s.step === 'apply' && s.progress === 0), { timeout: 60000 });

  assert.deepEqual(await second.invoke('game_launch', {}), { err: 'game_busy' });
  assert.deepEqual(await second.execAsync(restore), { err: 'game_busy' });
  assert.ok((await second.invoke('update_check', {})).ok, 'an update is offered');
  assert.deepEqual(await second.execAsync(install), { err: 'game_busy' });
  assert.equal(await first.exec('return window.__launched'), null, 'the first launch is still held');

  rmSync(hold);
  await waitFor(async () => (await first.exec('return window.__launched')) !== null, { timeout: 60000 });
  assert.deepEqual(await first.exec('return window.__launched'), { ok: null });
  assert.ok(!existsSync(hold));

  const again = await second.invoke('game_launch', {});
  assert.deepEqual(again, { ok: null });
});
