import { describe, expect, it } from 'vitest';

import type { LevelObject, ObjectKind } from '../../levels/rules';
import { deepFreeze } from '../../testing/deep-freeze';
import { newDraft, type Draft } from './draft';
import { gridOfSlabs } from './grid';
import { canStandAt, keepStanding, occupiesTop, ridersOf, standsOn } from './standing';

const at = (kind: ObjectKind, x: number, y: number, z = 0): LevelObject => ({
  kind,
  x,
  y,
  z,
  facing: 'south',
});

describe('standsOn', () => {
  // Heights with a block in the cell under test.
  const blocks =
    (...tops: number[]) =>
    (h: number) =>
      tops.includes(h);
  const objects =
    (...held: [ObjectKind, number][]) =>
    (test: (k: ObjectKind) => boolean, h: number) =>
      held.some(([k, z]) => test(k) && z === h);
  it.each<
    [string, ObjectKind, number[], number, boolean, [ObjectKind, number][], boolean, boolean]
  >([
    ['1: a lily pad on open water', 'lily-pad', [], 0, true, [], false, true],
    ['1: a current over a block at top 1', 'current', [1], 0, true, [], false, false],
    ['1: a lily pad on a floor', 'lily-pad', [0], 0, true, [], false, false],
    ['2: a hero on an exposed block', 'warrior', [0], 0, false, [], false, true],
    ['2: a hero under a block', 'warrior', [0, 1], 0, false, [], false, false],
    ['2: a hero in the air', 'warrior', [0], 1, false, [], false, false],
    ['3: a boulder in water', 'boulder', [], 0, true, [], false, true],
    ['3: a boulder in void', 'boulder', [], 0, false, [], false, false],
    ['3: a new floating skipping stone', 'skip-stone', [], 0, true, [], false, false],
    ['3: a kept floating skipping stone', 'skip-stone', [], 0, true, [], true, true],
    ['3: a kept floating stone in void', 'skip-stone', [], 0, false, [], true, false],
    ['4: a hero on a lily pad', 'pull', [], 0, true, [['lily-pad', 0]], false, true],
    [
      '4: a skipping stone on a lily pad',
      'skip-stone',
      [],
      0,
      true,
      [['lily-pad', 0]],
      false,
      true,
    ],
    ['4: a goblin on a lily pad', 'goblin', [], 0, true, [['lily-pad', 0]], false, false],
    ['5: a skipping stone on a rock', 'skip-stone', [0], 1, false, [['boulder', 0]], false, true],
    [
      '5: a skipping stone on a crystal in water',
      'skip-stone',
      [],
      1,
      true,
      [['crystal', 0]],
      false,
      true,
    ],
    [
      '5: a skipping stone on a rock under a block',
      'skip-stone',
      [0, 2],
      1,
      false,
      [['boulder', 0]],
      false,
      false,
    ],
    [
      '5: a skipping stone above 35',
      'skip-stone',
      [35],
      36,
      false,
      [['boulder', 35]],
      false,
      false,
    ],
    ['5: a hero on a rock', 'warrior', [0], 1, false, [['boulder', 0]], false, false],
  ])('should rule %s', (_name, kind, tops, z, water, held, keep, stands) => {
    expect(standsOn(kind, blocks(...tops), z, water, objects(...held), keep)).toBe(stands);
  });
});

describe('canStandAt', () => {
  const draft = deepFreeze<Draft>({ ...newDraft('x'), empty: 'water' });
  it.each<[ObjectKind, number, number, number, boolean]>([
    ['warrior', 0, 0, 0, true],
    ['warrior', 10, 0, 0, false],
    ['warrior', -1, 0, 0, false],
    ['warrior', 0, 0, -1, false],
    ['warrior', 0, 0, 36, false],
    ['lily-pad', 0, 0, 0, false],
  ])('should let a %s stand at (%d, %d, %d): %s', (kind, x, y, z, stands) => {
    expect(canStandAt(draft, kind, { x, y, z, layer: 'standing' })).toBe(stands);
  });
});

describe('riders and occupied tops', () => {
  const rock = at('boulder', 1, 1, 0);
  const stone = at('skip-stone', 1, 1, 1);
  const pad = at('lily-pad', 2, 1, 0);
  const hero = at('warrior', 2, 1, 0);
  const all = deepFreeze([
    rock,
    stone,
    pad,
    hero,
    at('skip-stone', 1, 1, 2),
    at('warrior', 1, 1, 1),
  ]);

  it('should find the riders one level deep', () => {
    expect(ridersOf([rock], all)).toEqual([stone]);
    expect(ridersOf([pad], all)).toEqual([hero]);
    expect(ridersOf([stone], all)).toEqual([]);
    expect(ridersOf([rock, stone], all)).toEqual([]);
  });

  it.each<[LevelObject, number, boolean]>([
    [hero, 1, true],
    [hero, 0, false],
    [pad, 0, true],
    [at('current', 0, 0, 0), 0, true],
    [rock, 0, false],
  ])('should tell whether %o occupies top %d', (o, top, occupies) => {
    expect(occupiesTop(o, top)).toBe(occupies);
  });
});

describe('keepStanding', () => {
  const grid = gridOfSlabs([{ top: 0, rows: ['c  '] }], 3, 1);
  it('should keep riders only while their base stays', () => {
    const objects = deepFreeze([
      at('boulder', 0, 0, 0),
      at('skip-stone', 0, 0, 1),
      at('lily-pad', 1, 0, 0),
      at('warrior', 1, 0, 0),
      at('skip-stone', 2, 0, 0),
    ]);
    expect(keepStanding(objects, grid, true, () => false)).toEqual(objects.slice(0, 4));
    expect(keepStanding(objects, grid, true, () => true)).toBe(objects);
    const void_ = keepStanding(objects, grid, false, () => true);
    // A lily pad lies on open water either way; what stands on it needs the water.
    expect(void_).toEqual(objects.slice(0, 3));
    const noRock = keepStanding(objects.slice(1), grid, true, () => false);
    expect(noRock).toEqual([objects[2], objects[3]]);
  });
});
