import { Location } from '@angular/common';
import { TestBed } from '@angular/core/testing';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { CLOSE_GUARD, type CloseGuard } from '../../core/close-guard';
import { LevelHistoryGap, LevelNotFound } from '../../levels/level-errors';
import { LEVEL_STORE, type LevelStore } from '../../levels/level-store';
import type { HistoryChanges, LevelContent, LevelHistory, LevelRecord } from '../../levels/rules';
import { UsageStats } from '../../privacy/usage-stats';
import { flushPromises } from '../../testing/fake-shell';
import { sampleLevel, screenshotUrl } from '../../testing/levels';
import { draftFromLevel, type Draft } from '../document/draft';
import { EDITOR_HOLDS_LEVEL } from '../editor-windows';
import { ASK_CONFIRMATION } from './ask-discard';
import { EditorSave } from './editor-save';
import { SAVE_TASK, type SaveTask } from './save-task';
import { SCREENSHOT_TIMING } from './screenshot-timing';

const level = sampleLevel();
const id = level.id;
const record = (content: LevelContent): LevelRecord => ({
  id: content.id,
  content,
  createdAt: '2026-01-01T00:00:00.000Z',
  updatedAt: '2026-01-01T00:00:00.000Z',
});

interface PendingSave {
  content: LevelContent;
  change: HistoryChanges | null | undefined;
  resolve(): void;
  reject(e: unknown): void;
}

/** A level store whose saves wait until the test answers them. */
function fakeStore() {
  const saves: PendingSave[] = [];
  const listeners: (() => void)[] = [];
  const store = {
    saves,
    levels: new Map<string, LevelContent>([[id, level]]),
    histories: new Map<string, LevelHistory | null>(),
    historyFailure: null as unknown,
    save: vi.fn(
      (content: LevelContent, change?: HistoryChanges | null) =>
        new Promise<LevelRecord>((resolve, reject) => {
          saves.push({
            content,
            change,
            resolve: () => {
              store.levels.set(content.id, content);
              resolve(record(content));
            },
            reject,
          });
        }),
    ),
    get: vi.fn(async (levelId: string) => {
      const content = store.levels.get(levelId);
      if (!content) throw new LevelNotFound();
      return record(content);
    }),
    history: vi.fn(async (levelId: string) => {
      if (store.historyFailure) throw store.historyFailure;
      return store.histories.get(levelId) ?? null;
    }),
    list: vi.fn(),
    delete: vi.fn(),
    setSlot: vi.fn(),
    onChange: vi.fn((callback: () => void) => {
      listeners.push(callback);
      return () => listeners.splice(listeners.indexOf(callback), 1);
    }),
    /** Tells the page the stored levels changed. */
    changed: () => listeners.forEach((l) => l()),
    /** Answers the oldest waiting save. */
    async answer(outcome: 'ok' | unknown = 'ok') {
      await flushPromises();
      const next = saves.shift();
      if (!next) throw new Error('no save waits');
      if (outcome === 'ok') next.resolve();
      else next.reject(outcome);
      await flushPromises(50);
      return next;
    },
  };
  return store;
}

/** Save rounds' work runs a microtask later, unless a test holds it in its own queue. */
const soon: SaveTask = (run) => queueMicrotask(run);

function setUp(path = '/editor', saveTask: SaveTask = soon) {
  const store = fakeStore();
  const holds = vi.fn(async (_id: string, _name: string) => {});
  const levelMade = vi.fn();
  const ask = vi.fn(async () => false);
  const location = {
    current: path,
    path: () => location.current,
    replaceState: vi.fn((p: string) => (location.current = p)),
  };
  const guard: CloseGuard & { installed: unknown[] } = {
    installed: [],
    install: vi.fn((...args: unknown[]) => {
      guard.installed = args;
      return () => {};
    }),
    close: vi.fn(async () => {}),
  };
  const screenshots = { due: vi.fn(() => false), now: vi.fn(async () => {}) };
  TestBed.configureTestingModule({
    providers: [
      EditorSave,
      { provide: LEVEL_STORE, useValue: store as unknown as LevelStore },
      { provide: EDITOR_HOLDS_LEVEL, useValue: holds },
      { provide: UsageStats, useValue: { levelMade } },
      { provide: Location, useValue: location },
      { provide: ASK_CONFIRMATION, useValue: ask },
      { provide: CLOSE_GUARD, useValue: guard },
      { provide: SCREENSHOT_TIMING, useValue: screenshots },
      { provide: SAVE_TASK, useValue: saveTask },
    ],
  });
  const page = TestBed.inject(EditorSave);
  return { page, store, holds, levelMade, ask, location, guard, screenshots };
}

