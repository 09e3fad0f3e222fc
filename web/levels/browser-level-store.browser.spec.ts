import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { sampleLevel, screenshotUrl } from '../testing/levels';
import {
  HISTORIES_KEY,
  LEVELS_KEY,
  SLOTS_KEY,
  browserLevelStore,
  memoryStorage,
  type BrowserStoreOptions,
} from './browser-level-store';
import { LevelHistoryGap, LevelNotFound, SlotTaken } from './level-errors';
import type { LevelContent, LevelContentV1 } from './rules';

const id = (n: number) => `0190a1b2-c3d4-7e5f-8a6b-${n.toString(16).padStart(12, '0')}`;
const level = (n: number, overrides: Partial<LevelContent> = {}) =>
  sampleLevel({ id: id(n), name: `Level ${n}`, ...overrides });
const steps = (first: number, last: number) =>
  Array.from({ length: last - first + 1 }, (_, i) => ({
    step: first + i,
    state: { at: first + i },
  }));

/** A clock that moves on a millisecond per reading, so every save has its own time. */
function clock(start = Date.UTC(2026, 0, 2, 3, 4, 5, 678)) {
  let t = start;
  return () => new Date(t++);
}

const storeOf = (options: BrowserStoreOptions = {}) =>
  browserLevelStore({ now: clock(), ...options });
const keys = [LEVELS_KEY, HISTORIES_KEY, SLOTS_KEY];
const snapshot = () => keys.map((k) => localStorage.getItem(k));

beforeEach(() => localStorage.clear());
afterEach(() => localStorage.clear());

describe('the browser store saving and reading', () => {
  it('should keep records under the literal key with its times and answer them', async () => {
    const store = storeOf();
    const first = await store.save(level(1));
    expect(first).toEqual({
      id: id(1),
      content: level(1),
      createdAt: '2026-01-02T03:04:05.678Z',
      updatedAt: '2026-01-02T03:04:05.678Z',
    });
    const again = await store.save(level(1, { name: 'Renamed' }));
    expect(again.createdAt).toBe(first.createdAt);
    expect(again.updatedAt).toBe('2026-01-02T03:04:05.679Z');
    expect(JSON.parse(localStorage.getItem(LEVELS_KEY)!)).toEqual([again]);
    await expect(store.get(id(1))).resolves.toEqual(again);
    await expect(store.get(id(2))).rejects.toBeInstanceOf(LevelNotFound);
  });

  it('should store the name trimmed and legacy planters as H, and refuse what the database would not keep', async () => {
    const store = storeOf();
    const record = await store.save(
      level(1, { name: ' Spaced\u0085', blocks: [{ top: 0, rows: ['cGc', 'cc '] }] }),
    );
    expect(record.content.name).toBe('Spaced');
    expect(record.content.blocks).toEqual([{ top: 0, rows: ['cHc', 'cc '] }]);
    await expect(store.save(level(2, { name: '   ' }))).rejects.toThrow(
      'not a level the database would keep',
    );
    await expect(store.save({ ...level(3), fog: 7 })).rejects.toThrow(
      'not a level the database would keep',
    );
    expect(JSON.parse(localStorage.getItem(LEVELS_KEY)!).map((r: { id: string }) => r.id)).toEqual([
      id(1),
    ]);
  });

  it('should list the latest update first, then the greater id, with slots and screenshots', async () => {
    const store = storeOf({ now: () => new Date(Date.UTC(2026, 5, 1)) });
    const screenshot = screenshotUrl();
    await store.save(level(1));
    await store.save(level(2, { screenshot }));
    const later = storeOf({ now: () => new Date(Date.UTC(2026, 5, 2)) });
    await later.save(level(3));
    await store.setSlot(id(1), 12);
    expect(await store.list()).toEqual([
      expect.objectContaining({ id: id(3), slot: null, screenshot: null }),
      expect.objectContaining({
        id: id(2),
        name: 'Level 2',
        columns: 3,
        rows: 2,
        slot: null,
        screenshot,
      }),
      expect.objectContaining({ id: id(1), slot: 12, screenshot: null }),
    ]);
  });
});

