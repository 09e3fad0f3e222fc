// WebDriver answers a call to a session whose app has gone with "invalid
// session id" alone; the harness adds how the app ended and what its log
// said last, so a test that meets it says whether the app crashed, was
// killed or ended by itself, and why.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { folderHolder, launch } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const ends = [
  ['killed', 'SIGKILL', 137, /the app ended with 137, killed by signal 9;[^]*the driver and the app said/],
  ['asked to end', 'SIGTERM', 0, /the app ended with 0; its log ended:[^]*a signal to end came[^]*the driver and the app said/],
];

for (const [how, signal, code, said] of ends) {
  test(`a call to a session whose app was ${how} says how the app ended`, async (t) => {
    const app = await launch();
    t.after(() => app.close());
    process.kill(await waitFor(() => folderHolder(app.home)), signal);
    assert.equal(await app.exitCode(30000), code);
    const failed = await waitFor(() => app.exec('return 1').then(() => null, (e) => e), { timeout: 30000 });
    assert.match(failed.message, /invalid session id/);
    assert.match(failed.message, said);
  });
}
