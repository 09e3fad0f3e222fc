import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { KEY_QUIET, watchKeys } from './keys-in-flight';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
});

afterEach(() => {
  vi.useRealTimers();
});

/** A page whose frames come only when the test draws one. */
function page() {
  const target = new EventTarget() as EventTarget & {
    requestAnimationFrame(then: () => void): number;
    draw(): void;
  };
  let frames: (() => void)[] = [];
  target.requestAnimationFrame = (then) => frames.push(then);
  target.draw = () => {
    const due = frames;
    frames = [];
    for (const then of due) then();
  };
  return target;
}

/** Whether `settled` has resolved after `ms` more, a frame drawn every 16 ms. */
async function settledAfter(p: ReturnType<typeof page>, settled: Promise<void>, ms: number) {
  let done = false;
  void settled.then(() => (done = true));
  for (let spent = 0; spent < ms; spent += 16) {
    await vi.advanceTimersByTimeAsync(16);
    p.draw();
  }
  await vi.advanceTimersByTimeAsync(0);
  return done;
}

describe('the keys still on their way', () => {
  it('should be settled at once when no key came, or none lately', async () => {
    const p = page();
    const keys = watchKeys(p as unknown as Window);
    expect(await settledAfter(p, keys.settled(), 0)).toBe(true);
    p.dispatchEvent(new Event('keydown'));
    await settledAfter(p, Promise.resolve(), KEY_QUIET.quietMs + 50);
    expect(await settledAfter(p, keys.settled(), 0)).toBe(true);
  });

  it('should settle once no key, press, release or text, has come for the quiet time over a few frames', async () => {
    for (const name of ['keydown', 'keyup', 'input']) {
      const p = page();
      const keys = watchKeys(p as unknown as Window);
      p.dispatchEvent(new Event(name));
      const settled = keys.settled();
      expect(await settledAfter(p, settled, 64), name).toBe(false);
      // The next key comes in time: the quiet time starts again from it.
      p.dispatchEvent(new Event(name));
      expect(await settledAfter(p, settled, KEY_QUIET.quietMs - 16), name).toBe(false);
      expect(await settledAfter(p, settled, 48), name).toBe(true);
    }
  });

  it('should wait for frames as well as time: a page that draws none is busy', async () => {
    const p = page();
    const keys = watchKeys(p as unknown as Window);
    p.dispatchEvent(new Event('keydown'));
    const settled = keys.settled();
    let done = false;
    void settled.then(() => (done = true));
    await vi.advanceTimersByTimeAsync(KEY_QUIET.quietMs * 2);
    expect(done).toBe(false);
    for (let frame = 0; frame < KEY_QUIET.frames; frame++) p.draw();
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(true);
  });

  it('should hold no longer than its bound while keys keep coming, or frames never come', async () => {
    for (const drawing of [true, false]) {
      const p = page();
      const keys = watchKeys(p as unknown as Window);
      p.dispatchEvent(new Event('keydown'));
      const settled = keys.settled();
      let done = false;
      void settled.then(() => (done = true));
      for (let spent = 0; spent < KEY_QUIET.boundMs - 50; spent += 50) {
        await vi.advanceTimersByTimeAsync(50);
        if (drawing) {
          p.draw();
          p.dispatchEvent(new Event('keydown'));
        }
      }
      expect(done, `drawing ${drawing}`).toBe(false);
      await vi.advanceTimersByTimeAsync(50);
      expect(done, `drawing ${drawing}`).toBe(true);
    }
  });

  it('should hear no key once stopped', async () => {
    const p = page();
    const keys = watchKeys(p as unknown as Window);
    keys.stop();
    p.dispatchEvent(new Event('keydown'));
    expect(await settledAfter(p, keys.settled(), 0)).toBe(true);
  });
});