describe('the browser store reading what is stored', () => {
  const v1: LevelContentV1 = {
    format: 1,
    id: id(7),
    name: 'Old',
    size: { columns: 2, rows: 1 },
    empty: 'void',
    base: ['..'],
    objects: [],
  };
  const entry = (content: unknown, extra: Record<string, unknown> = {}) => ({
    id: (content as { id?: string }).id,
    content,
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    ...extra,
  });

  it.each<[string, string | null]>([
    ['absent', null],
    ['not JSON', '[{'],
    ['an object', '{"0":{}}'],
    ['a number', '7'],
    ['null', 'null'],
  ])('should read levels %s as none', async (_, text) => {
    if (text !== null) localStorage.setItem(LEVELS_KEY, text);
    await expect(storeOf().list()).resolves.toEqual([]);
  });

  it('should read only entries with text times and a content of their own id, upgrading format 1 without writing it', async () => {
    const stored = [
      entry(level(1)),
      entry(v1),
      entry(level(2), { id: id(3) }),
      entry(level(4), { createdAt: 5 }),
      entry({ ...level(5), name: 'Trailing ' }),
      entry({ ...level(6), format: 3 }),
      'text',
      null,
    ];
    const text = JSON.stringify(stored);
    localStorage.setItem(LEVELS_KEY, text);
    const store = storeOf();
    expect((await store.list()).map((r) => r.id).sort()).toEqual([id(1), id(7)]);
    const old = await store.get(id(7));
    expect(old.content).toMatchObject({
      format: 2,
      fill: 'cobblestone',
      blocks: [{ top: 0, rows: ['cc'] }],
    });
    expect(localStorage.getItem(LEVELS_KEY)).toBe(text);
  });

  it.each<[string, string]>([
    ['not JSON', '{"'],
    ['an array', '[]'],
    ['text', '"x"'],
  ])('should read histories that are %s as none', async (_, text) => {
    const store = storeOf();
    await store.save(level(1), { write: steps(0, 1), first: 0, last: 1, cursor: 1 });
    localStorage.setItem(HISTORIES_KEY, text);
    await expect(store.history(id(1))).resolves.toBeNull();
  });

  it('should read a history entry of the wrong shape as none, and a level without one as null', async () => {
    const store = storeOf();
    await store.save(level(1));
    await store.save(level(2));
    localStorage.setItem(
      HISTORIES_KEY,
      JSON.stringify({
        [id(1)]: {
          steps: [
            { step: 1, state: 0 },
            { step: 3, state: 0 },
          ],
          cursor: 1,
        },
      }),
    );
    await expect(store.history(id(1))).resolves.toBeNull();
    await expect(store.history(id(2))).resolves.toBeNull();
    await expect(store.history(id(9))).rejects.toBeInstanceOf(LevelNotFound);
  });

  it('should read only slot entries "1" to "12" that name a level id', async () => {
    const store = storeOf();
    for (const n of [1, 2, 3, 4, 5]) await store.save(level(n));
    localStorage.setItem(
      SLOTS_KEY,
      JSON.stringify({
        '07': id(1),
        '13': id(2),
        '0': id(3),
        '1.0': id(4),
        '12': id(5),
        '3': 'not an id',
      }),
    );
    const slots = Object.fromEntries((await store.list()).map((r) => [r.id, r.slot]));
    expect(slots).toEqual({
      [id(1)]: null,
      [id(2)]: null,
      [id(3)]: null,
      [id(4)]: null,
      [id(5)]: 12,
    });
    localStorage.setItem(SLOTS_KEY, '[1]');
    expect((await store.list()).every((r) => r.slot === null)).toBe(true);
  });
});

