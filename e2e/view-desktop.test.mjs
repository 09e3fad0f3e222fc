// The 3D view in the desktop app's editor windows: it draws, the log names
// its renderer (WebKitGTK masks the GPU, so as an unknown one), and a toggle
// turned off in one editor is off in the next one.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { launch } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const id = '0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0f';
const level = {
  format: 2,
  id,
  name: 'Small yard',
  size: { columns: 3, rows: 2 },
  empty: 'void',
  blocks: [
    { top: 0, rows: ['ccc', 'ccc'] },
    { top: 1, rows: ['  H', '   '] },
  ],
  objects: [{ kind: 'warrior', x: 0, y: 0, z: 0, facing: 'south' }],
};

const openArgs = (levelId) => ({ levelId, newLevelName: 'New level', background: [24, 28, 36], theme: null });

const drawn = `const view = document.querySelector('app-level-view');
  return view !== null && !view.classList.contains('waiting');`;
const problem = `return document.querySelector('app-level-view [role="status"]').textContent.trim();`;
const pressed = (name) => `return document.querySelector('app-level-view button[aria-label="${name}"]').getAttribute('aria-pressed');`;

test('an editor window draws its 3D view, logs its renderer, and the next window keeps the toggles', async (t) => {
  const app = await launch();
  t.after(() => app.close());
  const log = join(app.home, '.local', 'share', 'com.tessaloom.desktop', 'logs', 'tessaloom.log');
  const text = () => (existsSync(log) ? readFileSync(log, 'utf8') : '');

  assert.equal((await app.invoke('level_save', { content: level })).ok.id, id);
  assert.deepEqual(await app.invoke('open_level_editor', openArgs(id)), { ok: null });
  await waitFor(() => app.switchToLabel('level-editor-1'), { timeout: 20000, interval: 250 });
  await waitFor(async () => (await app.exec(drawn)) === true, { timeout: 90000, interval: 1000 });
  assert.equal(await app.exec(problem), '');
  await waitFor(() => text().includes('the 3D view draws with an unknown renderer'), { timeout: 10000 });

  assert.equal(await app.exec(pressed('Shadows')), 'true');
  await app.exec(`document.querySelector('app-level-view button[aria-label="Shadows"]').click(); return null;`);
  await waitFor(async () => (await app.exec(pressed('Shadows'))) === 'false');

  assert.deepEqual(await app.invoke('open_level_editor', openArgs(null)), { ok: null });
  await waitFor(() => app.switchToLabel('level-editor-2'), { timeout: 20000, interval: 250 });
  await waitFor(async () => (await app.exec(drawn)) === true, { timeout: 90000, interval: 1000 });
  assert.equal(await app.exec(pressed('Shadows')), 'false');
  assert.equal(await app.exec(pressed('Move controls')), 'false');
  assert.equal(await app.exec(pressed('Water effect')), 'true');
});
