import { test } from 'node:test';
import assert from 'node:assert/strict';

import { launch } from './harness.mjs';
import { installSteamGame, startFakeGame } from './steam.mjs';
import { waitFor } from './webdriver.mjs';

test('without Steam the game is not installed', async (t) => {
  const app = await launch();
  t.after(() => app.close());
  assert.deepEqual(await app.invoke('game_status'), { ok: { installed: false, running: false } });
});

test('with the synthetic Steam tree the game is found and its running state is announced', async (t) => {
  const { mkdtempSync } = await import('node:fs');
  const { tmpdir } = await import('node:os');
  const { join } = await import('node:path');
  const home = mkdtempSync(join(tmpdir(), 'tessaloom-steam-'));
  const { exe } = installSteamGame(home);
  const app = await launch({ home });
  t.after(() => app.close());

  assert.deepEqual(await app.invoke('game_status'), { ok: { installed: true, running: false } });
  await app.exec(`window.__running = [];
    window.__TESSALOOM__.listen('game-running', (e) => window.__running.push(e.payload)); return null;`);
  const game = startFakeGame(exe, home);
  t.after(() => game.kill('SIGKILL'));
  // The watcher looks every few seconds; a loaded machine may take longer.
  await waitFor(async () => (await app.exec('return window.__running')).includes(true), { timeout: 30000 });
  game.kill('SIGTERM');
  await waitFor(async () => (await app.exec('return window.__running')).at(-1) === false, { timeout: 30000 });
  assert.deepEqual(await app.exec('return window.__running'), [true, false]);
});
