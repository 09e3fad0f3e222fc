// Starts the real executable under WebKitWebDriver with a private HOME and
// data folder, and cleans up after it.
import { mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

import { startApp, waitFor } from './webdriver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const binary = process.env.TESSALOOM_BINARY || join(here, '..', 'build', 'tessaloom');

/**
 * The process of the copy that runs on `home`'s data folder: the one that has
 * the folder itself open, as its claim's lock (web processes never inherit
 * it). Null while none has.
 */
export function folderHolder(home) {
  const folder = join(home, '.local', 'share', 'com.tessaloom.desktop');
  for (const pid of readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    let fds = [];
    try {
      fds = readdirSync(`/proc/${pid}/fd`);
    } catch {
      continue;  // gone, or another user's
    }
    for (const fd of fds) {
      try {
        if (readlinkSync(`/proc/${pid}/fd/${fd}`) === folder) return Number(pid);
      } catch {
        // closed meanwhile
      }
    }
  }
  return null;
}

/**
 * How the app ended: the code its wrapper recorded (a shell's 128 + n for
 * signal n) and the last lines of its log, which say why an app that ended
 * by itself did.
 */
function endText(code, logFile) {
  const how = code > 128 ? `the app ended with ${code}, killed by signal ${code - 128}` : `the app ended with ${code}`;
  if (!existsSync(logFile)) return how;
  const last = readFileSync(logFile, 'utf8').trimEnd().split('\n').slice(-8).join('\n');
  return `${how}; its log ended:\n${last}`;
}

export async function launch({ env = {}, home = mkdtempSync(join(tmpdir(), 'tessaloom-e2e-')) } = {}) {
  const exitFile = join(home, 'exit-code');
  const openerLog = join(home, 'opened.txt');
  const logFile = join(home, '.local', 'share', 'com.tessaloom.desktop', 'logs', 'tessaloom.log');
  // A home used again holds the end of the copy before this one.
  rmSync(exitFile, { force: true });
  const app = await startApp({
    binary: join(here, 'run-recording-exit.sh'),
    ended: () => existsSync(exitFile) && endText(Number(readFileSync(exitFile, 'utf8').trim()), logFile),
    env: {
      TESSALOOM_BINARY: binary,
      TESSALOOM_EXIT_FILE: exitFile,
      TESSALOOM_TEST_OPENER_LOG: openerLog,
      HOME: home,
      XDG_DATA_HOME: join(home, '.local', 'share'),
      XDG_CONFIG_HOME: join(home, '.config'),
      XDG_CACHE_HOME: join(home, '.cache'),
      // The web processes may outlive the app for a moment; keep them from
      // writing shader caches into a home that is being removed.
      MESA_SHADER_CACHE_DISABLE: 'true',
      // The app sees only the game processes that carry this home's mark:
      // other tests' fake games, started in parallel under the same name,
      // are neither followed nor closed. Fake games started for this app
      // carry it (startFakeGame, and the fake Steam, which inherits it).
      TESSALOOM_TEST_PROCESS_MARK: home,
      ...env,
    },
  });
  // Starting the web process and loading the first page is slow on a loaded machine.
  await waitFor(async () => (await app.exec('return !!window.__TESSALOOM__')) === true, { timeout: 30000, interval: 250 });
  return {
    ...app,
    home,
    async exitCode(timeout = 10000) {
      await waitFor(() => existsSync(exitFile), { timeout });
      return Number(readFileSync(exitFile, 'utf8').trim());
    },
    opened() {
      return existsSync(openerLog) ? readFileSync(openerLog, 'utf8').split('\n').filter(Boolean) : [];
    },
    /**
     * Asks the app to exit and ends the session. WebDriver ends its session
     * by closing the view as window.close() would, which the main window
     * ignores; so the app is asked to exit first, from the main page
     * whichever window the test left current.
     */
    async quitApp() {
      const exit = "window.__TESSALOOM__.invoke('app_exit', {}).catch(() => {}); return null;";
      await app.exec(exit).catch(async () => {
        if (await app.switchToLabel('main').catch(() => null)) await app.exec(exit).catch(() => {});
      });
      await app.quit();
    },
    async close() {
      await this.quitApp();
      // The app may still be writing its caches while it ends.
      await waitFor(() => existsSync(exitFile), { timeout: 10000 }).catch(() => {});
      await app.endLeftovers();
      for (let attempt = 0; attempt < 20; attempt++) {
        try {
          rmSync(home, { recursive: true, force: true });
          return;
        } catch {
          await new Promise((resolve) => setTimeout(resolve, 250));
        }
      }
    },
  };
}