describe('the browser store histories', () => {
  it('should merge a change over the kept steps and drop those outside its range', async () => {
    const store = storeOf();
    await store.save(level(1), { write: steps(0, 4), first: 0, last: 4, cursor: 4 });
    await store.save(level(1), {
      write: [{ step: 5, state: 'five' }],
      first: 3,
      last: 5,
      cursor: 5,
    });
    await expect(store.history(id(1))).resolves.toEqual({
      steps: [...steps(3, 4), { step: 5, state: 'five' }],
      cursor: 5,
    });
  });

  it('should let the later of two written steps win', async () => {
    const store = storeOf();
    const write = [
      { step: 0, state: 'first' },
      { step: 0, state: 'second' },
    ];
    await store.save(level(1), { write, first: 0, last: 0, cursor: 0 });
    await expect(store.history(id(1))).resolves.toEqual({
      steps: [{ step: 0, state: 'second' }],
      cursor: 0,
    });
  });

  it('should refuse a gap and leave the level as it was', async () => {
    const store = storeOf();
    await store.save(level(1), { write: steps(0, 1), first: 0, last: 1, cursor: 1 });
    const before = snapshot();
    const change = { write: [{ step: 5, state: 5 }], first: 3, last: 5, cursor: 5 };
    await expect(store.save(level(1, { name: 'Changed' }), change)).rejects.toBeInstanceOf(
      LevelHistoryGap,
    );
    expect(snapshot()).toEqual(before);
  });

  it.each([
    ['a negative first', { first: -1, last: 0, cursor: 0, write: [] }],
    ['last before first', { first: 2, last: 1, cursor: 1, write: [] }],
    ['10,001 steps', { first: 0, last: 10000, cursor: 0, write: [] }],
    ['the cursor outside', { first: 0, last: 1, cursor: 2, write: steps(0, 1) }],
    ['a fractional cursor', { first: 0, last: 1, cursor: 0.5, write: steps(0, 1) }],
    ['a written step outside', { first: 0, last: 0, cursor: 0, write: steps(0, 1) }],
  ])('should refuse %s before writing anything', async (_, change) => {
    const store = storeOf();
    await expect(store.save(level(1), change)).rejects.toThrow(
      "a level's history change must keep its present and written steps",
    );
    expect(snapshot()).toEqual([null, null, null]);
  });

  it('should take 10,000 steps', async () => {
    const store = storeOf();
    await store.save(level(1), { write: steps(0, 9999), first: 0, last: 9999, cursor: 9999 });
    expect((await store.history(id(1)))?.steps).toHaveLength(10000);
  });
});

describe('the browser store slots and deletion', () => {
  it('should move a level between slots, refuse a taken slot and a bad number', async () => {
    const store = storeOf();
    await store.save(level(1));
    await store.save(level(2));
    await store.setSlot(id(1), 3);
    await store.setSlot(id(1), 3);
    await store.setSlot(id(1), 4);
    expect(JSON.parse(localStorage.getItem(SLOTS_KEY)!)).toEqual({ '4': id(1) });
    await expect(store.setSlot(id(2), 4)).rejects.toBeInstanceOf(SlotTaken);
    await expect(store.setSlot(id(9), 5)).rejects.toBeInstanceOf(LevelNotFound);
    for (const slot of [0, 13, 2.5])
      await expect(store.setSlot(id(2), slot)).rejects.toThrow('a slot is 1 to 12');
    await store.setSlot(id(1), null);
    expect(JSON.parse(localStorage.getItem(SLOTS_KEY)!)).toEqual({});
  });

  it('should delete a level with its history and every slot entry naming it', async () => {
    const store = storeOf();
    await store.save(level(1), { write: steps(0, 0), first: 0, last: 0, cursor: 0 });
    await store.save(level(2), { write: steps(0, 0), first: 0, last: 0, cursor: 0 });
    localStorage.setItem(SLOTS_KEY, JSON.stringify({ '1': id(1), '01': id(1), '2': id(2) }));
    await store.delete(id(1));
    await expect(store.get(id(1))).rejects.toBeInstanceOf(LevelNotFound);
    expect(Object.keys(JSON.parse(localStorage.getItem(HISTORIES_KEY)!))).toEqual([id(2)]);
    expect(JSON.parse(localStorage.getItem(SLOTS_KEY)!)).toEqual({ '2': id(2) });
  });

  it('should ignore deleting an id that is not stored, calling no callback', async () => {
    const store = storeOf();
    await store.save(level(1));
    let calls = 0;
    store.onChange(() => calls++);
    const before = snapshot();
    await store.delete(id(9));
    expect(calls).toBe(0);
    expect(snapshot()).toEqual(before);
  });
});

