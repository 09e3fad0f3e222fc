import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { launch } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

test('every start is logged with the system report, and page errors reach the log', async (t) => {
  const app = await launch();
  t.after(() => app.close());
  const log = join(app.home, '.local', 'share', 'com.tessaloom.desktop', 'logs', 'tessaloom.log');
  const text = () => (existsSync(log) ? readFileSync(log, 'utf8') : '');

  await waitFor(() => /screen: \d+ × \d+ at \d+%/.test(text()));
  const lines = text();
  assert.match(lines, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\dZ INFO tessaloom_lib: Tessaloom 0\.1\.1 started$/m);
  assert.match(lines, /WebKitGTK \d+\.\d+\.\d+/);
  assert.match(lines, /screen: 1920 × 1080 at 100%/);
  assert.ok(!lines.includes(app.home), 'the home folder is hidden in the log');

  // The root component installs the forwarding when it is created.
  await waitFor(async () => (await app.exec("return !!document.querySelector('app-splash')")) === true);
  await app.exec(`console.error("Couldn't do a test thing.", new Error('boom'), '${app.home}/x'); return null;`);
  await waitFor(() => /ERROR page: main: Couldn't do a test thing\. Error: boom/.test(text()));
  assert.ok(text().includes('%USERPROFILE%/x'));
});