const renamed = (draft: Draft, name: string): Draft => ({ ...draft, name });
const steps = (change: HistoryChanges | null | undefined) => change?.write.map((s) => s.step);

afterEach(() => {
  TestBed.resetTestingModule();
  vi.restoreAllMocks();
});

describe('saving a new level', () => {
  it('should report it made once, put its id into the path and tell the window', async () => {
    const { page, store, levelMade, location, holds } = setUp();
    page.start(null);
    expect(page.status()).toBe('ready');
    page.change(renamed(page.draft(), 'Mine'));
    expect(page.unsaved()).toBe(true);
    const first = await store.answer();
    expect(first.content).toMatchObject({ id: page.id, name: 'Mine' });
    expect(first.change).toMatchObject({ first: 0, last: 1, cursor: 1 });
    expect(steps(first.change)).toEqual([0, 1]);
    page.change(renamed(page.draft(), 'Mine 2'));
    await store.answer();
    expect(levelMade.mock.calls).toEqual([['new']]);
    expect(location.replaceState.mock.calls).toEqual([['/editor/' + page.id]]);
    expect(holds.mock.calls).toEqual([
      [page.id, 'Mine'],
      [page.id, 'Mine 2'],
    ]);
    expect(page.unsaved()).toBe(false);
  });

  it('should save an empty name as the untitled level with the screenshot fields', async () => {
    const { page, store } = setUp();
    page.start(null);
    const shot = screenshotUrl();
    page.setScreenshot(shot, false);
    const saved = await store.answer();
    expect(saved.content).toMatchObject({
      name: 'Untitled level',
      screenshotAuto: true,
      screenshot: shot,
    });
    page.change(renamed(page.draft(), '  '), 'name');
    // The round takes the level in a task after the change's; the pick comes after that.
    await flushPromises();
    page.setScreenshot(shot, true);
    await store.answer();
    const next = await store.answer();
    expect(next.content.name).toBe('Untitled level');
    expect(next.content.screenshotAuto).toBeUndefined();
  });
});

describe('save rounds', () => {
  it('should save changes made during a save by one more round, with only the new steps', async () => {
    const { page, store } = setUp();
    page.start(null);
    page.change(renamed(page.draft(), 'a'));
    await flushPromises();
    page.change(renamed(page.draft(), 'b'));
    page.change(renamed(page.draft(), 'c'));
    await flushPromises();
    expect(store.save).toHaveBeenCalledTimes(1);
    await store.answer();
    const second = await store.answer();
    expect(store.save).toHaveBeenCalledTimes(2);
    expect(second.content.name).toBe('c');
    expect(steps(second.change)).toEqual([2, 3]);
    expect(page.unsaved()).toBe(false);
  });

  it('should send an undo right after a save without steps, the cursor one back', async () => {
    const { page, store } = setUp();
    page.start(null);
    page.change(renamed(page.draft(), 'a'));
    await store.answer();
    expect(page.undo()).toBe(true);
    const undone = await store.answer();
    expect(undone.change).toEqual({ write: [], first: 0, last: 1, cursor: 0 });
    expect(page.canRedo()).toBe(true);
  });

  it('should write the whole history once after a gap refusal', async () => {
    const { page, store } = setUp();
    page.start(null);
    page.change(renamed(page.draft(), 'a'));
    await store.answer();
    page.change(renamed(page.draft(), 'b'));
    const refused = await store.answer(new LevelHistoryGap());
    expect(steps(refused.change)).toEqual([2]);
    const whole = await store.answer();
    expect(steps(whole.change)).toEqual([0, 1, 2]);
    expect([page.saveFailed(), page.unsaved(), store.save.mock.calls.length]).toEqual([
      false,
      false,
      3,
    ]);
  });

  it('should stop after another failure, log it, and wait for a change or a retry', async () => {
    for (const restart of ['change', 'retry'] as const) {
      const { page, store } = setUp();
      const error = vi.spyOn(console, 'error').mockImplementation(() => {});
      page.start(null);
      page.change(renamed(page.draft(), 'a'));
      await store.answer('database is locked');
      expect(error).toHaveBeenCalledWith("Couldn't save the level.", 'database is locked');
      expect([page.saveFailed(), page.unsaved()]).toEqual([true, true]);
      store.changed();
      page.endGroup();
      await flushPromises();
      expect(store.save).toHaveBeenCalledTimes(1);
      if (restart === 'change') page.change(renamed(page.draft(), 'b'));
      else void page.retry();
      const again = await store.answer();
      expect(steps(again.change), restart).toEqual(restart === 'change' ? [0, 1, 2] : [0, 1]);
      expect(page.saveFailed()).toBe(false);
      TestBed.resetTestingModule();
      error.mockRestore();
    }
  });
});

