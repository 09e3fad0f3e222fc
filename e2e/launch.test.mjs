// Start game for real: the synthetic game in a Steam library, its save in the
// prefix, and a fake Steam as the desktop's handler of steam:// addresses.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { statusFile, writeFiles } from './backups.mjs';
import { launch } from './harness.mjs';
import { level } from './home-kit.mjs';
import { click, waitText } from './page.mjs';
import { installFakeSteam, installSyntheticGame, readPackage, saveFolder, startFakeGame } from './steam.mjs';
import { waitFor } from './webdriver.mjs';

const launchSteps = `const steps = [];
  const stop = await window.__TESSALOOM__.listen('game-launch-step', (e) => steps.push(e.payload));
  let answer;
  try {
    answer = { ok: (await window.__TESSALOOM__.invoke('game_launch', {})) ?? null };
  } catch (e) {
    answer = { err: String(e) };
  }
  await stop();
  return { answer, steps };`;

async function launchGame(app) {
  const run = await app.execAsync(launchSteps);
  assert.ok(run.ok, JSON.stringify(run));
  return run.ok;
}

function endGame(steam) {
  const pid = steam.gamePid();
  if (pid) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // Gone already.
    }
  }
}

test('Start game backs up the save, puts the slotted levels in and starts the game through Steam', async (t) => {
  const home = mkdtempSync(join(tmpdir(), 'tessaloom-launch-'));
  const { root, game, exe } = installSyntheticGame(home);
  writeFiles(saveFolder(root), { 'default/Status.sokoban_status': statusFile({ entries: [{ name: 'garden_01', solved: true }] }) });
  const steam = installFakeSteam(home, exe);
  assert.match(steam.handler(), /tessaloom-fake-steam\.desktop/, 'the fake Steam is the default handler');
  const original = readFileSync(join(game, 'data', 'levels.package'));

  const app = await launch({ home, env: { ...steam.env, TESSALOOM_TEST_OPENER_LOG: '' } });
  t.after(() => app.close());
  t.after(() => endGame(steam));
  for (const [n, slot] of [[1, 1], [2, 12]]) {
    assert.ok((await app.invoke('level_save', { content: level(n, `Level ${n}`), history: null })).ok);
    assert.deepEqual(await app.invoke('level_set_slot', { id: level(n).id, slot }), { ok: null });
  }
  await app.execAsync("window.__running = []; await window.__TESSALOOM__.listen('game-running', (e) => window.__running.push(e.payload));");

  const first = await launchGame(app);
  assert.equal(first.answer.ok, null, JSON.stringify(first.answer));
  const order = first.steps.filter((s) => s.progress === undefined).map((s) => `${s.step} ${s.state}`);
  assert.deepEqual(order, ['save running', 'save done', 'apply running', 'apply done', 'start running', 'start done']);
  const progress = first.steps.filter((s) => s.progress !== undefined).map((s) => s.progress);
  assert.equal(progress[0], 0);
  assert.equal(progress.at(-1), 1);
  assert.deepEqual(progress, [...progress].sort((a, b) => a - b), 'progress never falls');
  assert.deepEqual(steam.addresses(), ['steam://rungameid/731950']);
  assert.deepEqual(steam.steamCommand(), [], 'the desktop handler ran, not the steam command');
  await waitFor(async () => (await app.exec('return window.__running')).includes(true), { timeout: 30000 });
  assert.ok(steam.gamePid(), 'the fake game runs');

  const live = readPackage(join(game, 'data', 'levels.package'));
  const added = [...live.keys()].filter((name) => name.includes('vqz_'));
  assert.equal(added.length, 6);
  for (const stem of new Set(added.map((name) => name.replace(/^.*\/(vqz_[0-9a-f]+_[0-9a-f]+)\..*$/, '$1')))) {
    for (const suffix of ['.all_lightmap_data', '.all_paint_data']) assert.ok(existsSync(join(game, 'data-common', stem + suffix)));
  }
  const copies = join(home, '.local', 'share', 'com.tessaloom.desktop', 'game', 'backups');
  const [key] = (await import('node:fs')).readdirSync(copies);
  assert.ok(readFileSync(join(copies, key, 'levels.package')).equals(original), 'the copy of the original is the original');

  // Again while the game runs: it is closed, and nothing else changed.
  const second = await launchGame(app);
  assert.equal(second.answer.ok, null, JSON.stringify(second.answer));
  const notes = second.steps.filter((s) => s.progress === undefined).map((s) => [s.step, s.state, s.note].filter(Boolean).join(' '));
  assert.deepEqual(notes, ['close running', 'close done', 'save running', 'save done unchanged', 'apply running',
    'apply done unchanged', 'start running', 'start done']);
});

// The app in a home of its own with the synthetic game and a fake Steam,
// both ended with the test.
async function appOverSyntheticGame(t) {
  const home = mkdtempSync(join(tmpdir(), 'tessaloom-launch-'));
  const { exe } = installSyntheticGame(home);
  const steam = installFakeSteam(home, exe);
  const app = await launch({ home, env: { ...steam.env, TESSALOOM_TEST_OPENER_LOG: '' } });
  t.after(() => app.close());
  t.after(() => endGame(steam));
  return { home, exe, steam, app };
}

test('Start game over a running game closes it as its close button would, not by a signal', async (t) => {
  const { home, exe, app } = await appOverSyntheticGame(t);
  // The game as the compatibility layer runs it: a window that takes the
  // close request, and no SIGTERM handler.
  const game = startFakeGame(exe, home, 'window');
  t.after(() => game.kill('SIGKILL'));
  const ended = new Promise((resolve) => game.on('exit', (code, signal) => resolve({ code, signal })));
  await game.ready;

  const run = await launchGame(app);
  assert.equal(run.answer.ok, null, JSON.stringify(run.answer));
  assert.deepEqual(run.steps.slice(0, 2).map((s) => `${s.step} ${s.state}`), ['close running', 'close done']);
  assert.deepEqual(await ended, { code: 0, signal: null });
});

test('Start game on the home page ends with the dialog closed, and names a slotted level without a hero', async (t) => {
  const { steam, app } = await appOverSyntheticGame(t);
  await app.exec("localStorage.setItem('vqz.gameHelp', 'done'); return null;");
  const heroless = { ...level(3, 'Empty yard'), objects: [] };
  for (const content of [level(1, 'Yard'), heroless]) assert.ok((await app.invoke('level_save', { content, history: null })).ok);
  assert.deepEqual(await app.invoke('level_set_slot', { id: level(1).id, slot: 1 }), { ok: null });
  await waitFor(async () => /\/home$/.test(await app.url()), { timeout: 10000 });
  await waitFor(async () => (await app.exec("const b = document.querySelector('button.start'); return !!b && b.getAttribute('aria-disabled') !== 'true'")) === true);

  await click(app, 'button.start');
  await waitFor(() => steam.gamePid() !== null, { timeout: 60000 });
  await waitFor(async () => (await app.exec("return !!document.querySelector('app-launch-dialog')")) === false, { timeout: 30000 });
  endGame(steam);

  assert.deepEqual(await app.invoke('level_set_slot', { id: heroless.id, slot: 2 }), { ok: null });
  await click(app, 'button.start');
  await waitText(app, 'app-launch-dialog .failure', '“Empty yard” has no hero to play it with. Add one, or take it out of the game.', { timeout: 60000 });
});
