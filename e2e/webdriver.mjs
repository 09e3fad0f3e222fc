// A small WebDriver client for driving the real executable through
// WebKitWebDriver under a virtual display.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function request(base, method, path, body, { timeout, signal } = {}) {
  const signals = [timeout === undefined ? null : AbortSignal.timeout(timeout), signal].filter(Boolean);
  const res = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: signals.length ? AbortSignal.any(signals) : undefined,
  });
  const json = await res.json();
  if (!res.ok) {
    const err = new Error(`${method} ${path}: ${json.value?.error}: ${json.value?.message}`);
    err.webdriver = json.value;
    throw err;
  }
  return json.value;
}

// The drivers this file's process has started. The test runner ends a file
// that runs out of time with SIGTERM; the drivers, and the apps below them,
// would otherwise go on running (and drawing) through the files after it.
const drivers = new Set();
process.once('SIGTERM', () => {
  for (const driver of drivers) {
    for (const { pid } of processTree(driver.pid)) killQuietly(pid);
    killQuietly(driver.pid);
  }
  process.exit(143);
});

/**
 * Starts WebKitWebDriver and a session that runs `binary` with `args`.
 * WebKitWebDriver never notices that the program it started has ended, so
 * `ended` says so: a text, or null while the program runs. It is polled
 * while the session is made, and asked when the driver no longer knows the
 * session.
 */
export async function startApp({ binary, args = [], env = {}, ended = () => null }) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env: { ...process.env, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  drivers.add(driver);
  driver.on('exit', () => drivers.delete(driver));
  let driverLog = '';
  driver.stdout.on('data', (d) => (driverLog += d));
  driver.stderr.on('data', (d) => (driverLog += d));
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; i++) {
    try {
      await request(base, 'GET', '/status');
      break;
    } catch {
      await sleep(100);
    }
  }
  let created;
  const gone = new AbortController();
  const watch = setInterval(() => {
    const why = ended();
    if (why) gone.abort(new Error(`${why} before its page came`));
  }, 200);
  try {
    created = await request(
      base,
      'POST',
      '/session',
      { capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] } } } },
      { signal: gone.signal },
    );
  } catch (err) {
    // What the app printed on standard error reaches the driver's: without
    // it a start that failed says only that the session didn't come.
    for (const { pid } of processTree(driver.pid)) killQuietly(pid);
    killQuietly(driver.pid);
    err.message += `\nthe driver and the app said:\n${driverLog.slice(-4000)}`;
    throw err;
  } finally {
    clearInterval(watch);
  }
  const session = created.sessionId;
  // A call to the session. The driver forgets a session whose program has
  // gone (its "invalid session id"): the error then says whether and how the
  // program ended, and what it and the driver said last.
  const call = async (method, path, body, options) => {
    try {
      return await request(base, method, `/session/${session}${path}`, body, options);
    } catch (err) {
      if (err.webdriver?.error === 'invalid session id') {
        err.message += `\n${ended() || 'the program still runs'}; the driver and the app said:\n${driverLog.slice(-4000)}`;
      }
      throw err;
    }
  };
  const app = {
    base,
    session,
    driverLog: () => driverLog,
    get: (path) => call('GET', path),
    post: (path, body = {}) => call('POST', path, body),
    /** Runs `script` (a function body) in the current window and answers its return value. */
    exec: (script, ...args) => call('POST', '/execute/sync', { script, args }),
    /** Runs an async function body; it resolves via `return await ...`. */
    execAsync: (script, ...args) =>
      call('POST', '/execute/async', {
        script: `const done = arguments[arguments.length - 1];
          (async (...a) => { ${script} })(...Array.from(arguments).slice(0, -1))
            .then((v) => done({ ok: v === undefined ? null : v }), (e) => done({ err: String(e) }));`,
        args,
      }),
    async invoke(cmd, args) {
      return app.execAsync('return await window.__TESSALOOM__.invoke(a[0], a[1]);', cmd, args ?? {});
    },
    async url() {
      return call('GET', '/url');
    },
    /**
     * Performs W3C input actions (pointer and key sources, as the spec's
     * action sequences) in the current window, then releases every input,
     * so no button or key stays down for the next call.
     */
    async actions(sources) {
      await call('POST', '/actions', { actions: sources });
      await call('DELETE', '/actions');
    },
    /** A left click at a viewport point (CSS pixels). */
    click: (x, y) =>
      app.actions([
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [
            { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 },
            { type: 'pointerDown', button: 0 },
            { type: 'pause', duration: 50 },
            { type: 'pointerUp', button: 0 },
          ],
        },
      ]),
    /** Presses and releases each key in turn (a character, or a WebDriver key code such as '\uE017' for Delete). */
    keys: (...values) =>
      app.actions([
        { type: 'key', id: 'keyboard', actions: values.flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]) },
      ]),
    /** Handles of every window the session drives. */
    windowHandles: () => call('GET', '/window/handles'),
    /** Makes the window with `handle` the one later commands go to. */
    switchToWindow: (handle) => call('POST', '/window', { handle }),
    /**
     * Switches to the window whose page carries the bridge label `label` and
     * answers its handle, or null (and the current window unknown) when no
     * window has it.
     */
    async switchToLabel(label) {
      for (const handle of await app.windowHandles()) {
        await app.switchToWindow(handle);
        const found = await app.exec('return window.__TESSALOOM__ ? window.__TESSALOOM__.label : null').catch(() => null);
        if (found === label) return handle;
      }
      return null;
    },
    async quit() {
      // Taken before the session ends: once the driver is gone its children
      // can no longer be found through it.
      const tree = processTree(driver.pid);
      try {
        await call('DELETE', '', undefined, { timeout: 20000 });
      } catch {
        // The application may have ended already.
      }
      driver.kill('SIGTERM');
      app.leftovers = tree;
    },
    /**
     * Waits for the processes the driver had started to end, and kills those
     * still there after `timeout` ms: an app held by a modal dialog ignores
     * its quit, and one left running keeps the driver's pipes, and so this
     * file, open.
     */
    async endLeftovers({ timeout = 5000 } = {}) {
      const alive = () => (app.leftovers ?? []).filter(stillRunning);
      await waitFor(() => alive().length === 0, { timeout }).catch(() => {});
      for (const { pid } of alive()) killQuietly(pid);
      driver.stdout.destroy();
      driver.stderr.destroy();
    },
    driver,
  };
  return app;
}

/** A process's parent and start time, or null once it has ended. */
function processStat(pid) {
  try {
    // The command name is parenthesised and may hold spaces; the fields follow it.
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return { parent: Number(fields[1]), start: fields[19] };
  } catch {
    return null;
  }
}

/** The processes below `root`, found through their parents in /proc. */
function processTree(root) {
  const stats = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = processStat(name);
    if (stat) stats.push({ pid: Number(name), ...stat });
  }
  const found = [];
  const walk = (pid) => {
    for (const stat of stats) {
      if (stat.parent === pid) {
        found.push({ pid: stat.pid, start: stat.start });
        walk(stat.pid);
      }
    }
  };
  walk(root);
  return found;
}

/** Whether a process found earlier still runs (and is not a new one with its number). */
function stillRunning({ pid, start }) {
  return processStat(pid)?.start === start;
}

function killQuietly(pid) {
  try {
    process.kill(pid, 'SIGKILL');
  } catch {
    // Already gone.
  }
}

export async function waitFor(check, { timeout = 10000, interval = 100 } = {}) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    try {
      last = await check();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    await sleep(interval);
  }
  throw new Error(`timed out waiting (${last})`);
}
