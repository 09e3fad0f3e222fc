/**
 * Keys typed just before a window closes may still be on their way to the
 * page: the web view hands the page one key at a time, each once the page
 * has taken the one before, while a click or a close request comes by a
 * road of its own and overtakes them. The shell queues a mark behind the
 * keys it handed; a close waits until the page has taken it.
 */
import type { KeyMarks } from './bridge';

export interface KeyPatience {
  /** The wait for a mark gives up after this long (ms) without a key taken… */
  readonly idleMs: number;
  /**
   * …counted in steps of this long (ms), a late step as at most two: a page
   * too busy to run its timers is too busy to take keys, and its keys still
   * come.
   */
  readonly stepMs: number;
}

/** Long past any stall of a loaded machine, as only a mark that never comes runs it out. */
export const KEY_PATIENCE: KeyPatience = { idleMs: 10000, stepMs: 250 };

/** What a key leaves in the page: a press, a release, or a text it put in. */
const KEY_EVENTS = ['keydown', 'keyup', 'input'] as const;

export interface KeysWatch {
  /**
   * Resolves once the page has taken mark `mark`, or a mark queued now when
   * there is none: then every key the window got before it has come. Gives
   * up only when no key has come for the patience while one is owed.
   */
  caughtUp(mark?: number | null): Promise<void>;
  /** How many key events the page has taken since the watch began. */
  taken(): number;
  /** Stops listening. */
  stop(): void;
}

/** Watches the keys that reach `target`, the page's window, and waits for `marks`. */
export function watchKeys(
  target: Window | null,
  marks: KeyMarks | null,
  patience: KeyPatience = KEY_PATIENCE,
): KeysWatch {
  let taken = 0;
  const onKey = () => taken++;
  for (const name of KEY_EVENTS) target?.addEventListener(name, onKey, true);

  /** Resolves once no key has come for the patience; `cancel` ends it unresolved. */
  const idle = () => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const over = new Promise<void>((resolve) => {
      let idleFor = 0;
      let last = performance.now();
      let seen = taken;
      const step = () => {
        const now = performance.now();
        idleFor = taken === seen ? idleFor + Math.min(now - last, 2 * patience.stepMs) : 0;
        seen = taken;
        last = now;
        if (idleFor >= patience.idleMs) resolve();
        else timer = setTimeout(step, patience.stepMs);
      };
      timer = setTimeout(step, patience.stepMs);
    });
    return { over, cancel: () => clearTimeout(timer) };
  };

  return {
    async caughtUp(mark) {
      if (!marks) return;
      let waited = mark ?? null;
      if (waited === null) {
        try {
          waited = await marks.queue();
        } catch (e) {
          console.warn("Couldn't mark the keys on their way; the window closes without them.", e);
          return;
        }
      }
      const wait = idle();
      const gaveUp = await Promise.race([
        marks.taken(waited).then(() => false),
        wait.over.then(() => true),
      ]);
      wait.cancel();
      if (gaveUp)
        console.warn(
          `The keys before mark ${waited} stopped coming; the window closes without them.`,
        );
    },
    taken: () => taken,
    stop() {
      for (const name of KEY_EVENTS) target?.removeEventListener(name, onKey, true);
    },
  };
}
