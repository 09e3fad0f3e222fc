// The home page's list in the app: the hand-over from the splash, the kept
// order, the coach mark and the slot dialog.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { level, levelId, restart, rowNames, start } from './home-kit.mjs';
import { click, find, waitText } from './page.mjs';
import { waitFor } from './webdriver.mjs';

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
