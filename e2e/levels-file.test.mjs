// What is on disk once the app has ended, by its window, by a signal (a
// logout, a shutdown, kill, Ctrl+C) or by its X display going away (a
// logout that ends the session before any signal comes): levels.db alone
// holds the levels, with no write-ahead log beside it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { folderHolder, launch } from './harness.mjs';
import { level } from './home-kit.mjs';
import { startOwnDisplay } from './own-display.mjs';
import { waitFor } from './webdriver.mjs';
import { sendDeleteWindow } from './wm-close.mjs';

const ends = [
  ['the main window has closed', { end: () => sendDeleteWindow('Tessaloom') }],
  ...['SIGTERM', 'SIGHUP', 'SIGINT'].map((signal) => [
    `the app got ${signal}`,
    { end: async (app) => process.kill(await waitFor(() => folderHolder(app.home)), signal) },
  ]),
  // On an X server of the test's own, ended under the app.
  ['its X display has ended', { ownDisplay: true, end: (app, display) => display.end() }],
];

for (const [how, { ownDisplay = false, end }] of ends) {
  test(`a copy of levels.db alone holds the saved levels once ${how}`, async (t) => {
    const display = ownDisplay ? await startOwnDisplay() : null;
    if (display) t.after(() => display.end());
    const app = await launch(display ? { env: { DISPLAY: display.name } } : {});
    t.after(() => app.close());
    for (const [n, name] of [[1, 'Yard'], [2, 'Quarry'], [3, 'Pond']]) {
      assert.equal((await app.invoke('level_save', { content: level(n, name), history: null })).ok.id, level(n).id);
    }
    const folder = join(app.home, '.local', 'share', 'com.tessaloom.desktop');
    // While the app runs, its recent changes are in the log beside the file.
    assert.ok(existsSync(join(folder, 'levels.db-wal')));

    await end(app, display);
    assert.equal(await app.exitCode(30000), 0);
    assert.deepEqual(readdirSync(folder).filter((name) => name.startsWith('levels.db')), ['levels.db']);

    const copy = mkdtempSync(join(tmpdir(), 'tessaloom-levels-copy-'));
    t.after(() => rmSync(copy, { recursive: true, force: true }));
    copyFileSync(join(folder, 'levels.db'), join(copy, 'levels.db'));
    const names = execFileSync('sqlite3', [join(copy, 'levels.db'), 'SELECT name FROM levels ORDER BY name'], { encoding: 'utf8' });
    assert.equal(names, 'Pond\nQuarry\nYard\n');
  });
}
