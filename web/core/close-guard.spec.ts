import { afterEach, describe, expect, it, vi } from 'vitest';

import { flushPromises } from '../testing/fake-shell';
import { browserCloseGuard, desktopCloseGuard } from './close-guard';
import type { CloseRequestedEvent, CurrentWindow } from './current-window';

afterEach(() => {
  vi.restoreAllMocks();
  page = new EventTarget();
});

/** A window whose close requests the test sends, ending it as the service does when nothing prevents. */
function fakeWindow() {
  const handlers: ((event: CloseRequestedEvent) => void | Promise<void>)[] = [];
  const window = {
    destroyed: 0,
    failDestroy: false,
    closes: 0,
    onCloseRequested: vi.fn(
      async (handler: (event: CloseRequestedEvent) => void | Promise<void>) => {
        handlers.push(handler);
        return () => handlers.splice(handlers.indexOf(handler), 1);
      },
    ),
    async close() {
      window.closes++;
    },
    async destroy() {
      if (window.failDestroy) throw 'no';
      window.destroyed++;
    },
    /** A close request carrying `keyMark`; answers whether it was let through (then the window is ended). */
    async request(keyMark: number | null = null): Promise<boolean> {
      let prevented = false;
      const done = Promise.all(
        handlers.map((h) => h({ preventDefault: () => (prevented = true), keyMark })),
      ).catch(() => {});
      await flushPromises();
      void done.then(() => {
        if (!prevented) window.destroyed++;
      });
      await flushPromises();
      return !prevented;
    },
    handlers,
  };
  return window;
}

