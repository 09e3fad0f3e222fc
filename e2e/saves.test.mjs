import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { readFiles, statusFile, writeBackup, writeFiles, saveDigest } from './backups.mjs';
import { launch } from './harness.mjs';
import { installSteamGame, saveFolder, startFakeGame } from './steam.mjs';
import { waitFor } from './webdriver.mjs';

test('the main window lists the backups and restores one over the running game, closing it politely', async (t) => {
  const home = mkdtempSync(join(tmpdir(), 'tessaloom-saves-'));
  const { root, exe } = installSteamGame(home);
  const save = saveFolder(root);
  const oldSave = {
    'default/Status.sokoban_status': statusFile({ entries: [{ name: 'garden_01', solved: true }] }),
    'default/options.ini': 'volume=3\n',
    'only-old.txt': 'goes away',
  };
  writeFiles(save, oldSave);
  const backups = join(home, '.local', 'share', 'com.tessaloom.desktop', 'save-backups');
  const chosen = {
    'default/Status.sokoban_status': statusFile({
      current: 'vqz_0123',
      entries: [
        { name: 'garden_01', solved: true },
        { name: 'garden_02', solved: true },
        { name: 'vqz_0123', solved: false },
      ],
    }),
    'default/options.ini': 'volume=9\n',
    'profiles/one/slot.bin': Buffer.alloc(70000, 7),
  };
  // Named in the past, so the safety backup taken now is the newest.
  writeBackup(backups, '2025-04-07T18-05-08Z', oldSave);
  writeBackup(backups, '2025-04-07T18-05-09Z', chosen, { clean: true });

  const app = await launch({ home });
  t.after(() => app.close());
  await app.exec(`window.__running = [];
    window.__TESSALOOM__.listen('game-running', (e) => window.__running.push(e.payload)); return null;`);
  // The game as the compatibility layer runs it: a window that takes the
  // close request, and no SIGTERM handler.
  const game = startFakeGame(exe, home, 'window');
  t.after(() => game.kill('SIGKILL'));
  const ended = new Promise((resolve) => game.on('exit', (code, signal) => resolve({ code, signal })));
  await game.ready;
  await waitFor(async () => (await app.exec('return window.__running')).includes(true), { timeout: 30000 });

  const listed = await app.invoke('save_backups');
  assert.deepEqual(listed.ok, [
    { name: '2025-04-07T18-05-09Z', created: '2025-04-07T18:05:09Z', progress: { solved: 2, custom: 1 }, clean: true },
    { name: '2025-04-07T18-05-08Z', created: '2025-04-07T18:05:08Z', progress: { solved: 1, custom: 0 }, clean: false },
  ]);

  const restored = await app.execAsync(
    `const steps = [];
     const channel = new window.__TESSALOOM__.Channel((message) => steps.push(message));
     const answer = await window.__TESSALOOM__.invoke('save_restore', { name: a[0], steps: channel });
     return { answer, steps };`,
    '2025-04-07T18-05-09Z',
  );
  assert.deepEqual(restored, { ok: { answer: null, steps: ['close', 'restore'] } });
  // Ended by its own close, not by SIGTERM or the forced end.
  assert.deepEqual(await ended, { code: 0, signal: null });
  await waitFor(async () => (await app.exec('return window.__running')).at(-1) === false, { timeout: 30000 });

  const now = readFiles(save);
  assert.deepEqual(Object.keys(now).sort(), Object.keys(chosen).sort());
  for (const [path, content] of Object.entries(chosen)) assert.ok(now[path].equals(Buffer.from(content)), path);
  assert.equal(saveDigest(now), saveDigest(chosen));

  // The old save was backed up first and is the newest backup now.
  const after = await app.invoke('save_backups');
  assert.equal(after.ok.length, 3);
  const safety = after.ok[0];
  assert.match(safety.name, /^\d{4}-\d\d-\d\dT\d\d-\d\d-\d\dZ$/);
  assert.deepEqual(safety.progress, { solved: 1, custom: 0 });
  const kept = readFiles(join(backups, safety.name));
  const record = JSON.parse(kept['snapshot.json'].toString());
  delete kept['snapshot.json'];
  assert.equal(record.digest, saveDigest(oldSave));
  assert.equal(saveDigest(kept), saveDigest(oldSave));
});
