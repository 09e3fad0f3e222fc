// A level copied to the clipboard as JSON and pasted back in, in the app.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { level, levelId, snack, start } from './home-kit.mjs';
import { click, find } from './page.mjs';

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
