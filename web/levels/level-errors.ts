/** The level refusals a page tells apart; every other failure is the back end's text as it came. */

/** The level isn't stored. */
export class LevelNotFound extends Error {
  override readonly name = 'LevelNotFound';
  constructor() {
    super("there's no such level");
  }
}

/** An editor window holds the level, so it can't be deleted. */
export class LevelOpen extends Error {
  override readonly name = 'LevelOpen';
  constructor() {
    super('the level is open in an editor window');
  }
}

/** Another level has the game slot asked for. */
export class SlotTaken extends Error {
  override readonly name = 'SlotTaken';
  constructor() {
    super('another level has that slot');
  }
}

/** A history change would leave steps of its range neither kept nor written. */
export class LevelHistoryGap extends Error {
  override readonly name = 'LevelHistoryGap';
  constructor() {
    super("the level's kept history is missing steps");
  }
}

const KINDS: Readonly<Record<string, new () => Error>> = {
  level_not_found: LevelNotFound,
  level_open: LevelOpen,
  level_history_gap: LevelHistoryGap,
  slot_taken: SlotTaken,
};

/** A level command's rejection as the page's error: one of the four kinds for their codes, else unchanged. */
export function levelError(rejection: unknown): unknown {
  return typeof rejection === 'string' && Object.hasOwn(KINDS, rejection)
    ? new KINDS[rejection]()
    : rejection;
}
