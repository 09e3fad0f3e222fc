import { describe, expect, it } from 'vitest';

import { isExposedTop, isOpenWater, needsWater, objectStands } from './standing';
import type { ObjectKind } from './tables';
import type { LevelObject, Slab } from './types';

const at = (kind: ObjectKind, x: number, y: number, z: number): LevelObject => ({
  kind,
  x,
  y,
  z,
  facing: 'north',
});

// Cell (0, 0): floor at 0. (1, 0): floor at 0 under a wall at 1. (2, 0): nothing.
// (0, 1): a block at 36 alone. (1, 1): floor at 0 under a floor at 2. (2, 1): nothing.
const slabs: Slab[] = [
  { top: 0, rows: ['cc ', ' c '] },
  { top: 1, rows: [' T ', '   '] },
  { top: 2, rows: ['   ', ' m '] },
  { top: 36, rows: ['   ', 'c  '] },
];

describe('isExposedTop and isOpenWater', () => {
  it.each<[number, number, number, boolean, boolean]>([
    [0, 0, 0, true, false],
    [1, 0, 0, false, false],
    [1, 0, 1, true, false],
    [2, 0, 0, false, true],
    [2, 0, 1, false, false],
    [1, 1, 0, true, false],
    [1, 1, 2, true, false],
    [0, 1, 0, false, true],
    [0, 1, 36, true, false],
  ])('should tell at (%d, %d) height %d exposed %s, open water %s', (x, y, z, exposed, water) => {
    expect(isExposedTop(slabs, x, y, z)).toBe(exposed);
    expect(isOpenWater(slabs, x, y, z)).toBe(water);
  });
});

describe('objectStands', () => {
  it.each<[string, LevelObject, LevelObject[], boolean]>([
    ['a hero on an exposed floor', at('warrior', 0, 0, 0), [], true],
    ['a hero on a covered floor', at('warrior', 1, 0, 0), [], false],
    ['a hero on the wall', at('warrior', 1, 0, 1), [], true],
    ['a hero in the air', at('warrior', 0, 0, 1), [], false],
    ['a hero on open water', at('warrior', 2, 0, 0), [], false],
    ['a hero on a lily pad', at('warrior', 2, 0, 0), [at('lily-pad', 2, 0, 0)], true],
    ['a lily pad on open water', at('lily-pad', 2, 0, 0), [], true],
    ['a lily pad on a floor', at('lily-pad', 0, 0, 0), [], false],
    ['a current above water', at('current', 2, 0, 1), [], false],
    ['a boulder on open water', at('boulder', 2, 0, 0), [], true],
    ['a door on open water', at('door', 2, 0, 0), [], false],
    ['a skipping stone on a boulder', at('skip-stone', 2, 0, 1), [at('boulder', 2, 0, 0)], true],
    ['a skipping stone on a crystal', at('skip-stone', 2, 1, 1), [at('crystal', 2, 1, 0)], true],
    ['a skipping stone on a gem', at('skip-stone', 2, 0, 1), [at('gem', 2, 0, 0)], false],
    ['a skipping stone over nothing', at('skip-stone', 2, 0, 1), [], false],
    ['a crystal on a boulder', at('crystal', 2, 0, 1), [at('boulder', 2, 0, 0)], false],
    ['an object at height 36 on a block of top 36', at('gem', 0, 1, 36), [], false],
  ])('should judge %s', (_, object, others, expected) => {
    const objects = [...others, object];
    expect(objectStands(slabs, objects, object)).toBe(expected);
  });
});

describe('needsWater', () => {
  it.each<[string, Slab[], LevelObject[], boolean]>([
    ['floors and heroes only', slabs, [at('warrior', 0, 0, 0)], false],
    ['a beach block', [{ top: 0, rows: ['cw'] }], [], true],
    ['a lily pad', slabs, [at('lily-pad', 2, 0, 0)], true],
    ['a current', slabs, [at('current', 2, 0, 0)], true],
    ['a boulder on open water', slabs, [at('boulder', 2, 0, 0)], true],
    ['a boulder on a floor', slabs, [at('boulder', 0, 0, 0)], false],
    ['a skipping stone on open water', slabs, [at('skip-stone', 2, 1, 0)], true],
  ])('should judge %s', (_, blocks, objects, expected) => {
    expect(needsWater(blocks, objects)).toBe(expected);
  });
});
