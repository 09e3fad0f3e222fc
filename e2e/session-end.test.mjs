// WebDriver answers a call to a session whose app has gone with "invalid
// session id" alone; the harness adds how the app ended, so a test that
// meets it says whether the app crashed, was killed or exited.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { folderHolder, launch } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

test('a call to a session whose app was killed says how the app ended', async (t) => {
  const app = await launch();
  t.after(() => app.close());
  process.kill(await waitFor(() => folderHolder(app.home)), 'SIGKILL');
  assert.equal(await app.exitCode(30000), 137);
  const failed = await waitFor(() => app.exec('return 1').then(() => null, (e) => e), { timeout: 30000 });
  assert.match(failed.message, /invalid session id[^]*the app ended with 137, killed by signal 9; the driver and the app said/);
});