describe('the task a round works in', () => {
  it('should start a round at once but take and store the level only in its own task, once for changes made before it', async () => {
    const queued: (() => void)[] = [];
    const { page, store } = setUp('/editor', (run) => queued.push(run));
    page.start(null);
    page.change(renamed(page.draft(), 'a'));
    page.change(renamed(page.draft(), 'ab'));
    await flushPromises();
    // The round is under way (a deletion check waits for it) but nothing is serialised yet.
    expect([queued.length, store.save.mock.calls.length]).toEqual([1, 0]);
    void page.checkStillThere();
    await flushPromises();
    expect(store.get).not.toHaveBeenCalled();
    queued.shift()!();
    const saved = await store.answer();
    expect(saved.content.name).toBe('ab');
    expect(steps(saved.change)).toEqual([0, 1, 2]);
    await flushPromises();
    expect([queued.length, store.save.mock.calls.length, page.unsaved()]).toEqual([0, 1, false]);
    // The put-off check ran once the round ended.
    expect(store.get).toHaveBeenCalledTimes(1);
  });
});

describe('opening a level', () => {
  const earlier = { ...draftFromLevel(level), sun: 8 };

  it('should load its history, keep it as stored and change nothing by opening', async () => {
    const { page, store, holds, guard } = setUp('/editor/' + id);
    store.histories.set(id, {
      steps: [
        { step: 4, state: JSON.parse(JSON.stringify(earlier)) },
        { step: 5, state: JSON.parse(JSON.stringify(draftFromLevel(level))) },
      ],
      cursor: 5,
    });
    page.start(id);
    expect(page.status()).toBe('loading');
    await flushPromises();
    expect(page.status()).toBe('ready');
    expect(guard.install).toHaveBeenCalledTimes(1);
    expect([page.unsaved(), page.canUndo(), page.canRedo()]).toEqual([false, true, false]);
    expect(holds).toHaveBeenCalledWith(id, 'Sample');
    expect(store.save).not.toHaveBeenCalled();
    page.undo();
    const undone = await store.answer();
    expect(undone.change).toEqual({ write: [], first: 4, last: 5, cursor: 4 });
  });

  it('should start from the stored level when the history is unusable or unreadable, writing it whole', async () => {
    const { page, store } = setUp();
    const warn = vi.spyOn(console, 'error').mockImplementation(() => {});
    store.historyFailure = 'disk I/O error';
    await page.open(id);
    expect(warn).toHaveBeenCalledWith("Couldn't load the level's history.", 'disk I/O error');
    expect(page.status()).toBe('ready');
    page.change({ ...page.draft(), fog: 20 });
    const saved = await store.answer();
    expect(saved.change).toMatchObject({ first: 0, last: 1, cursor: 1 });
    expect(steps(saved.change)).toEqual([0, 1]);
  });

  it('should be missing for a bad id or a level that is not stored', async () => {
    for (const missing of ['not-an-id', '0190a1b2-c3d4-7e5f-8a6b-000000000000']) {
      const { page, store } = setUp();
      const error = vi.spyOn(console, 'error').mockImplementation(() => {});
      await page.open(missing);
      expect(page.status(), missing).toBe('missing');
      expect(error).toHaveBeenCalledWith("Couldn't open the level.", expect.any(LevelNotFound));
      expect(store.get).toHaveBeenCalledTimes(missing === 'not-an-id' ? 0 : 1);
      TestBed.resetTestingModule();
    }
  });

  it('should take the stored screenshot and whether it was picked', async () => {
    const { page, store } = setUp();
    const shot = screenshotUrl();
    store.levels.set(id, { ...level, screenshot: shot });
    await page.open(id);
    expect([page.screenshot(), page.screenshotPicked(), page.unsaved()]).toEqual([
      shot,
      true,
      false,
    ]);
  });
});

