import { test } from 'node:test';
import assert from 'node:assert/strict';

import { launch } from './harness.mjs';
import { waitFor } from './webdriver.mjs';
import { windowIconSizes } from './wm-icon.mjs';

// The app's images: what a task switcher or title bar picks its size from.
const sizes = [[32, 32], [128, 128], [256, 256]];

// The icon of the one window titled `title`, once GTK has mapped it and set it.
async function iconOf(title) {
  let last;
  try {
    return await waitFor(async () => {
      last = await windowIconSizes(title);
      return last.length === 1 && last[0] !== null ? last[0] : null;
    }, { timeout: 30000, interval: 250 });
  } catch {
    throw new Error(`no one window titled "${title}" came with an icon: ${JSON.stringify(last)}`);
  }
}

test('the main window and an editor window carry the app icon at each of its sizes', async (t) => {
  const app = await launch();
  t.after(() => app.close());
  assert.deepEqual(await iconOf('Tessaloom'), sizes);

  const opened = await app.invoke('open_level_editor', { levelId: null, newLevelName: 'New level', background: [24, 28, 36], theme: null });
  assert.deepEqual(opened, { ok: null });
  await waitFor(() => app.switchToLabel('level-editor-1'), { timeout: 60000, interval: 250 });
  assert.deepEqual(await app.invoke('plugin:window|title'), { ok: 'New level - Tessaloom' });
  assert.deepEqual(await iconOf('New level - Tessaloom'), sizes);
});
