/**
 * The level store in a plain browser: levels, histories and slots in web
 * storage under three keys, each written whole, judged by the page's rules
 * each time they are read.
 */
import { LevelHistoryGap, LevelNotFound, SlotTaken } from './level-errors';
import type { LevelStore } from './level-store';
import {
  GAME_SLOTS,
  isLevel,
  isLevelId,
  isPlainObject,
  isStoredHistory,
  migrateLevel,
  trimName,
  upgradeLegacyLooks,
  type HistoryChanges,
  type HistoryStep,
  type LevelHistory,
  type LevelListItem,
  type LevelRecord,
} from './rules';

export const LEVELS_KEY = 'vqz.levels';
export const HISTORIES_KEY = 'vqz.levelHistory';
export const SLOTS_KEY = 'vqz.slots';

/** The part of web storage the store uses. */
export type TextStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

/** Values kept as long as the page lives, for a browser without usable web storage. */
export function memoryStorage(): TextStorage {
  const values = new Map<string, string>();
  return {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => void values.set(key, String(value)),
    removeItem: (key) => void values.delete(key),
  };
}

/** The page's web storage, or null when there is none or the browser refuses it. */
export function webStorage(): Storage | null {
  try {
    const storage = globalThis.localStorage;
    storage.getItem(LEVELS_KEY);
    return storage;
  } catch {
    return null;
  }
}

export interface BrowserStoreOptions {
  /** Where the three keys live; web storage by default, memory when there is none. */
  storage?: TextStorage | null;
  /** The window whose storage events tell about other pages' writes. */
  window?: Pick<Window, 'addEventListener' | 'removeEventListener'> | null;
  now?: () => Date;
}

const HISTORY_CHANGE_MESSAGE = "a level's history change must keep its present and written steps";
const MAX_HISTORY_STEPS = 10000;

function parsed(text: string | null, absent: string): unknown {
  try {
    return JSON.parse(text ?? absent);
  } catch {
    return undefined;
  }
}

/** The whole-number slot texts "1" to "12". */
function isSlotKey(key: string): boolean {
  const n = Number(key);
  return Number.isInteger(n) && n >= 1 && n <= GAME_SLOTS && String(n) === key;
}

/**
 * The stored history with a change put over it: the kept steps within
 * `first`..`last`, the written ones over them (the later of two wins), all of
 * the range or a gap.
 */
export function mergeHistory(stored: LevelHistory | null, change: HistoryChanges): LevelHistory {
  const { write, first, last, cursor } = change;
  const inRange = (n: unknown) =>
    Number.isSafeInteger(n) && (n as number) >= first && (n as number) <= last;
  if (
    !Number.isSafeInteger(first) ||
    !Number.isSafeInteger(last) ||
    first < 0 ||
    first > last ||
    last - first >= MAX_HISTORY_STEPS ||
    !inRange(cursor) ||
    !Array.isArray(write) ||
    !write.every((s) => isPlainObject(s) && Object.hasOwn(s, 'state') && inRange(s.step))
  ) {
    throw new Error(HISTORY_CHANGE_MESSAGE);
  }
  const steps = new Map<number, HistoryStep>();
  for (const s of stored?.steps ?? []) if (s.step >= first && s.step <= last) steps.set(s.step, s);
  for (const s of write) steps.set(s.step, { step: s.step, state: s.state });
  if (steps.size !== last - first + 1) throw new LevelHistoryGap();
  return { steps: [...steps.values()].sort((a, b) => a.step - b.step), cursor };
}