describe('the browser store telling about changes', () => {
  it('should call back after each write of this page until stopped', async () => {
    const store = storeOf();
    let calls = 0;
    const stop = store.onChange(() => calls++);
    await store.save(level(1));
    await store.setSlot(id(1), 1);
    await store.delete(id(1));
    expect(calls).toBe(3);
    stop();
    await store.save(level(1));
    expect(calls).toBe(3);
  });

  it('should hear a write of another page of the site, for levels and slots only', async () => {
    const store = storeOf();
    const heard: string[] = [];
    const stop = store.onChange(() => heard.push('change'));
    const frame = document.createElement('iframe');
    // A blank frame takes this page's origin, so its storage is this page's.
    document.body.appendChild(frame);
    try {
      const other = frame.contentWindow!.localStorage;
      // Storage events arrive in the order of the writes, so once the
      // marker written last is heard, every write before it was too.
      const seen = (value: string) =>
        new Promise<void>((resolve) => {
          const onStorage = (e: StorageEvent) => {
            if (e.key === 'vqz.done' && e.newValue === value) {
              window.removeEventListener('storage', onStorage);
              resolve();
            }
          };
          window.addEventListener('storage', onStorage);
        });
      const first = seen('1');
      other.setItem(LEVELS_KEY, '[]');
      other.setItem(HISTORIES_KEY, '{}');
      other.setItem(SLOTS_KEY, '{}');
      other.setItem('vqz.done', '1');
      await first;
      expect(heard).toEqual(['change', 'change']);
      stop();
      const second = seen('2');
      other.setItem(LEVELS_KEY, '[1]');
      other.setItem('vqz.done', '2');
      await second;
      expect(heard).toHaveLength(2);
    } finally {
      frame.remove();
    }
  });
});

describe('the browser store without room or without storage', () => {
  /** Fills web storage until only about `room` characters fit; answers the keys it used. */
  function fillStorage(room: number): string[] {
    const fillers: string[] = [];
    for (let size = 1 << 20; size >= room; size >>= 1) {
      const chunk = 'x'.repeat(size);
      for (;;) {
        const key = `filler.${fillers.length}`;
        try {
          localStorage.setItem(key, chunk);
          fillers.push(key);
        } catch {
          break;
        }
      }
    }
    return fillers;
  }

  it('should put back every key when a later write finds the quota full', async () => {
    // Web storage itself, with each write it took noted.
    const took: string[] = [];
    const storage = {
      getItem: (key: string) => localStorage.getItem(key),
      setItem: (key: string, value: string) => {
        localStorage.setItem(key, value);
        took.push(key);
      },
      removeItem: (key: string) => localStorage.removeItem(key),
    };
    const store = storeOf({ storage });
    await store.save(level(1), { write: steps(0, 0), first: 0, last: 0, cursor: 0 });
    await store.save(level(2));
    await store.setSlot(id(1), 2);
    const before = snapshot();
    let calls = 0;
    store.onChange(() => calls++);
    const fillers = fillStorage(4096);
    try {
      // The level list still fits (it grows by a few hundred characters); the history doesn't.
      const big = {
        write: [{ step: 0, state: 'y'.repeat(64 * 1024) }],
        first: 0,
        last: 0,
        cursor: 0,
      };
      took.length = 0;
      await expect(store.save(level(1, { name: 'Changed' }), big)).rejects.toThrow();
      // The list was written, the history refused, the list put back.
      expect(took).toEqual([LEVELS_KEY, LEVELS_KEY]);
      expect(snapshot()).toEqual(before);
      expect(calls).toBe(0);
    } finally {
      for (const key of fillers) localStorage.removeItem(key);
    }
    await expect(store.get(id(1))).resolves.toMatchObject({ content: { name: 'Level 1' } });
  });

  it('should keep its values in memory when web storage is refused', async () => {
    const store = storeOf({ storage: null });
    await store.save(level(1));
    await store.setSlot(id(1), 5);
    expect(await store.list()).toEqual([expect.objectContaining({ id: id(1), slot: 5 })]);
    expect(snapshot()).toEqual([null, null, null]);
    const memory = memoryStorage();
    const elsewhere = storeOf({ storage: memory });
    await elsewhere.save(level(2));
    expect(memory.getItem(LEVELS_KEY)).toContain(id(2));
  });
});
