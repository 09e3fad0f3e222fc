/** The restore refusals a page tells apart; every other failure is the back end's text as it came. */

/** The picked backup isn't there any more. */
export class BackupNotFound extends Error {
  override readonly name = 'BackupNotFound';
  constructor() {
    super('there is no such backup');
  }
}

/** A launch, another restore or an update holds the game. */
export class GameBusy extends Error {
  override readonly name = 'GameBusy';
  constructor() {
    super('the game is being started');
  }
}

/** The restore stopped halfway: the save may hold files of both. */
export class SaveMixed extends Error {
  override readonly name = 'SaveMixed';
  constructor() {
    super('the save may be partly restored');
  }
}

const KINDS: Readonly<Record<string, new () => Error>> = {
  backup_not_found: BackupNotFound,
  game_busy: GameBusy,
  save_partly_restored: SaveMixed,
};

/** A rejection of `save_restore` as the page's error: one of the three kinds for their codes, else unchanged. */
export function restoreError(rejection: unknown): unknown {
  return typeof rejection === 'string' && Object.hasOwn(KINDS, rejection)
    ? new KINDS[rejection]()
    : rejection;
}
