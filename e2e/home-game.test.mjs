// Start game in the app, following the game's state.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { start, tooltip } from './home-kit.mjs';
import { click, texts, waitText } from './page.mjs';
import { startFakeGame } from './steam.mjs';
import { waitFor } from './webdriver.mjs';

test('Start game follows the running game, fails to launch with Try again, and says when the game is gone', async (t) => {
  const { app, home, game, exe } = await start(t, { levels: [[1, 'Yard']], helpDone: true });
  const startLabel = () => app.exec("return document.querySelector('button.start').textContent.replace(/play_arrow|restart_alt/, '').trim()");
  await waitFor(async () => (await app.exec("return document.querySelector('button.start').getAttribute('aria-disabled')")) !== 'true');
  const running = startFakeGame(exe, home);
  t.after(() => running.kill('SIGKILL'));
  // The watcher looks every few seconds; a loaded machine may take longer.
  await waitFor(async () => (await startLabel()) === 'Restart game', { timeout: 30000 });
  running.kill('SIGTERM');
  await waitFor(async () => (await startLabel()) === 'Start game', { timeout: 30000 });

  // The game folder holds the fake game program, which carries no type
  // table: the launch gets as far as putting the levels in, and stops there.
  await click(app, 'button.start');
  await waitText(app, 'app-launch-dialog .failure', "Couldn't add your custom levels to the game.", { timeout: 40000 });
  assert.deepEqual(await texts(app, 'app-launch-dialog mat-dialog-actions button'), ['Close', 'Try again']);
  rmSync(game, { recursive: true, force: true });
  await click(app, 'app-launch-dialog mat-dialog-actions button:first-of-type');
  await waitFor(async () => (await tooltip(app, 'button.start')) === "Gloamreach isn't installed", { timeout: 30000 });
  assert.equal(await app.exec("return document.querySelector('button.start').getAttribute('aria-disabled')"), 'true');
});
