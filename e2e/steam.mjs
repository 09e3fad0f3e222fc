// A synthetic Steam installation in a test's home: Steam's root listing
// itself as the one library, the game's manifest, and the fake game program
// installed under the game's executable name.
import { copyFileSync, chmodSync, mkdirSync, writeFileSync } from 'node:fs';
import { spawn } from 'node:child_process';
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

/** Starts the fake game; it ends with this process at the latest. */
export function startFakeGame(exe) {
  return spawn(exe, ['polite'], { stdio: 'ignore' });
}
