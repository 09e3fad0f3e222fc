// One copy of the app per data folder: a second start on the folder shows
// the running copy's main window and ends, a start on another folder runs
// beside it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { binary, launch } from './harness.mjs';
import { waitFor } from './webdriver.mjs';
import { runXlib } from './x-windows.mjs';

// Without a window manager, a window brought forward takes the X input
// focus itself: the titles of the focused window and its parents.
const focusScript = `
if sys.argv[1] == 'clear':
    d.set_input_focus(X.NONE, X.RevertToNone, X.CurrentTime)
    d.sync()
focus = d.get_input_focus().focus
chain = []
while not isinstance(focus, int) and focus != d.screen().root:
    chain.append(title(focus))
    focus = focus.query_tree().parent
print(json.dumps(chain))
`;
const focusedTitles = async (how = 'read') => JSON.parse(await runXlib(focusScript, [how]));

const titledWindows = async (wanted) =>
  JSON.parse(await runXlib(`print(json.dumps(sum(1 for w in windows(d.screen().root) if title(w) == sys.argv[1])))`, [wanted]));

function startPlain(home) {
  const child = spawn(binary, [], {
    env: {
      ...process.env,
      HOME: home,
      XDG_DATA_HOME: join(home, '.local', 'share'),
      XDG_CONFIG_HOME: join(home, '.config'),
      XDG_CACHE_HOME: join(home, '.cache'),
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let said = '';
  child.stdout.on('data', (d) => (said += d));
  child.stderr.on('data', (d) => (said += d));
  const ended = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return { child, ended, said: () => said };
}

test('a second start on the same data folder brings the running copy forward and ends with 0', async (t) => {
  const app = await launch();
  t.after(() => app.close());
  const log = join(app.home, '.local', 'share', 'com.tessaloom.desktop', 'logs', 'tessaloom.log');
  const logText = () => (existsSync(log) ? readFileSync(log, 'utf8') : '');
  await waitFor(() => /Tessaloom \S+ started/.test(logText()));
  assert.ok(!(await focusedTitles('clear')).includes('Tessaloom'));

  const second = startPlain(app.home);
  t.after(() => second.child.exitCode === null && second.child.signalCode === null && second.child.kill('SIGKILL'));
  const ended = await Promise.race([second.ended, new Promise((resolve) => setTimeout(() => resolve('still running'), 30000))]);
  assert.deepEqual(ended, { code: 0, signal: null }, second.said());
  assert.equal(second.said(), '');

  await waitFor(async () => (await focusedTitles()).includes('Tessaloom'), { timeout: 15000, interval: 200 });
  await waitFor(() => logText().includes('another start brought the main window forward'));
  // The second start opened no log, database or window of its own.
  assert.equal(logText().match(/Tessaloom \S+ started/g).length, 1);
  assert.equal(await titledWindows('Tessaloom'), 1);
  // The first copy runs on.
  assert.equal((await app.invoke('level_list', { known: [] })).ok.length, 0);
  assert.deepEqual(await app.invoke('nope'), { err: 'Command nope not found' });
});

test('copies on two data folders run beside each other', async (t) => {
  const one = await launch();
  t.after(() => one.close());
  const two = await launch();
  t.after(() => two.close());
  for (const app of [one, two]) {
    assert.equal(await app.exec('return window.__TESSALOOM__.label'), 'main');
    assert.deepEqual(await app.invoke('nope'), { err: 'Command nope not found' });
  }
  assert.equal(await titledWindows('Tessaloom'), 2);
});
