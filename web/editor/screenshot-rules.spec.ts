import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { ScreenshotUnreadable, type ScreenshotsService } from '../view/screenshots';
import {
  PICK_FAILED_TEXT,
  UNREADABLE_TEXT,
  ScreenshotRules,
  ScreenshotTimingRelay,
  type ScreenshotRulesDeps,
} from './screenshot-rules';

const PNG = new Blob(['png'], { type: 'image/png' });

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

/** An editor page in miniature: a stored, ready level without a screenshot unless told. */
function setup(
  over: Partial<ScreenshotRulesDeps> & { shot?: string | null; isStored?: boolean } = {},
) {
  const state = {
    shot: over.shot ?? null,
    picked: false,
    holding: false,
    stored: over.isStored ?? true,
    ready: true,
  };
  let made = 0;
  const service: ScreenshotsService = {
    pick: vi.fn(async () => null),
    make: vi.fn(async () => `data:image/avif;base64,${++made}`),
  };
  let home: (() => void) | null = null;
  const deps: ScreenshotRulesDeps = {
    service,
    capture: vi.fn(async () => PNG),
    holding: () => state.holding,
    ready: () => state.ready,
    stored: () => state.stored,
    screenshot: () => state.shot,
    picked: () => state.picked,
    setScreenshot: vi.fn((shot: string | null, picked: boolean) => {
      state.shot = shot;
      state.picked = shot !== null && picked;
    }),
    snack: vi.fn(),
    homeActivated: vi.fn((callback: () => void) => {
      home = callback;
      return () => (home = null);
    }),
    ...over,
  };
  const rules = new ScreenshotRules(deps);
  rules.start();
  return { rules, deps, service, state, focusHome: () => home?.() };
}

const settle = () => vi.advanceTimersByTimeAsync(0);

