// A synthetic Steam installation in a test's home: Steam's root listing
// itself as the one library, the game's manifest, and the fake game program
// installed under the game's executable name.
import { copyFileSync, chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { execFileSync, spawn } from 'node:child_process';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const fakeGameBinary = process.env.TESSALOOM_FAKE_GAME || join(here, '..', 'build', 'fake_game');

export function installSteamGame(home) {
  const root = join(home, '.local', 'share', 'Steam');
  const steamapps = join(root, 'steamapps');
  const game = join(steamapps, 'common', 'Gloamreach');
  mkdirSync(game, { recursive: true });
  writeFileSync(
    join(steamapps, 'libraryfolders.vdf'),
    `"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"${root}"\n\t}\n}\n`,
  );
  writeFileSync(
    join(steamapps, 'appmanifest_731950.acf'),
    `"AppState"\n{\n\t"appid"\t\t"731950"\n\t"installdir"\t\t"Gloamreach"\n}\n`,
  );
  const exe = join(game, 'gloamreach.exe');
  copyFileSync(fakeGameBinary, exe);
  chmodSync(exe, 0o755);
  return { root, game, exe };
}

/** The user folder of the game's Proton prefix in Steam's root library. */
export function prefixUserFolder(root) {
  return join(root, 'steamapps', 'compatdata', '731950', 'pfx', 'drive_c', 'users', 'steamuser');
}

/** The game's save in the prefix (made with its user folder, as a game that ran once leaves it). */
export function saveFolder(root) {
  return join(prefixUserFolder(root), 'Saved Games', 'Gloamreach');
}

/**
 * Starts the fake game with the process mark of the app started on `home`,
 * so that app follows it; it ends with this process at the latest. `mode` is
 * the fake game's (testing/fake_game/main.cpp); the child's `ready` settles
 * once its signal handling, or in window mode its window, is in place.
 */
export function startFakeGame(exe, home, mode = 'polite') {
  if (!home) throw new Error('startFakeGame needs the home of the app that is to see the game');
  const child = spawn(exe, [mode], {
    stdio: ['ignore', 'pipe', 'ignore'],
    env: { ...process.env, TESSALOOM_TEST_PROCESS_MARK: home },
  });
  child.ready = new Promise((resolve, reject) => {
    let said = '';
    child.stdout.on('data', (chunk) => {
      said += chunk;
      if (said.includes('ready\n')) resolve();
    });
    child.on('exit', (code, signal) => reject(new Error(`the fake game ended before it was ready (${code ?? signal})`)));
  });
  child.ready.catch(() => {});
  return child;
}

export const syntheticGameProgram =
  process.env.TESSALOOM_SYNTHETIC_GAME || join(here, '..', 'build', 'synthetic_game');

/**
 * The synthetic game in Steam's root library: an executable carrying the
 * game's type table and a level package of the game's levels, both written by
 * the synthetic game program. The fake game program lies outside the game's
 * folder, as Proton's process runs from its own.
 */
export function installSyntheticGame(home) {
  const { root, game } = installSteamGame(home);
  execFileSync(syntheticGameProgram, ['game', game]);
  const proton = join(home, 'proton');
  mkdirSync(proton, { recursive: true });
  const exe = join(proton, 'gloamreach.exe');
  copyFileSync(fakeGameBinary, exe);
  chmodSync(exe, 0o755);
  return { root, game, exe };
}

/**
 * A fake Steam for the desktop: the default handler of steam:// addresses in
 * this home (a desktop entry and a mimeapps.list naming it, which GIO needs),
 * whose script writes down its address, starts the fake game as Proton would
 * and writes its pid; and a recording `steam` for the front of PATH, so that
 * a broken handler never reaches a real Steam. Without `handler`, no handler
 * is named and that `steam` runs the script too, as the app runs Steam
 * itself where the desktop has no handler.
 */
export function installFakeSteam(home, exe, { handler = true } = {}) {
  const apps = join(home, '.local', 'share', 'applications');
  const config = join(home, '.config');
  const bin = join(home, 'bin');
  for (const folder of [apps, config, bin]) mkdirSync(folder, { recursive: true });
  const addresses = join(home, 'steam-addresses.txt');
  const pidFile = join(home, 'fake-game.pid');
  const script = join(home, 'fake-steam.sh');
  writeFileSync(
    script,
    `#!/bin/sh\necho "$1" >> '${addresses}'\n'${exe}' orphan > /dev/null 2>&1 &\necho $! > '${pidFile}.tmp'\nmv '${pidFile}.tmp' '${pidFile}'\n`,
  );
  chmodSync(script, 0o755);
  if (handler) {
    writeFileSync(
      join(apps, 'tessaloom-fake-steam.desktop'),
      `[Desktop Entry]\nType=Application\nName=Fake Steam\nExec=${script} %u\nMimeType=x-scheme-handler/steam;\nNoDisplay=true\n`,
    );
    writeFileSync(join(config, 'mimeapps.list'), '[Default Applications]\nx-scheme-handler/steam=tessaloom-fake-steam.desktop\n');
  }
  const recorded = join(home, 'steam-command.txt');
  const startGame = handler ? '' : `exec '${script}' "$@"\n`;
  writeFileSync(join(bin, 'steam'), `#!/bin/sh\necho "$@" >> '${recorded}'\n${startGame}`);
  chmodSync(join(bin, 'steam'), 0o755);
  const env = {
    PATH: `${bin}:${process.env.PATH}`,
    XDG_DATA_HOME: join(home, '.local', 'share'),
    XDG_CONFIG_HOME: config,
  };
  const read = (file) => (existsSync(file) ? readFileSync(file, 'utf8').split('\n').filter(Boolean) : []);
  return {
    env,
    /** What `gio mime` names as the handler, in the app's own environment. */
    handler: () => execFileSync('gio', ['mime', 'x-scheme-handler/steam'], { env: { ...process.env, HOME: home, ...env } }).toString(),
    addresses: () => read(addresses),
    steamCommand: () => read(recorded),
    gamePid: () => (existsSync(pidFile) ? Number(readFileSync(pidFile, 'utf8').trim()) : null),
  };
}

/** A level package's entries by name, read as the game's format lays them out. */
export function readPackage(path) {
  const bytes = readFileSync(path);
  const toc = Number(bytes.readBigUInt64LE(16));
  if (bytes.toString('latin1', toc, toc + 4) !== 'toc!') throw new Error(`${path} has no table of contents`);
  const count = Number(bytes.readBigUInt64LE(toc + 8));
  const entries = new Map();
  let at = toc + 64;
  for (let i = 0; i < count; i++) {
    const length = bytes.readUInt32LE(at);
    const name = bytes.toString('utf8', at + 4, at + 4 + length);
    at += 4 + length + 1;
    const size = Number(bytes.readBigUInt64LE(at));
    const offset = Number(bytes.readBigUInt64LE(at + 8));
    at += 16;
    entries.set(name, bytes.subarray(offset, offset + size));
  }
  return entries;
}
