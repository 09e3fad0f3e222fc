// One copy of the app per data folder: a later start on the folder shows
// the running copy's main window and ends, or fails with a word when that
// copy doesn't answer; a start on another folder runs beside it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { dialogUntil } from './gtk-dialog.mjs';
import { binary, folderHolder, launch } from './harness.mjs';
import { installFakeSteam, installSyntheticGame } from './steam.mjs';
import { waitFor } from './webdriver.mjs';
import { sendDeleteWindow } from './wm-close.mjs';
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

function startPlain(home, env = {}) {
  const child = spawn(binary, [], {
    env: {
      ...process.env,
      ...env,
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

const endedWithin = (start, ms) =>
  Promise.race([start.ended, new Promise((resolve) => setTimeout(() => resolve('still running'), ms))]);

// A later start on `home`'s folder ends with 0 having said nothing, and the
// running copy's window takes the focus.
async function laterStartBringsItForward(t, home, what, env = {}) {
  assert.ok(!(await focusedTitles('clear')).includes('Tessaloom'), `before the start ${what}`);
  const later = startPlain(home, env);
  t.after(() => later.child.exitCode === null && later.child.signalCode === null && later.child.kill('SIGKILL'));
  assert.deepEqual(await endedWithin(later, 30000), { code: 0, signal: null }, `${what}: ${later.said()}`);
  assert.equal(later.said(), '', what);
  await waitFor(async () => (await focusedTitles()).includes('Tessaloom'), { timeout: 15000, interval: 200 });
}

test('every later start on the same data folder brings the running copy forward and ends with 0', async (t) => {
  // A sync or restore tool that can't keep a pipe left a plain file in its place.
  const home = mkdtempSync(join(tmpdir(), 'tessaloom-e2e-'));
  const folder = join(home, '.local', 'share', 'com.tessaloom.desktop');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'app.fifo'), '');
  const app = await launch({ home });
  t.after(() => app.close());
  const log = join(folder, 'logs', 'tessaloom.log');
  const logText = () => (existsSync(log) ? readFileSync(log, 'utf8') : '');
  await waitFor(() => /Tessaloom \S+ started/.test(logText()));
  assert.match(logText(), /app\.fifo was a regular file: a named pipe took its place/);

  for (const n of [1, 2]) await laterStartBringsItForward(t, app.home, `${n}`);
  await waitFor(() => logText().includes('another start brought the main window forward'));
  // The later starts opened no log, database or window of their own.
  assert.equal(logText().match(/Tessaloom \S+ started/g).length, 1);
  assert.equal(await titledWindows('Tessaloom'), 1);
  // The first copy runs on.
  assert.equal((await app.invoke('level_list', { known: [] })).ok.length, 0);
  assert.deepEqual(await app.invoke('nope'), { err: 'Command nope not found' });
});

// A start from the desktop's menu has no terminal: what standard error says
// is in a window too, which the player closes. `whileShown` runs once the
// window is there, before its text is read.
async function startThatFails(t, home, text, whileShown = () => {}) {
  const start = startPlain(home);
  t.after(() => start.child.exitCode === null && start.child.signalCode === null && start.child.kill('SIGKILL'));
  const title = "Tessaloom can't start";
  await waitFor(async () => (await titledWindows(title)) === 1, { timeout: 30000, interval: 200 }).catch(() => {
    throw new Error(`no window titled "${title}" came; the start ${start.child.exitCode === null ? 'still runs' : `ended with ${start.child.exitCode}`} and said ${JSON.stringify(start.said())}`);
  });
  await whileShown();
  await dialogUntil(title, (shown) => shown.labels.includes(text) && shown.buttons.length === 1, 'the failure');
  await sendDeleteWindow(title);
  assert.deepEqual(await endedWithin(start, 30000), { code: 101, signal: null }, start.said());
  assert.equal(start.said(), `Tessaloom can't start: ${text}\n`);
}

test('a start on a folder whose copy is stopped says so on standard error and in a window, and fails', async (t) => {
  const app = await launch();
  const folder = join(app.home, '.local', 'share', 'com.tessaloom.desktop');
  const holder = await waitFor(() => folderHolder(app.home));
  process.kill(holder, 'SIGSTOP');
  let stopped = true;
  const resume = () => {
    if (stopped) process.kill(holder, 'SIGCONT');
    stopped = false;
  };
  t.after(async () => {
    resume();
    await app.close();
  });
  // The accessibility tree is read through every application on the bus,
  // and a stopped one would hold that: the copy goes on first.
  const text = `Another copy of Tessaloom is running on ${folder} but doesn't answer. Wait for it, or end it and start Tessaloom again.`;
  await startThatFails(t, app.home, text, resume);
  // The copy that was stopped runs on.
  assert.deepEqual(await app.invoke('nope'), { err: 'Command nope not found' });
});

// The copy that runs holds the data folder itself: a clean-up of "stale
// lock files", or a sync or restore tool, can't take its claim by removing
// or replacing the files in it, and it puts back the pipe later starts ask it
// by. A named pipe in app.lock's place, which once failed every start, is
// left alone: no start opens it any more.
test('removing or replacing the files in the data folder while a copy runs lets no second copy in', async (t) => {
  const home = mkdtempSync(join(tmpdir(), 'tessaloom-e2e-'));
  const folder = join(home, '.local', 'share', 'com.tessaloom.desktop');
  mkdirSync(folder, { recursive: true });
  execFileSync('mkfifo', [join(folder, 'app.lock')]);
  const app = await launch({ home });
  t.after(() => app.close());
  const log = join(folder, 'logs', 'tessaloom.log');
  const logText = () => (existsSync(log) ? readFileSync(log, 'utf8') : '');
  await waitFor(() => /Tessaloom \S+ started/.test(logText()));

  const lock = join(folder, 'app.lock');
  const pipe = join(folder, 'app.fifo');
  const replace = (path) => {
    rmSync(path);
    writeFileSync(path, '');
  };
  const disturbances = [
    ['app.lock removed', () => rmSync(lock)],
    ['app.lock replaced by a new empty file', () => writeFileSync(lock, '')],
    ['app.fifo removed', () => rmSync(pipe)],
    // Once the copy has put its pipe back.
    ['app.fifo replaced by a new empty file', () => replace(pipe)],
  ];
  for (const [what, make] of disturbances) {
    make();
    await laterStartBringsItForward(t, home, `after ${what}`);
  }
  // The log names the home as %USERPROFILE%.
  for (const line of [
    'com.tessaloom.desktop/app.fifo was removed or replaced: this copy reads the named pipe in its place',
    'com.tessaloom.desktop/app.fifo was a regular file: a named pipe took its place',
  ]) {
    await waitFor(() => logText().includes(line)).catch(() => assert.fail(`no "${line}" in the log:\n${logText()}`));
  }
  assert.equal(logText().match(/Tessaloom \S+ started/g).length, 1);
  assert.equal(await titledWindows('Tessaloom'), 1);
  assert.deepEqual(await app.invoke('nope'), { err: 'Command nope not found' });

  // The folder itself replaced: the copy claims the new one once it has
  // looked, and later starts there bring it forward.
  const holder = folderHolder(home);
  renameSync(folder, `${folder}.old`);
  mkdirSync(folder);
  await waitFor(() => folderHolder(home) === holder, { timeout: 15000 });
  await laterStartBringsItForward(t, home, 'after the folder was replaced');
  assert.equal(await titledWindows('Tessaloom'), 1);
});

// Where the data folder can't be locked (NFS), the copy that runs holds a
// socket name made from the folder's path beside its lock on app.lock. No
// file operation reaches the name: removing app.lock and app.fifo together
// and starting at once, before the copy has looked and put them back, lets
// no second copy in, round after round.
test('where the folder can\'t be locked, removing both its files and starting at once lets no second copy in', async (t) => {
  // Every copy on such a folder claims it this way.
  const onLockFile = { TESSALOOM_TEST_CLAIM_ON_LOCK_FILE: '1' };
  const app = await launch({ env: onLockFile });
  t.after(() => app.close());
  const folder = join(app.home, '.local', 'share', 'com.tessaloom.desktop');
  const log = join(folder, 'logs', 'tessaloom.log');
  const logText = () => (existsSync(log) ? readFileSync(log, 'utf8') : '');
  await waitFor(() => /Tessaloom \S+ started/.test(logText()));
  for (let round = 1; round <= 10; round++) {
    rmSync(join(folder, 'app.lock'), { force: true });
    rmSync(join(folder, 'app.fifo'), { force: true });
    await laterStartBringsItForward(t, app.home, `round ${round}`, onLockFile);
  }
  assert.equal(logText().match(/Tessaloom \S+ started/g).length, 1);
  assert.equal(await titledWindows('Tessaloom'), 1);
  assert.deepEqual(await app.invoke('nope'), { err: 'Command nope not found' });
});

// What keeps a start from its folder's files says what to do.
test('a folder in the pipe\'s place fails a start with a word on what to do', async (t) => {
  const home = mkdtempSync(join(tmpdir(), 'tessaloom-e2e-'));
  t.after(() => rmSync(home, { recursive: true, force: true }));
  const folder = join(home, '.local', 'share', 'com.tessaloom.desktop');
  mkdirSync(join(folder, 'app.fifo'), { recursive: true });
  await startThatFails(
    t,
    home,
    `The data folder ${folder} can't be used: can't open ${join(folder, 'app.fifo')}: Is a directory. Once that is put right, start Tessaloom again.`,
  );
});

// Another program that writes into the pipe without end: the copy takes at
// most one request a second, so it neither keeps a core busy nor fills its log.
test('a program flooding the pipe costs the running copy little and logs one line', async (t) => {
  const app = await launch();
  t.after(() => app.close());
  const folder = join(app.home, '.local', 'share', 'com.tessaloom.desktop');
  const log = join(folder, 'logs', 'tessaloom.log');
  const logText = () => (existsSync(log) ? readFileSync(log, 'utf8') : '');
  const shownLines = () => logText().match(/another start brought the main window forward/g)?.length ?? 0;
  const holder = await waitFor(() => folderHolder(app.home));
  const flood = spawn('sh', ['-c', 'exec yes > "$1"', 'sh', join(folder, 'app.fifo')], { stdio: 'ignore' });
  t.after(() => flood.exitCode === null && flood.kill('SIGKILL'));
  await waitFor(() => shownLines() >= 1);

  // A measurement over a stretch of time, not a wait for a state.
  const ticks = () => {
    const stat = readFileSync(`/proc/${holder}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return Number(fields[11]) + Number(fields[12]);  // utime and stime, in 1/100 s
  };
  const before = { ticks: ticks(), at: Date.now() };
  await new Promise((resolve) => setTimeout(resolve, 4000));
  const used = (ticks() - before.ticks) * 10;
  const spent = Date.now() - before.at;
  assert.ok(used < spent * 0.25, `the running copy used ${used} ms of CPU in ${spent} ms`);
  assert.equal(shownLines(), 1);
  flood.kill('SIGKILL');
  assert.deepEqual(await app.invoke('nope'), { err: 'Command nope not found' });
});

// The game, started through Steam, runs on once the app has ended: what the
// app holds its claim by never passes to the programs it starts, so the
// next start runs instead of meeting a copy that doesn't answer. The desktop
// has no handler for steam:// here, so the app runs Steam itself, which
// hands on whatever the app leaves open across exec.
test('a program the app started that outlives it keeps no later start out', async (t) => {
  const home = mkdtempSync(join(tmpdir(), 'tessaloom-e2e-'));
  const steam = installFakeSteam(home, installSyntheticGame(home).exe, { handler: false });
  const env = { ...steam.env, TESSALOOM_TEST_OPENER_LOG: '' };
  const first = await launch({ home, env });
  let again = null;
  t.after(async () => {
    if (again) await again.close();
    await first.close().catch(() => {});
    const game = steam.gamePid();
    if (game) {
      try {
        process.kill(game, 'SIGKILL');
      } catch {
        // Gone already.
      }
    }
  });
  const launched = await first.execAsync(`try {
    return { ok: (await window.__TESSALOOM__.invoke('game_launch', {})) ?? null };
  } catch (e) {
    return { err: String(e) };
  }`);
  assert.deepEqual(launched, { ok: { ok: null } });
  const game = await waitFor(() => steam.gamePid(), { timeout: 60000 });
  assert.deepEqual(steam.steamCommand(), ['steam://rungameid/731950']);
  await first.quitApp();
  assert.equal(await first.exitCode(30000), 0);
  assert.doesNotThrow(() => process.kill(game, 0), 'the game ended with the app');

  again = await launch({ home, env });
  assert.deepEqual(await again.invoke('nope'), { err: 'Command nope not found' });
  assert.equal(await titledWindows('Tessaloom'), 1);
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