export function browserLevelStore(options: BrowserStoreOptions = {}): LevelStore {
  const storage: TextStorage =
    (options.storage === undefined ? webStorage() : options.storage) ?? memoryStorage();
  const view = options.window === undefined ? (globalThis.window ?? null) : options.window;
  const now = options.now ?? (() => new Date());
  const callbacks = new Set<() => void>();

  // What is stored, as it is (entries the rules refuse included, so a write keeps them).
  const rawLevels = (): unknown[] => {
    const value = parsed(storage.getItem(LEVELS_KEY), '[]');
    return Array.isArray(value) ? value : [];
  };
  const rawObject = (key: string): Record<string, unknown> => {
    const value = parsed(storage.getItem(key), '{}');
    return isPlainObject(value) ? value : {};
  };

  function readLevels(): LevelRecord[] {
    const records: LevelRecord[] = [];
    for (const entry of rawLevels()) {
      if (!isPlainObject(entry)) continue;
      const { id, createdAt, updatedAt } = entry;
      if (typeof createdAt !== 'string' || typeof updatedAt !== 'string') continue;
      const content = migrateLevel(entry['content']);
      if (!content || content.id !== id) continue;
      records.push({ id, content, createdAt, updatedAt });
    }
    return records;
  }
  function readHistory(id: string): LevelHistory | null {
    const histories = rawObject(HISTORIES_KEY);
    const history = Object.hasOwn(histories, id) ? histories[id] : undefined;
    return isStoredHistory(history) ? (history as LevelHistory) : null;
  }
  function readSlots(): Map<number, string> {
    const slots = new Map<number, string>();
    for (const [key, id] of Object.entries(rawObject(SLOTS_KEY))) {
      if (isSlotKey(key) && isLevelId(id)) slots.set(Number(key), id);
    }
    return slots;
  }
  const find = (id: string) => readLevels().find((r) => r.id === id) ?? null;

  /**
   * Writes the keys one after another. When one fails (a full quota), the
   * keys already written get their old text back before the failure goes on,
   * so a level never changes while its history doesn't.
   */
  function writeAll(texts: readonly [string, string][]): void {
    const before: [string, string | null][] = [];
    try {
      for (const [key, text] of texts) {
        const old = storage.getItem(key);
        storage.setItem(key, text);
        before.push([key, old]);
      }
    } catch (e) {
      for (const [key, old] of before.reverse()) {
        try {
          if (old === null) storage.removeItem(key);
          else storage.setItem(key, old);
        } catch {
          // An old text had its room until a moment ago and nothing has taken room since, so it fits again.
        }
      }
      throw e;
    }
    for (const callback of [...callbacks]) callback();
  }

  const withoutEntriesOf = (id: string, object: Record<string, unknown>) =>
    Object.fromEntries(Object.entries(object).filter(([, value]) => value !== id));

  return {
    async save(content, change) {
      const named = isPlainObject(content) && typeof content.name === 'string';
      const copy = named ? { ...content, name: trimName(content.name) } : content;
      if (!isLevel(copy)) throw new Error('not a level the database would keep');
      const level = { ...copy, blocks: upgradeLegacyLooks(copy.blocks) };
      const stored = find(level.id);
      const history = change ? mergeHistory(stored ? readHistory(level.id) : null, change) : null;
      const time = now().toISOString();
      const record: LevelRecord = {
        id: level.id,
        content: level,
        createdAt: stored?.createdAt ?? time,
        updatedAt: time,
      };
      const levels = rawLevels().filter(
        (entry) => !(isPlainObject(entry) && entry['id'] === level.id),
      );
      const writes: [string, string][] = [[LEVELS_KEY, JSON.stringify([...levels, record])]];
      if (history)
        writes.push([
          HISTORIES_KEY,
          JSON.stringify({ ...rawObject(HISTORIES_KEY), [level.id]: history }),
        ]);
      writeAll(writes);
      return structuredClone(record);
    },

    async get(id) {
      const record = find(id);
      if (!record) throw new LevelNotFound();
      return record;
    },

    async history(id) {
      if (!find(id)) throw new LevelNotFound();
      return readHistory(id);
    },

    async list() {
      const slots = readSlots();
      const slotOf = (id: string) => [...slots].find(([, held]) => held === id)?.[0] ?? null;
      return readLevels()
        .sort((a, b) => b.updatedAt.localeCompare(a.updatedAt) || b.id.localeCompare(a.id))
        .map((r): LevelListItem => ({
          id: r.id,
          name: r.content.name,
          columns: r.content.size.columns,
          rows: r.content.size.rows,
          createdAt: r.createdAt,
          updatedAt: r.updatedAt,
          slot: slotOf(r.id),
          screenshot: r.content.screenshot ?? null,
        }));
    },

    async delete(id) {
      if (!find(id)) return;
      const histories = rawObject(HISTORIES_KEY);
      const keptHistories = Object.fromEntries(
        Object.entries(histories).filter(([key]) => key !== id),
      );
      writeAll([
        [
          LEVELS_KEY,
          JSON.stringify(rawLevels().filter((e) => !(isPlainObject(e) && e['id'] === id))),
        ],
        [HISTORIES_KEY, JSON.stringify(keptHistories)],
        [SLOTS_KEY, JSON.stringify(withoutEntriesOf(id, rawObject(SLOTS_KEY)))],
      ]);
    },

    async setSlot(id, slot) {
      if (slot !== null && !(Number.isInteger(slot) && slot >= 1 && slot <= GAME_SLOTS)) {
        throw new Error(`a slot is 1 to ${GAME_SLOTS}`);
      }
      if (!find(id)) throw new LevelNotFound();
      if (slot !== null) {
        const holder = readSlots().get(slot);
        if (holder !== undefined && holder !== id) throw new SlotTaken();
      }
      const slots = withoutEntriesOf(id, rawObject(SLOTS_KEY));
      if (slot !== null) slots[String(slot)] = id;
      writeAll([[SLOTS_KEY, JSON.stringify(slots)]]);
    },

    onChange(callback) {
      const wrapped = () => callback();
      callbacks.add(wrapped);
      const onStorage = (e: StorageEvent) => {
        if (e.key === null || e.key === LEVELS_KEY || e.key === SLOTS_KEY) callback();
      };
      view?.addEventListener('storage', onStorage);
      return () => {
        callbacks.delete(wrapped);
        view?.removeEventListener('storage', onStorage);
      };
    },
  };
}
