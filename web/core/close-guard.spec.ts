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
    /** A close request; answers whether it was let through (then the window is ended). */
    async request(): Promise<boolean> {
      let prevented = false;
      const done = Promise.all(
        handlers.map((h) => h({ preventDefault: () => (prevented = true) })),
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
    desktopCloseGuard(w as unknown as CurrentWindow, page as Window).install(
      () => false,
      confirm,
      () => false,
    );
    await flushPromises();
    await w.request();
    expect(w.destroyed).toBe(1);
    expect(confirm).not.toHaveBeenCalled();
  });

  it('should decide only once the keys typed just before the request have come, at most a second later', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
    try {
      for (const keysKeepComing of [false, true]) {
        const w = fakeWindow();
        let name = 'I';
        const confirm = vi.fn(async () => true);
        desktopCloseGuard(w as unknown as CurrentWindow, page as Window).install(
          () => name !== 'I',
          confirm,
        );
        await flushPromises();
        page.dispatchEvent(new Event('keydown'));
        await w.request();
        await vi.advanceTimersByTimeAsync(50);
        expect(confirm).not.toHaveBeenCalled();
        // The key that was on its way comes, and the name it brings is unsaved.
        name = 'Id';
        page.dispatchEvent(new Event('input'));
        for (let spent = 50; spent < 950; spent += 50) {
          await vi.advanceTimersByTimeAsync(50);
          if (keysKeepComing) page.dispatchEvent(new Event('keydown'));
        }
        expect(confirm).toHaveBeenCalledTimes(keysKeepComing ? 0 : 1);
        await vi.advanceTimersByTimeAsync(100);
        expect(confirm).toHaveBeenCalledTimes(1);
        expect(w.destroyed).toBe(1);
        page = new EventTarget();
      }
    } finally {
      vi.useRealTimers();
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
      desktopCloseGuard(w as unknown as CurrentWindow, page as Window).install(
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
    desktopCloseGuard(w as unknown as CurrentWindow, page as Window).install(() => true, confirm);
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
    desktopCloseGuard(w as unknown as CurrentWindow, page as Window).install(() => true, confirm);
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
    const remove = desktopCloseGuard(w as unknown as CurrentWindow, page as Window).install(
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
    await desktopCloseGuard(w as unknown as CurrentWindow, page as Window).close();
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
