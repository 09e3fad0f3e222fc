import { describe, expect, it } from 'vitest';

import { compareObjects, displayColor, facingMatters, layerOf, storedColor } from './objects';
import { OBJECT_KINDS, type ObjectColor, type ObjectKind } from './tables';
import type { LevelObject } from './types';

const at = (kind: ObjectKind, x: number, y: number, z = 0): LevelObject => ({
  kind,
  x,
  y,
  z,
  facing: 'north',
});

describe('compareObjects', () => {
  it.each<[string, LevelObject, LevelObject, number]>([
    ['an earlier row first, whatever the column', at('warrior', 5, 0), at('warrior', 0, 1), -1],
    ['an earlier column first in a row', at('warrior', 1, 2), at('door', 2, 2), -1],
    ['a lower height first at a cell', at('warrior', 1, 1, 0), at('current', 1, 1, 1), -1],
    ['current, fixture, gate, standing at a spot', at('current', 1, 1), at('switch', 1, 1), -1],
    ['a fixture before a gate', at('gem-slot', 1, 1), at('monster-gate', 1, 1), -1],
    ['a gate before a hero', at('gate', 1, 1), at('charm', 1, 1), -1],
    ['two standing kinds at a spot as equal', at('boulder', 1, 1), at('warrior', 1, 1), 0],
    ['a later spot after', at('warrior', 0, 3), at('warrior', 9, 2), 1],
  ])('should put %s', (_, a, b, sign) => {
    expect(Math.sign(compareObjects(a, b))).toBe(sign);
    expect(Math.sign(compareObjects(b, a))).toBe(-sign || 0);
  });

  it('should give every kind a layer', () => {
    expect(OBJECT_KINDS.filter((k) => layerOf(k) !== 'standing')).toEqual([
      'door',
      'lily-pad',
      'gem-slot',
      'gate',
      'inverted-gate',
      'monster-gate',
      'gem-gate',
      'switch',
      'current',
    ]);
  });
});

describe('storedColor and displayColor', () => {
  it.each<[ObjectKind, ObjectColor | null, ObjectColor | undefined]>([
    ['gate', 'purple', 'purple'],
    ['gate', 'green', 'green'],
    ['gate', 'red', 'green'],
    ['gate', null, 'green'],
    ['door', 'gold', undefined],
    ['door', 'cyan', 'cyan'],
    ['door', 'purple', undefined],
    ['boulder', 'grey', 'grey'],
    ['bush', 'red', undefined],
    ['skip-stone', 'magenta', undefined],
    ['warrior', 'blue', undefined],
    ['gem', null, undefined],
  ])('should store %s chosen in %s as %s', (kind, chosen, stored) => {
    expect(storedColor(kind, chosen)).toBe(stored);
  });

  it.each<[ObjectKind, ObjectColor | undefined, ObjectColor | null]>([
    ['door', undefined, 'gold'],
    ['door', 'cyan', 'cyan'],
    ['crystal', undefined, 'rose'],
    ['switch', 'orange', 'orange'],
    ['warrior', undefined, null],
  ])('should show %s with colour %s in %s', (kind, color, shown) => {
    expect(displayColor({ kind, ...(color ? { color } : {}) })).toBe(shown);
  });
});

describe('facingMatters', () => {
  it('should ignore the facing of round, flat and gate kinds only', () => {
    expect(OBJECT_KINDS.filter((k) => !facingMatters(k))).toEqual([
      'door',
      'boulder',
      'crystal',
      'bush',
      'lily-pad',
      'skip-stone',
      'gate',
      'inverted-gate',
      'monster-gate',
      'gem-gate',
      'switch',
    ]);
  });
});