describe('ScreenshotRules', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('takes an automatic screenshot after 2000 ms of quiet, restarting the wait on each change', async () => {
    const { rules, deps, state } = setup({ shot: 'data:image/avif;base64,old' });
    const a = [1],
      b = [2];
    rules.drawn([a]); // opening a level with a screenshot takes none
    await vi.advanceTimersByTimeAsync(5000);
    expect(deps.capture).not.toHaveBeenCalled();

    rules.drawn([b]);
    await vi.advanceTimersByTimeAsync(1500);
    rules.drawn([a]);
    await vi.advanceTimersByTimeAsync(1999);
    expect(deps.capture).not.toHaveBeenCalled();
    expect(rules.screenshotDue()).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(deps.setScreenshot).toHaveBeenCalledExactlyOnceWith('data:image/avif;base64,1', false);
    expect(state.shot).toBe('data:image/avif;base64,1');
    expect(rules.screenshotDue()).toBe(false);

    // The same items by identity are no change.
    rules.drawn([a]);
    await vi.advanceTimersByTimeAsync(3000);
    expect(deps.capture).toHaveBeenCalledTimes(1);
  });

  it('schedules on opening a level without a screenshot, but not before the page is ready', async () => {
    const { rules, deps, state } = setup();
    state.ready = false;
    rules.drawn([1]);
    state.ready = true;
    await vi.advanceTimersByTimeAsync(3000);
    expect(deps.capture).not.toHaveBeenCalled();
    rules.drawn([1]);
    await vi.advanceTimersByTimeAsync(2000);
    expect(deps.setScreenshot).toHaveBeenCalledTimes(1);
  });

  it('puts a screenshot off while holding and schedules a full wait after the release', async () => {
    const { rules, deps, state } = setup();
    rules.drawn([1]);
    await vi.advanceTimersByTimeAsync(1000);
    state.holding = true; // an orbit starts during the wait
    rules.holdingChanged();
    await vi.advanceTimersByTimeAsync(1000);
    expect(deps.capture).not.toHaveBeenCalled();
    expect(rules.screenshotDue()).toBe(true);

    state.holding = false;
    rules.holdingChanged();
    await vi.advanceTimersByTimeAsync(1999);
    expect(deps.capture).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(deps.setScreenshot).toHaveBeenCalledTimes(1);
  });

  it('puts off a capture that began holding, and one that answered null while holding', async () => {
    const cases: { holdDuring: boolean; png: Blob | null; deferred: boolean }[] = [
      { holdDuring: true, png: PNG, deferred: true },
      { holdDuring: true, png: null, deferred: true },
      { holdDuring: false, png: null, deferred: false },
    ];
    for (const c of cases) {
      const { rules, deps, state, service } = setup({ shot: 'data:image/avif;base64,old' });
      vi.mocked(deps.capture).mockImplementation(async () => {
        state.holding = c.holdDuring;
        return c.png;
      });
      await rules.autoScreenshot();
      expect(service.make).not.toHaveBeenCalled();
      expect(rules.screenshotDue(), JSON.stringify(c)).toBe(c.deferred);
      vi.mocked(deps.capture).mockResolvedValue(PNG);
      state.holding = false;
      rules.holdingChanged();
      await vi.advanceTimersByTimeAsync(2000);
      expect(deps.setScreenshot).toHaveBeenCalledTimes(c.deferred ? 1 : 0);
      rules.dispose();
    }
  });

  it('skips a level that is unstored, picked, not ready, or without the service', async () => {
    const cases: [
      string,
      Partial<ScreenshotRulesDeps> & { isStored?: boolean },
      (s: { picked: boolean; ready: boolean }) => void,
    ][] = [
      ['unstored', { isStored: false }, () => {}],
      ['picked', {}, (s) => (s.picked = true)],
      ['not ready', {}, (s) => (s.ready = false)],
      ['no service', { service: null }, () => {}],
    ];
    for (const [name, over, tweak] of cases) {
      const { rules, deps, state } = setup(over);
      tweak(state);
      await rules.takeScreenshot();
      await rules.screenshotNow();
      expect(deps.capture, name).not.toHaveBeenCalled();
      if (name !== 'not ready') expect(rules.timing.due(), name).toBe(false);
      rules.dispose();
    }
  });

  it('an unstored level found stored when the timer fires gets its screenshot; still unstored waits for a change', async () => {
    const { rules, deps, state } = setup({ isStored: false });
    rules.drawn([1]);
    rules.drawn([2]);
    await vi.advanceTimersByTimeAsync(2000);
    expect(deps.capture).not.toHaveBeenCalled();
    state.stored = true; // the next edit's autosave stored it
    rules.drawn([3]);
    await vi.advanceTimersByTimeAsync(2000);
    expect(deps.setScreenshot).toHaveBeenCalledTimes(1);
  });

  it('folds requests during a run into one more run', async () => {
    const { rules, deps, service } = setup();
    const first = deferred<string>();
    vi.mocked(service.make).mockImplementationOnce(() => first.promise);
    const run = rules.autoScreenshot();
    expect(rules.timing.due()).toBe(true); // running
    expect(rules.autoScreenshot()).toBe(run);
    void rules.autoScreenshot();
    first.resolve('data:image/avif;base64,first');
    await settle();
    expect(deps.capture).toHaveBeenCalledTimes(2);
    expect(deps.setScreenshot).toHaveBeenLastCalledWith('data:image/avif;base64,1', false);
    expect(rules.timing.due()).toBe(false);
  });

  it('screenshotNow takes the pending one at once and waits through a run that starts another', async () => {
    const { rules, deps, service, focusHome } = setup({ shot: 'data:image/avif;base64,old' });
    rules.drawn([1]);
    rules.drawn([2]);
    const first = deferred<string>();
    vi.mocked(service.make).mockImplementationOnce(() => {
      void rules.autoScreenshot(); // a second request during the run
      return first.promise;
    });
    let done = false;
    void rules.screenshotNow().then(() => (done = true));
    await settle();
    expect(deps.capture).toHaveBeenCalledTimes(1);
    first.resolve('data:image/avif;base64,first');
    await settle();
    expect(done).toBe(true);
    expect(deps.capture).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(5000); // the timer was cancelled
    expect(deps.capture).toHaveBeenCalledTimes(2);

    // The main window's focus does the same; nothing due means nothing taken.
    rules.drawn([3]);
    focusHome();
    await settle();
    expect(deps.capture).toHaveBeenCalledTimes(3);
    focusHome();
    await settle();
    expect(deps.capture).toHaveBeenCalledTimes(3);
  });

  it('drops an automatic result once a pick started or finished, and puts it off during the pick', async () => {
    for (const pickEnds of [false, true]) {
      const { rules, deps, service } = setup();
      const made = deferred<string>();
      const picked = deferred<string | null>();
      vi.mocked(service.pick).mockImplementationOnce(() => picked.promise);
      let pick!: Promise<void>;
      // The pick starts while the back end encodes the capture.
      vi.mocked(service.make).mockImplementationOnce(() => {
        pick = rules.pickScreenshot();
        return made.promise;
      });
      const run = rules.autoScreenshot();
      await settle();
      if (pickEnds) {
        picked.resolve('data:image/avif;base64,picked');
        await pick;
      }
      made.resolve('data:image/avif;base64,auto');
      await run;
      expect(deps.setScreenshot).not.toHaveBeenCalledWith('data:image/avif;base64,auto', false);
      if (!pickEnds) {
        expect(rules.screenshotDue()).toBe(true);
        picked.resolve(null); // cancelled: the put-off one is scheduled again
        await pick;
        await vi.advanceTimersByTimeAsync(2000);
        expect(deps.setScreenshot).toHaveBeenCalledExactlyOnceWith(
          'data:image/avif;base64,1',
          false,
        );
      } else {
        expect(deps.setScreenshot).toHaveBeenCalledExactlyOnceWith(
          'data:image/avif;base64,picked',
          true,
        );
        rules.drawn([1]);
        rules.drawn([2]);
        await vi.advanceTimersByTimeAsync(5000);
        expect(deps.capture).toHaveBeenCalledTimes(1); // a picked one stops automatic screenshots
      }
      rules.dispose();
    }
  });

  it('picks with its title and kind, shows encoding, and ignores a second click meanwhile', async () => {
    const { rules, deps, service } = setup();
    const picked = deferred<string | null>();
    vi.mocked(service.pick).mockImplementationOnce((_dialog, onEncoding) => {
      onEncoding();
      return picked.promise;
    });
    const pick = rules.pickScreenshot();
    expect(rules.picking()).toBe(true);
    expect(rules.encoding()).toBe(true);
    await rules.pickScreenshot();
    expect(service.pick).toHaveBeenCalledExactlyOnceWith(
      { title: 'Choose a screenshot', kind: 'Pictures' },
      expect.any(Function),
    );
    picked.resolve(null); // cancelled: nothing changes, nothing said
    await pick;
    expect([rules.picking(), rules.encoding()]).toEqual([false, false]);
    expect(deps.setScreenshot).not.toHaveBeenCalled();
    expect(deps.snack).not.toHaveBeenCalled();
  });

  it('tells a failed pick by its kind and keeps the screenshot', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const cases: [unknown, string][] = [
      [new ScreenshotUnreadable(), UNREADABLE_TEXT],
      ['screenshot_too_big', PICK_FAILED_TEXT],
      [new Error("the screenshot's bytes didn't arrive"), PICK_FAILED_TEXT],
    ];
    for (const [failure, text] of cases) {
      const { rules, deps, service } = setup({ shot: 'data:image/avif;base64,old' });
      vi.mocked(service.pick).mockRejectedValueOnce(failure);
      await rules.pickScreenshot();
      expect(deps.snack).toHaveBeenCalledExactlyOnceWith(text, 4000);
      expect(error).toHaveBeenLastCalledWith("Couldn't make the screenshot.", failure);
      expect(deps.setScreenshot).not.toHaveBeenCalled();
      expect([rules.picking(), rules.encoding()]).toEqual([false, false]);
    }
    expect(UNREADABLE_TEXT).toBe("Couldn't read that picture. Try a PNG, JPEG or WebP file.");
    expect(PICK_FAILED_TEXT).toBe("Couldn't add the screenshot.");
  });

  it('a failed automatic screenshot warns, changes nothing, and the next change tries again', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { rules, deps, service } = setup({ shot: 'data:image/avif;base64,old' });
    vi.mocked(service.make).mockRejectedValueOnce('screenshot_too_big');
    vi.mocked(deps.capture).mockRejectedValueOnce(new Error('lost context'));
    rules.drawn([0]);
    for (let i = 1; i <= 3; i++) {
      rules.drawn([i]);
      await vi.advanceTimersByTimeAsync(2000);
    }
    expect(warn).toHaveBeenCalledTimes(2);
    expect(warn).toHaveBeenCalledWith(
      "Couldn't take the level's screenshot.",
      'screenshot_too_big',
    );
    expect(deps.setScreenshot).toHaveBeenCalledExactlyOnceWith('data:image/avif;base64,1', false);
  });

  it('deleting a picked screenshot asks, then schedules an automatic one', async () => {
    const { rules, deps, state } = setup();
    state.shot = 'data:image/avif;base64,picked';
    state.picked = true;
    await rules.deleteScreenshot(async () => false);
    expect(deps.setScreenshot).not.toHaveBeenCalled();
    await rules.deleteScreenshot(async () => true);
    expect(deps.setScreenshot).toHaveBeenCalledWith(null, false);
    await vi.advanceTimersByTimeAsync(2000);
    expect(deps.setScreenshot).toHaveBeenLastCalledWith('data:image/avif;base64,1', false);
  });

  it('dispose stops listening for focus and cancels the pending timer', async () => {
    const { rules, deps, focusHome } = setup();
    rules.drawn([1]);
    rules.dispose();
    focusHome();
    await vi.advanceTimersByTimeAsync(5000);
    expect(deps.capture).not.toHaveBeenCalled();
  });

  it('the relay is never due before the rules are there, then forwards to them', async () => {
    const relay = new ScreenshotTimingRelay();
    expect(relay.due()).toBe(false);
    await relay.now();
    const { rules, deps } = setup();
    relay.target = rules.timing;
    expect(relay.due()).toBe(true); // stored, no screenshot yet
    await relay.now();
    expect(deps.setScreenshot).toHaveBeenCalledTimes(1);
    expect(relay.due()).toBe(false);
  });
});
