import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { launch } from './harness.mjs';
import { installSteamGame } from './steam.mjs';
import { waitFor } from './webdriver.mjs';

async function screenshot(app, name) {
  const png = await app.get('/screenshot');
  const dir = process.env.TESSALOOM_SCREENSHOTS;
  if (dir) writeFileSync(join(dir, name), Buffer.from(png, 'base64'));
}

test('without the game the splash says so, and Exit ends the app with code 0', async (t) => {
  const app = await launch();
  t.after(() => app.close());
  // The app's start and the game's check are slow on a loaded machine.
  await waitFor(async () => (await app.exec("return !!document.querySelector('#game-missing-chip')")) === true, {
    timeout: 30000,
    interval: 250,
  });
  const text = await app.exec("return document.querySelector('app-splash').innerText");
  assert.match(text, /Game not installed/);
  assert.match(text, /Please install the game from Steam\./);
  assert.equal(await app.exec("return document.querySelector('#splash .subtitle').textContent"),
    'Build, play, and share Gloamreach custom levels');
  assert.match(await app.url(), /^tessaloom:\/\/localhost\/$/);
  await screenshot(app, 'splash-game-missing.png');
  await app.exec("setTimeout(() => document.querySelector('app-splash button').click(), 50); return null;");
  assert.equal(await app.exitCode(), 0);
});

test('with the game installed the splash moves on to the home page', async (t) => {
  const home = mkdtempSync(join(tmpdir(), 'tessaloom-steam-'));
  installSteamGame(home);
  const app = await launch({ home });
  t.after(() => app.close());
  await waitFor(async () => /\/home$/.test(await app.url()), { timeout: 30000, interval: 250 });
  // The first paint's splash goes once the home page has taken over.
  await waitFor(async () => (await app.exec("return document.getElementById('splash')")) === null);
  assert.equal(await app.exec('return history.length'), 1);
  await screenshot(app, 'home.png');
});
