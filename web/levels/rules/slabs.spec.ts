import { describe, expect, it } from 'vitest';

import {
  blockAt,
  commonExposedFloor,
  isSlabList,
  lookCodes,
  lookNameOfCode,
  upgradeLegacyLooks,
} from './slabs';
import { LOOKS } from './tables';
import type { Slab } from './types';

describe('look codes', () => {
  it('should map names and codes both ways, the legacy code read as a planter', () => {
    for (const look of LOOKS) {
      expect(lookCodes[look.name]).toBe(look.code);
      expect(lookNameOfCode(look.code)).toBe(look.name);
    }
    expect(lookNameOfCode('G')).toBe('planter');
    expect(lookCodes.planter).toBe('H');
    expect(lookNameOfCode(' ')).toBeNull();
    expect(lookNameOfCode('h')).toBeNull();
    expect(lookNameOfCode('constructor')).toBeNull();
  });
});

describe('blockAt', () => {
  const slabs: Slab[] = [
    { top: 0, rows: ['cT', ' s'] },
    { top: 2, rows: ['  ', 'Q '] },
    { top: 2, rows: ['mm', 'mm'] },
  ];
  it.each<[number, number, number, string | null]>([
    [0, 0, 0, 'cobblestone'],
    [1, 0, 0, 'tech'],
    [0, 1, 0, null],
    [1, 1, 0, 'beach'],
    [0, 1, 2, 'quarry'],
    [0, 0, 2, null],
    [0, 0, 1, null],
    [5, 0, 0, null],
    [0, 7, 0, null],
  ])(
    'should find at (%d, %d) top %d the look %s, from the first slab of a top',
    (x, y, top, name) => {
      expect(blockAt(slabs, x, y, top)).toBe(name);
    },
  );
});

describe('upgradeLegacyLooks', () => {
  it('should answer the same list when no row holds the legacy code', () => {
    const slabs: Slab[] = [{ top: 0, rows: ['cH'] }];
    expect(upgradeLegacyLooks(slabs)).toBe(slabs);
  });

  it('should write G as H in new slabs and keep the others as they are', () => {
    const plain: Slab = { top: 0, rows: ['cc'] };
    const legacy: Slab = { top: 1, rows: ['GG', ' G'] };
    const upgraded = upgradeLegacyLooks([plain, legacy]);
    expect(upgraded).toEqual([plain, { top: 1, rows: ['HH', ' H'] }]);
    expect(upgraded[0]).toBe(plain);
    expect(legacy.rows).toEqual(['GG', ' G']);
  });
});

describe('isSlabList', () => {
  const size = { columns: 2, rows: 1 };
  it.each<[string, unknown, boolean]>([
    ['no slabs', [], true],
    ['rising tops 0, 1, 5', [0, 1, 5].map((top) => ({ top, rows: ['c '] })), true],
    ['a single slab at 36', [{ top: 36, rows: ['G '] }], true],
    ['a top of 37', [{ top: 37, rows: ['cc'] }], false],
    ['two slabs at 0', [0, 0].map((top) => ({ top, rows: ['cc'] })), false],
    ['falling tops', [3, 1].map((top) => ({ top, rows: ['cc'] })), false],
    ['a top of -0', [{ top: -0, rows: ['cc'] }], false],
    ['a fractional top', [{ top: 0.5, rows: ['cc'] }], false],
    ['a row too short', [{ top: 0, rows: ['c'] }], false],
    ['a row with a tab', [{ top: 0, rows: ['c\t'] }], false],
    ['a row with a lower-case h', [{ top: 0, rows: ['ch'] }], false],
    ['a row of two code points but four units', [{ top: 0, rows: ['\u{1F600}\u{1F600}'] }], false],
    ['too many rows', [{ top: 0, rows: ['cc', 'cc'] }], false],
    ['an extra key', [{ top: 0, rows: ['cc'], look: 'c' }], false],
  ])('should judge %s', (_, value, expected) => {
    expect(isSlabList(value, size)).toBe(expected);
  });
});

describe('commonExposedFloor', () => {
  it.each<[string, Slab[], string]>([
    ['no floors', [], 'cobblestone'],
    ['a tie of all three', [{ top: 0, rows: ['cmp'] }], 'cobblestone'],
    [
      'a tie of marble and parquet over fewer cobblestones',
      [{ top: 0, rows: ['mmppc'] }],
      'marble',
    ],
    [
      'more parquet',
      [
        { top: 0, rows: ['mppcc'] },
        { top: 3, rows: ['p    '] },
      ],
      'parquet',
    ],
    [
      'covered floors left out',
      [
        { top: 0, rows: ['mmmcc'] },
        { top: 1, rows: ['TTT  '] },
      ],
      'cobblestone',
    ],
    ['beaches and walls left out', [{ top: 0, rows: ['sswwHHm'] }], 'marble'],
  ])('should pick for %s', (_, slabs, floor) => {
    expect(commonExposedFloor(slabs)).toBe(floor);
  });
});