describe('a deletion elsewhere', () => {
  it('should check after the running save, then save the level and its whole history again', async () => {
    const { page, store } = setUp();
    page.start(id);
    await flushPromises();
    page.change({ ...page.draft(), fog: 20 });
    await flushPromises();
    // The page's own save announces a change before it answers.
    store.changed();
    store.levels.delete(id);
    expect(store.get).toHaveBeenCalledTimes(1);
    await store.answer();
    // The answered save put the level back in this fake, so take it away again for the check.
    store.levels.delete(id);
    store.changed();
    await flushPromises(50);
    expect([page.deleted(), page.unsaved()]).toEqual([true, true]);
    page.change({ ...page.draft(), fog: 25 });
    const again = await store.answer();
    expect(steps(again.change)).toEqual([0, 1, 2]);
    expect(page.deleted()).toBe(false);
  });

  it('should run a check put off by a save only once, after the round', async () => {
    const { page, store } = setUp();
    page.start(id);
    await flushPromises();
    const gets = store.get.mock.calls.length;
    page.change({ ...page.draft(), fog: 20 });
    await flushPromises();
    store.changed();
    store.changed();
    await store.answer();
    expect(store.get.mock.calls.length - gets).toBe(1);
    expect(page.deleted()).toBe(false);
  });
});

describe('closing', () => {
  it('should close without asking when nothing is unsaved', async () => {
    const { page, ask } = setUp();
    page.start(null);
    expect(await page.confirmClose()).toBe(true);
    expect(ask).not.toHaveBeenCalled();
  });

  it('should take a due screenshot and wait for the save before deciding', async () => {
    const { page, store, ask, screenshots } = setUp();
    page.start(null);
    page.change(renamed(page.draft(), 'a'));
    let answer: boolean | null = null;
    void page.confirmClose().then((a) => (answer = a));
    await flushPromises();
    expect(screenshots.now).toHaveBeenCalled();
    expect(answer).toBeNull();
    await store.answer();
    await flushPromises();
    expect(answer).toBe(true);
    expect(ask).not.toHaveBeenCalled();
  });

  it('should ask with the texts of the question when changes are unsaved', async () => {
    const { page, store, ask } = setUp();
    page.start(null);
    page.change(renamed(page.draft(), '  Mine '));
    await store.answer('full');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await page.confirmClose()).toBe(false);
    expect(ask).toHaveBeenCalledWith({
      title: 'Discard unsaved changes?',
      itemName: 'Mine',
      description:
        "Your changes to this level haven't been saved. If you close the editor, they'll be lost.",
      confirmLabel: 'Close without saving',
      cancelLabel: 'Keep editing',
      cancelPrimary: true,
    });
  });

  it('should guard with the unsaved state, the question and the screenshot timing, and close through the guard', async () => {
    const { page, guard, screenshots } = setUp();
    page.start(null);
    const [unsaved, , hold] = guard.installed as [() => boolean, unknown, () => boolean];
    expect(unsaved()).toBe(false);
    page.change(renamed(page.draft(), 'x'));
    expect(unsaved()).toBe(true);
    screenshots.due.mockReturnValue(true);
    expect(hold()).toBe(true);
    await page.done();
    expect(guard.close).toHaveBeenCalled();
  });
});