/** Key marks the page takes when the test says; a mark asked for with no number is numbered from 1. */
function fakeMarks() {
  let last = 0;
  const waiting = new Map<number, () => void>();
  return {
    queue: vi.fn(async () => ++last),
    taken: (mark: number) => new Promise<void>((resolve) => waiting.set(mark, resolve)),
    take(mark: number) {
      waiting.get(mark)?.();
    },
  };
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

// Each test's own page, so a guard left installed by one test can't answer for another.
let page = new EventTarget();

function unloadEvent() {
  const event = new Event('beforeunload', { cancelable: true }) as BeforeUnloadEvent;
  page.dispatchEvent(event);
  return event.defaultPrevented;
}

describe('the close guard in the desktop shell', () => {
  it('should end the window without asking when nothing is unsaved or held', async () => {
    const w = fakeWindow();
    const confirm = vi.fn(async () => true);
    desktopCloseGuard(w as unknown as CurrentWindow, page as Window, null).install(
      () => false,
      confirm,
      () => false,
    );
    await flushPromises();
    await w.request();
    expect(w.destroyed).toBe(1);
    expect(confirm).not.toHaveBeenCalled();
  });

  it("should decide only once the page has taken the request's key mark, however long that takes", async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
    try {
      const w = fakeWindow();
      const marks = fakeMarks();
      let name = 'I';
      const confirm = vi.fn(async () => true);
      desktopCloseGuard(w as unknown as CurrentWindow, page as Window, marks).install(
        () => name !== 'I',
        confirm,
      );
      await flushPromises();
      await w.request(4);
      // Keys still come, slowly, long past any quiet time.
      for (let spent = 0; spent < 5000; spent += 1000) {
        page.dispatchEvent(new Event('keydown'));
        await vi.advanceTimersByTimeAsync(1000);
      }
      expect(confirm).not.toHaveBeenCalled();
      // The last key before the mark brings a name that is unsaved.
      name = 'Id';
      page.dispatchEvent(new Event('input'));
      marks.take(4);
      await flushPromises();
      expect(confirm).toHaveBeenCalledTimes(1);
      // Nothing came while it was decided: one more mark, and the window ends.
      expect(marks.queue).toHaveBeenCalledTimes(1);
      marks.take(1);
      await flushPromises();
      expect(w.destroyed).toBe(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it('should decide again on the keys that came while it decided, and end the window once none did', async () => {
    for (const keysMeanwhile of [0, 1, 2]) {
      const w = fakeWindow();
      const marks = fakeMarks();
      // One key typed before the request, kept by no save yet.
      let typed = 1;
      let kept = 0;
      let meanwhile = 0;
      // The save the question waits for keeps what was typed; a key comes while it runs.
      const confirm = vi.fn(async () => {
        kept = typed;
        if (meanwhile < keysMeanwhile) {
          meanwhile++;
          typed++;
          page.dispatchEvent(new Event('keydown'));
        }
        return true;
      });
      desktopCloseGuard(w as unknown as CurrentWindow, page as Window, marks).install(
        () => kept !== typed,
        confirm,
      );
      await flushPromises();
      // A request the shell could queue no mark for: the page queues one.
      await w.request(null);
      for (let mark = 1; mark <= keysMeanwhile + 2; mark++) {
        expect(w.destroyed, `${keysMeanwhile} keys meanwhile, mark ${mark}`).toBe(0);
        marks.take(mark);
        await flushPromises();
      }
      expect(confirm).toHaveBeenCalledTimes(keysMeanwhile + 1);
      expect(marks.queue).toHaveBeenCalledTimes(keysMeanwhile + 2);
      expect(kept).toBe(1 + keysMeanwhile);
      expect(w.destroyed).toBe(1);
      page = new EventTarget();
    }
  });

  it('should ask while unsaved or held, and close only on a yes', async () => {
    for (const [unsaved, held] of [
      [true, false],
      [false, true],
    ]) {
      const w = fakeWindow();
      const answer = deferred<boolean>();
      const confirm = vi.fn(() => answer.promise);
      desktopCloseGuard(w as unknown as CurrentWindow, page as Window, null).install(
        () => unsaved,
        confirm,
        () => held,
      );
      await flushPromises();
      expect(await w.request()).toBe(false);
      expect(confirm).toHaveBeenCalledTimes(1);
      answer.resolve(false);
      await flushPromises();
      expect(w.destroyed).toBe(0);
      expect(await w.request()).toBe(false);
      expect(confirm).toHaveBeenCalledTimes(2);
    }
  });

  it('should open no second question for a request made while one is open, and end the window on a yes', async () => {
    const w = fakeWindow();
    const answer = deferred<boolean>();
    const confirm = vi.fn(() => answer.promise);
    desktopCloseGuard(w as unknown as CurrentWindow, page as Window, null).install(
      () => true,
      confirm,
    );
    await flushPromises();
    await w.request();
    await w.request();
    expect(confirm).toHaveBeenCalledTimes(1);
    answer.resolve(true);
    await flushPromises();
    expect(w.destroyed).toBe(1);
  });

  it('should clear the closing mark when the window could not be ended', async () => {
    const w = fakeWindow();
    w.failDestroy = true;
    const confirm = vi.fn(async () => true);
    desktopCloseGuard(w as unknown as CurrentWindow, page as Window, null).install(
      () => true,
      confirm,
    );
    await flushPromises();
    await w.request();
    expect(unloadEvent()).toBe(true);
    w.failDestroy = false;
    await w.request();
    expect(confirm).toHaveBeenCalledTimes(2);
    expect(w.destroyed).toBe(1);
  });

  it('should hold back unloading while unsaved and not closing, until removed', async () => {
    const w = fakeWindow();
    let unsaved = true;
    const remove = desktopCloseGuard(w as unknown as CurrentWindow, page as Window, null).install(
      () => unsaved,
      async () => true,
    );
    await flushPromises();
    expect(unloadEvent()).toBe(true);
    unsaved = false;
    expect(unloadEvent()).toBe(false);
    unsaved = true;
    remove();
    expect(unloadEvent()).toBe(false);
    expect(w.handlers).toHaveLength(0);
  });

  it('should log a close that the shell refused', async () => {
    const w = fakeWindow();
    w.close = async () => {
      throw 'refused';
    };
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await desktopCloseGuard(w as unknown as CurrentWindow, page as Window, null).close();
    expect(error).toHaveBeenCalledWith("Couldn't close the window.", 'refused');
  });
});

describe('the close guard in a plain browser', () => {
  it('should hold back unloading while unsaved and close the browsing context', async () => {
    let unsaved = true;
    const target = { addEventListener: vi.fn(), removeEventListener: vi.fn(), close: vi.fn() };
    const guard = browserCloseGuard(target as unknown as Window);
    const remove = guard.install(
      () => unsaved,
      async () => true,
    );
    const listener = target.addEventListener.mock.calls[0][1] as (e: Event) => void;
    const event = new Event('beforeunload', { cancelable: true });
    listener(event);
    expect(event.defaultPrevented).toBe(true);
    unsaved = false;
    const later = new Event('beforeunload', { cancelable: true });
    listener(later);
    expect(later.defaultPrevented).toBe(false);
    remove();
    expect(target.removeEventListener).toHaveBeenCalledWith('beforeunload', listener);
    await guard.close();
    expect(target.close).toHaveBeenCalled();
  });
});
