/** The level list's plain rules: its order, the name of a copy, the update time and the slot row. */
import type { LevelListItem } from './rules';

/** How the list is ordered: the store's order (latest update first) or by name. */
export type LevelSort = 'updated' | 'name';

/** The slot order of the game's sign, left to right; the star stands between 1 and 7. */
export const slotOrder: readonly number[] = [6, 5, 4, 3, 2, 1, 7, 8, 9, 10, 11, 12];

/** The longest name a level may have, in code points. */
const NAME_LIMIT = 100;
const COPY_SUFFIX = ' (copy)';

/** The sort a stored setting stands for: only "name" picks the name order. */
export function sortOfSetting(text: string | null): LevelSort {
  return text === 'name' ? 'name' : 'updated';
}

/**
 * The levels in the chosen order. By name the locale's collator ignores case
 * and accents and reads digit runs as numbers (2 before 10); equal names keep
 * the newest update first.
 */
export function sortLevels(
  levels: readonly LevelListItem[],
  sort: LevelSort,
  locale?: string,
): readonly LevelListItem[] {
  if (sort === 'updated') return levels;
  const collator = new Intl.Collator(locale, { sensitivity: 'base', numeric: true });
  return [...levels].sort(
    (a, b) =>
      collator.compare(a.name, b.name) ||
      (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0),
  );
}

/** The name of a level's copy: " (copy)" added, the name cut first so the whole stays within 100 code points. */
export function copyName(name: string): string {
  const points = [...name];
  const excess = points.length + [...COPY_SUFFIX].length - NAME_LIMIT;
  if (excess <= 0) return name + COPY_SUFFIX;
  return points.slice(0, points.length - excess).join('').trimEnd() + COPY_SUFFIX;
}

/**
 * When a level was last updated, in the locale's medium date and short time
 * on a 24-hour clock; empty when the time doesn't parse.
 */
export function updatedTime(updatedAt: string, locale?: string): string {
  const time = Date.parse(updatedAt);
  if (Number.isNaN(time)) return '';
  return timeFormat(locale).format(time);
}

// Making a formatter costs far more than using one, and a list uses one per row.
const timeFormats = new Map<string, Intl.DateTimeFormat>();

function timeFormat(locale: string | undefined): Intl.DateTimeFormat {
  const key = locale ?? '';
  let format = timeFormats.get(key);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, {
      dateStyle: 'medium',
      timeStyle: 'short',
      // The locale's short time may use a 12-hour clock; the list doesn't.
      hourCycle: 'h23',
    });
    timeFormats.set(key, format);
  }
  return format;
}

/** Every other level's slot with its name. */
export function takenSlots(
  levels: readonly LevelListItem[],
  except: string,
): ReadonlyMap<number, string> {
  const taken = new Map<number, string>();
  for (const level of levels)
    if (level.id !== except && level.slot !== null) taken.set(level.slot, level.name);
  return taken;
}

/**
 * The free slot a key moves to from `from`, in the slot order: the next or
 * previous one (wrapping), or the first or last; null when none is free.
 */
export function slotAfterKey(
  key: string,
  from: number | null,
  taken: ReadonlyMap<number, string>,
): number | null {
  const free = slotOrder.filter((slot) => !taken.has(slot));
  if (free.length === 0) return null;
  if (key === 'Home') return free[0];
  if (key === 'End') return free[free.length - 1];
  const step = key === 'ArrowRight' || key === 'ArrowDown' ? 1 : key === 'ArrowLeft' || key === 'ArrowUp' ? -1 : 0;
  if (step === 0) return null;
  const at = from === null ? -1 : slotOrder.indexOf(from);
  const n = slotOrder.length;
  // Walk the whole order from where the focus is, so a taken start slot still has neighbours.
  for (let i = 1; i <= n; i++) {
    const index = at < 0 ? (step > 0 ? i - 1 : n - i) : (((at + step * i) % n) + n) % n;
    const slot = slotOrder[index];
    if (!taken.has(slot)) return slot;
  }
  return null;
}
