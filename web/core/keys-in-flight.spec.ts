import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { KeyMarks } from './bridge';
import { KEY_PATIENCE, watchKeys } from './keys-in-flight';

// The page's clock runs with the timers, plus whatever the test says the
// page spent busy, running no timer.
let busy = 0;

beforeEach(() => {
  busy = 0;
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  vi.spyOn(performance, 'now').mockImplementation(() => Date.now() + busy);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** Marks the test queues and lets the page take, one by one. */
function fakeMarks() {
  let last = 0;
  const waiting = new Map<number, () => void>();
  const marks = {
    queue: vi.fn(async () => ++last),
    taken: (mark: number) => new Promise<void>((resolve) => waiting.set(mark, resolve)),
    /** The page takes mark `mark`. */
    take(mark: number) {
      waiting.get(mark)?.();
    },
  };
  return marks satisfies KeyMarks;
}

/** Whether `promise` has resolved after `ms` more on the clock. */
async function resolvedAfter(promise: Promise<unknown>, ms: number) {
  let done = false;
  void promise.then(() => (done = true));
  await vi.advanceTimersByTimeAsync(ms);
  return done;
}

describe('the wait for the keys still on their way', () => {
  it('should end when the page takes the mark, however long the keys before it take', async () => {
    const page = new EventTarget();
    const marks = fakeMarks();
    const keys = watchKeys(page as Window, marks);
    const caughtUp = keys.caughtUp(7);
    // A key every few seconds, each a step the page was free for: far past the patience in all.
    for (let spent = 0; spent < KEY_PATIENCE.idleMs * 3; spent += 2000) {
      expect(await resolvedAfter(caughtUp, 2000)).toBe(false);
      page.dispatchEvent(new Event('keydown'));
    }
    marks.take(6);
    expect(await resolvedAfter(caughtUp, 0)).toBe(false);
    marks.take(7);
    expect(await resolvedAfter(caughtUp, 0)).toBe(true);
    expect(marks.queue).not.toHaveBeenCalled();
  });

  it('should queue a mark of its own when handed none, and wait for that one', async () => {
    const marks = fakeMarks();
    const keys = watchKeys(new EventTarget() as Window, marks);
    const caughtUp = keys.caughtUp();
    expect(await resolvedAfter(caughtUp, 100)).toBe(false);
    expect(marks.queue).toHaveBeenCalledTimes(1);
    marks.take(1);
    expect(await resolvedAfter(caughtUp, 0)).toBe(true);
  });

  it('should give up on a mark only once no key has come for the patience, the page being free', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const page = new EventTarget();
    const keys = watchKeys(page as Window, fakeMarks());
    const caughtUp = keys.caughtUp(1);
    expect(await resolvedAfter(caughtUp, KEY_PATIENCE.idleMs / 2)).toBe(false);
    // A key, a release or a text the page took: the patience starts again.
    for (const name of ['keydown', 'keyup', 'input']) {
      page.dispatchEvent(new Event(name));
      expect(await resolvedAfter(caughtUp, KEY_PATIENCE.idleMs - KEY_PATIENCE.stepMs), name).toBe(
        false,
      );
    }
    expect(await resolvedAfter(caughtUp, 2 * KEY_PATIENCE.stepMs)).toBe(true);
    expect(warn).toHaveBeenCalledTimes(1);
  });

  it('should not count the time a page was too busy to run its timers as time without keys', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const page = new EventTarget();
    const keys = watchKeys(page as Window, fakeMarks());
    const caughtUp = keys.caughtUp(1);
    // Stalls of seconds each, three times the patience in all, with no key between.
    for (let stalls = 0; stalls < 6; stalls++) {
      busy += KEY_PATIENCE.idleMs / 2;
      expect(await resolvedAfter(caughtUp, KEY_PATIENCE.stepMs)).toBe(false);
    }
    // The page is free again, and still no key comes.
    expect(await resolvedAfter(caughtUp, KEY_PATIENCE.idleMs)).toBe(true);
  });

  it('should count the key events the page takes, and none once stopped', () => {
    const page = new EventTarget();
    const keys = watchKeys(page as Window, fakeMarks());
    for (const name of ['keydown', 'keyup', 'input', 'click']) page.dispatchEvent(new Event(name));
    expect(keys.taken()).toBe(3);
    keys.stop();
    page.dispatchEvent(new Event('keydown'));
    expect(keys.taken()).toBe(3);
  });

  it('should say so and wait for nothing when no mark can be queued, or there are none', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const marks = fakeMarks();
    marks.queue.mockRejectedValueOnce('the window can\u2019t take keys now');
    expect(await resolvedAfter(watchKeys(null, marks).caughtUp(), 0)).toBe(true);
    expect(warn).toHaveBeenCalledTimes(1);
    expect(await resolvedAfter(watchKeys(null, null).caughtUp(3), 0)).toBe(true);
  });
});
