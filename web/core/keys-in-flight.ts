/**
 * Keys typed just before a window closes may still be on their way to the
 * page: the web view hands the page one key at a time, each once the page
 * has taken the one before, while a click or a close request comes by a
 * road of its own and overtakes them. A close waits for them first.
 */

export interface KeyQuiet {
  /** No key for this long (ms)… */
  readonly quietMs: number;
  /** …over at least this many frames, the page being free to take the next key… */
  readonly frames: number;
  /** …or, whatever comes, at most this long after the wait began (ms). */
  readonly boundMs: number;
}

/** A few frames without a key, and never more than a second's hold. */
export const KEY_QUIET: KeyQuiet = { quietMs: 100, frames: 3, boundMs: 1000 };

/** What a key leaves in the page: a press, a release, or a text it put in. */
const KEY_EVENTS = ['keydown', 'keyup', 'input'] as const;

export interface KeysWatch {
  /**
   * Resolves once no key has come for the quiet time: at once when none
   * came lately, and at the latest the bound after the call.
   */
  settled(): Promise<void>;
  /** Stops listening. */
  stop(): void;
}

/** Watches the keys that reach `target`, the page's window. */
export function watchKeys(target: Window | null, timing: KeyQuiet = KEY_QUIET): KeysWatch {
  if (!target) return { settled: () => Promise.resolve(), stop: () => {} };
  // A window hidden away draws no frames: its wait ends at the bound.
  const nextFrame = (then: () => void) =>
    typeof target.requestAnimationFrame === 'function'
      ? target.requestAnimationFrame(then)
      : setTimeout(then, 16);
  let lastKey = -Infinity;
  let framesSince = Infinity;
  let ticking = false;
  let waiting: (() => void)[] = [];
  const quiet = () => framesSince >= timing.frames && performance.now() - lastKey >= timing.quietMs;
  const tick = () => {
    ticking = true;
    nextFrame(() => {
      framesSince++;
      if (!quiet()) return tick();
      ticking = false;
      const released = waiting;
      waiting = [];
      for (const release of released) release();
    });
  };
  const onKey = () => {
    lastKey = performance.now();
    framesSince = 0;
    if (!ticking) tick();
  };
  for (const name of KEY_EVENTS) target.addEventListener(name, onKey, true);
  return {
    settled() {
      if (quiet()) return Promise.resolve();
      return new Promise<void>((resolve) => {
        const bound = setTimeout(() => {
          waiting = waiting.filter((w) => w !== release);
          resolve();
        }, timing.boundMs);
        const release = () => {
          clearTimeout(bound);
          resolve();
        };
        waiting.push(release);
      });
    },
    stop() {
      for (const name of KEY_EVENTS) target.removeEventListener(name, onKey, true);
    },
  };
}
