import { describe, expect, it } from 'vitest';

import {
  copyName,
  slotAfterKey,
  slotOrder,
  sortLevels,
  sortOfSetting,
  takenSlots,
  updatedTime,
} from './level-list';
import type { LevelListItem } from './rules';

function item(name: string, updatedAt: string, slot: number | null = null): LevelListItem {
  return {
    id: `0190a1b2-c3d4-7e5f-8a6b-${String(updatedAt.length + name.length).padStart(12, '0')}`,
    name,
    columns: 3,
    rows: 2,
    createdAt: '2030-01-01T00:00:00Z',
    updatedAt,
    slot,
    screenshot: null,
  };
}

describe('sortLevels', () => {
  const a = item('Level 10', '2030-01-05T00:00:00Z');
  const b = item('level 2', '2030-01-04T00:00:00Z');
  const c = item('Éclair', '2030-01-03T00:00:00Z');
  const d = item('eclair', '2030-01-06T00:00:00Z');
  const e = item('Apple', '2030-01-01T00:00:00Z');
  const stored = [d, a, b, c, e];

  it.each([
    ['updated keeps the store order', 'updated', stored, stored],
    ['name orders numbers, ignores case and accents, newest first on a tie', 'name', stored, [e, d, c, b, a]],
    ['name of an empty list', 'name', [], []],
  ] as const)('should sort by %s', (_, sort, levels, expected) => {
    expect(sortLevels(levels, sort, 'en')).toEqual(expected);
  });

  it('should leave the given list alone', () => {
    const copy = [...stored];
    sortLevels(stored, 'name', 'en');
    expect(stored).toEqual(copy);
  });

  it.each([
    ['name', 'name'],
    ['updated', 'updated'],
    ['Name', 'updated'],
    [null, 'updated'],
  ] as const)('should read the setting %s as %s', (text, sort) => {
    expect(sortOfSetting(text)).toBe(sort);
  });
});

describe('copyName', () => {
  const x = (n: number) => 'x'.repeat(n);
  it.each([
    ['a short name', 'Yard', 'Yard (copy)'],
    ['a name of 93', x(93), x(93) + ' (copy)'],
    ['a name of 100', x(100), x(93) + ' (copy)'],
    ['white space where the cut falls', x(90) + '   yyy', x(90) + ' (copy)'],
    ['a character outside the basic plane counted once', '😀'.repeat(100), '😀'.repeat(93) + ' (copy)'],
    ['an empty name', '', ' (copy)'],
  ])('should name the copy of %s', (_, name, expected) => {
    const copy = copyName(name);
    expect(copy).toBe(expected);
    expect([...copy].length).toBeLessThanOrEqual(100);
  });
});

describe('updatedTime', () => {
  // Local times, so the test holds in every time zone.
  const at = (h: number, m: number) => new Date(2030, 2, 4, h, m).toISOString();
  it.each([
    ['en-US', at(15, 7), 'Mar 4, 2030, 15:07'],
    ['en-US', at(0, 30), 'Mar 4, 2030, 00:30'],
    ['en-GB', at(9, 5), '4 Mar 2030, 09:05'],
    ['en-US', 'not a time', ''],
    ['en-US', '', ''],
  ])('should write the time in %s on a 24-hour clock', (locale, text, expected) => {
    expect(updatedTime(text, locale)).toBe(expected);
  });
});

describe('slot keys', () => {
  const none = new Map<number, string>();
  it.each([
    ['Right from 1 passes the star to 7', 'ArrowRight', 1, none, 7],
    ['Down from 1 is Right', 'ArrowDown', 1, none, 7],
    ['Right from 12 wraps to 6', 'ArrowRight', 12, none, 6],
    ['Left from 6 wraps to 12', 'ArrowLeft', 6, none, 12],
    ['Up from 7 goes back to 1', 'ArrowUp', 7, none, 1],
    ['taken slots are skipped', 'ArrowRight', 1, new Map([[7, 'A'], [8, 'B']]), 9],
    ['Home takes the first free', 'Home', 3, new Map([[6, 'A']]), 5],
    ['End takes the last free', 'End', 3, new Map([[12, 'A']]), 11],
    ['Right without a pick takes the first free', 'ArrowRight', null, none, 6],
    ['Left without a pick takes the last free', 'ArrowLeft', null, none, 12],
    ['a key of no meaning moves nowhere', 'a', 3, none, null],
    ['nothing free', 'Home', 3, new Map(slotOrder.map((s) => [s, 'A'])), null],
  ] as const)('should move so: %s', (_, key, from, taken, expected) => {
    expect(slotAfterKey(key, from, taken)).toBe(expected);
  });

  it('should list the other levels in slots', () => {
    const levels = [item('A', '1', 3), item('B', '22', null), item('C', '333', 5)];
    expect([...takenSlots(levels, levels[0].id)]).toEqual([[5, 'C']]);
  });
});
