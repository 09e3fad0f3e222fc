import { describe, expect, it } from 'vitest';

import { canStandAt, newDraft, type Draft } from '../../editor/document/public-api';
import {
  OBJECT_KINDS,
  isWaterOnlyKind,
  layerOf,
  type EmptyLook,
  type LevelObject,
  type ObjectKind,
} from '../../levels/rules';
import {
  canStand,
  landingOn,
  placeSpot,
  refused,
  standingLevel,
  standsAt,
  type PlaceTarget,
} from './standing';
import { underPointer } from './under-pointer';
import type { Hit } from './pick';

const obj = (kind: ObjectKind, x: number, y: number, z: number): LevelObject => ({
  kind,
  x,
  y,
  z,
  facing: 'south',
});

/**
 * A 3 × 3 level whose columns cover every case of the rule: a floor, a floor
 * under a block, a block in the air, open water, a block at top 1, a gap, a
 * block too high to stand on and a floor with a boulder on it.
 */
const COLUMNS: Record<string, number[]> = {
  '0,0': [0],
  '1,0': [0, 1],
  '2,0': [2],
  '0,1': [],
  '1,1': [1],
  '2,1': [0, 2],
  '0,2': [34, 35, 36],
  '1,2': [],
  '2,2': [0],
};

function small(empty: EmptyLook): Draft {
  const tops = [...new Set(Object.values(COLUMNS).flat())].sort((a, b) => a - b);
  const slabs = tops.map((top) => ({
    top,
    rows: [0, 1, 2].map((y) =>
      [0, 1, 2].map((x) => (COLUMNS[`${x},${y}`].includes(top) ? 'c' : ' ')).join(''),
    ),
  }));
  const objects = [
    obj('lily-pad', 0, 1, 0),
    obj('boulder', 1, 2, 0),
    obj('skip-stone', 1, 2, 1),
    obj('crystal', 2, 2, 0),
    obj('skip-stone', 2, 2, 1),
    obj('warrior', 0, 0, 0),
  ];
  return { ...newDraft(''), area: { x: 0, y: 0, columns: 3, rows: 3 }, empty, slabs, objects };
}

describe('standsAt against the editor rule', () => {
  it.each<EmptyLook>(['void', 'water'])(
    'should agree with canStandAt for every kind at every spot of a small %s level',
    (empty) => {
      const draft = small(empty);
      const level = standingLevel(draft);
      const differing: string[] = [];
      for (const kind of OBJECT_KINDS) {
        // Water-only kinds on void are the one meant difference, in its own row below.
        if (empty === 'void' && isWaterOnlyKind(kind)) continue;
        for (let y = 0; y < 3; y++)
          for (let x = 0; x < 3; x++)
            for (let z = -1; z <= 37; z++) {
              const editor = canStandAt(draft, kind, { x, y, z, layer: layerOf(kind) });
              if (standsAt(level, kind, { x, y, z }) !== editor)
                differing.push(`${kind} at ${x},${y},${z}: editor ${editor}`);
            }
      }
      expect(differing).toEqual([]);
    },
  );

  it.each<ObjectKind>(['lily-pad', 'current'])(
    'should let no %s stand on void, which the editor rule leaves to placing',
    (kind) => {
      const draft = small('void');
      expect(canStandAt(draft, kind, { x: 1, y: 2, z: 0, layer: layerOf(kind) })).toBe(true);
      expect(standsAt(standingLevel(draft), kind, { x: 1, y: 2, z: 0 })).toBe(false);
    },
  );
});

describe('placeSpot', () => {
  const water = standingLevel(small('water'));
  const voidLevel = standingLevel(small('void'));
  const onObject = (o: LevelObject): PlaceTarget => ({
    object: o,
    block: { kind: 'ground', cell: { x: o.x, y: o.y } },
  });
  const ground = (x: number, y: number): PlaceTarget => ({
    object: null,
    block: { kind: 'ground', cell: { x, y } },
  });
  const face = (x: number, y: number, top: number, f = 'top'): PlaceTarget => ({
    object: null,
    block: { kind: 'block', cell: { x, y }, top, face: f },
  });
  const pad = water.objects[0];
  const rock = water.objects[1];
  it.each<[string, typeof water, PlaceTarget, ObjectKind, object | null]>([
    ['a skipping stone onto a boulder', water, onObject(rock), 'skip-stone', { x: 1, y: 2, z: 1 }],
    [
      'a skipping stone onto a crystal on a floor',
      water,
      onObject(water.objects[3]),
      'skip-stone',
      { x: 2, y: 2, z: 1 },
    ],
    ['a hero onto a lily pad', water, onObject(pad), 'pull', { x: 0, y: 1, z: 0 }],
    ['a boulder onto a lily pad', water, onObject(pad), 'boulder', { x: 0, y: 1, z: 0 }],
    ['a door pointed at a lily pad over water', water, onObject(pad), 'door', null],
    ['a boulder onto open water', water, ground(1, 2), 'boulder', { x: 1, y: 2, z: 0 }],
    ['a lily pad onto open water', water, ground(1, 2), 'lily-pad', { x: 1, y: 2, z: 0 }],
    [
      'a current onto water outside the area',
      water,
      ground(-3, 1),
      'current',
      { x: -3, y: 1, z: 0 },
    ],
    ['a boulder past the 99 limit', water, ground(-97, 1), 'boulder', null],
    ['a hero onto open water', water, ground(1, 2), 'warrior', null],
    ['a boulder onto void', voidLevel, ground(1, 2), 'boulder', null],
    ['a hero onto the top of a floor', water, face(2, 1, 2), 'warrior', { x: 2, y: 1, z: 2 }],
    ['a hero onto the side of a floor', water, face(2, 1, 2, 'east'), 'warrior', null],
    ['a hero onto a covered top', water, face(1, 0, 0), 'warrior', null],
    ['a hero onto a top too high', water, face(0, 2, 36), 'warrior', null],
  ])('should place %s', (_, level, target, kind, expected) => {
    expect(placeSpot(level, target, kind)).toEqual(expected);
  });
});

describe('landingOn', () => {
  const water = standingLevel(small('water'));
  const hero = water.objects[5];
  it.each<[string, EmptyLook, { x: number; y: number }, LevelObject, number | null]>([
    ['a lily pad on open water', 'water', { x: 1, y: 2 }, obj('lily-pad', 0, 1, 0), 0],
    ['a lily pad on a floor', 'water', { x: 0, y: 0 }, obj('lily-pad', 0, 1, 0), null],
    ['a boulder outside the area', 'water', { x: 3, y: 0 }, obj('boulder', 1, 2, 0), 0],
    ['a hero outside the area', 'water', { x: 3, y: 0 }, hero, null],
    ['a boulder on void', 'void', { x: 0, y: 1 }, obj('boulder', 2, 2, 0), null],
    ['a hero on a column with a gap: the highest top', 'water', { x: 2, y: 1 }, hero, 2],
    ['a hero on its own cell: its own height', 'water', { x: 0, y: 0 }, hero, 0],
    ['a hero under a top too high', 'water', { x: 0, y: 2 }, hero, null],
    ['a hero on a lily pad', 'water', { x: 0, y: 1 }, hero, 0],
    [
      'a skipping stone by a boulder in water: on it',
      'water',
      { x: 1, y: 2 },
      obj('skip-stone', 0, 0, 1),
      1,
    ],
    [
      'a boulder on water where a boulder is: still there',
      'water',
      { x: 1, y: 2 },
      obj('boulder', 0, 0, 0),
      0,
    ],
  ])('should land %s', (_, empty, cell, object, expected) => {
    expect(landingOn(standingLevel(small(empty)), cell, object)).toBe(expected);
  });

  it('should prefer a free place to a held one', () => {
    const draft = small('water');
    const level = standingLevel({ ...draft, objects: [...draft.objects, obj('goblin', 2, 1, 2)] });
    expect(landingOn(level, { x: 2, y: 1 }, hero)).toBe(0);
  });
});

describe('canStand and refused', () => {
  const draft = small('water');
  const level = standingLevel(draft);
  const [pad, rock, , crystal] = draft.objects;
  it('should refuse a new lily pad on void only', () => {
    const lily = obj('lily-pad', 1, 2, 0);
    expect(canStand(standingLevel(small('void')), { x: 1, y: 2, z: 0 }, lily)).toBe(false);
    expect(canStand(level, { x: 1, y: 2, z: 0 }, lily)).toBe(true);
  });
  it("should take a rock's rider along and check its new place", () => {
    // The crystal carries a skipping stone; at (2, 1) top 0 the stone would meet the block at 2.
    expect(canStand(level, { x: 2, y: 1, z: 0 }, crystal)).toBe(false);
    expect(canStand(level, { x: 2, y: 1, z: 2 }, crystal)).toBe(true);
    expect(canStand(level, { x: 0, y: 0, z: 0 }, crystal)).toBe(false); // a hero stands there
    expect(canStand(level, { x: 1, y: 2, z: 0 }, crystal)).toBe(false); // the boulder holds it
    expect(canStand(level, { x: 1, y: 2, z: 0 }, rock)).toBe(true); // its own place
    expect(canStand(level, { x: 0, y: 1, z: 0 }, pad)).toBe(true);
  });
  it.each<[string, ObjectKind, { x: number; y: number; z: number }, boolean, boolean]>([
    ['a hero onto a hero', 'pull', { x: 0, y: 0, z: 0 }, false, true],
    ['a hero onto a hero with Shift', 'pull', { x: 0, y: 0, z: 0 }, true, false],
    ['a gate onto a hero', 'gate', { x: 0, y: 0, z: 0 }, false, false],
    ['a hero onto a free floor', 'pull', { x: 2, y: 1, z: 2 }, false, false],
  ])('should refuse %s as said', (_, kind, spot, shift, expected) => {
    expect(refused(level, kind, spot, shift)).toBe(expected);
  });
});

describe('underPointer', () => {
  const draft = small('water');
  const level = standingLevel(draft);
  const ground = (x: number, y: number, inside = true) => ({
    object: null,
    block: {
      kind: 'ground' as const,
      cell: { x, y },
      z: 0 as const,
      inside,
      point: [0, 0, 0] as const,
      distance: 1,
    },
  });
  it.each<[string, Hit, unknown]>([
    [
      'an object',
      { object: { object: draft.objects[5], distance: 1 }, block: null },
      { kind: 'object', object: draft.objects[5] },
    ],
    [
      'a block',
      {
        object: null,
        block: {
          kind: 'block',
          cell: { x: 0, y: 2 },
          top: 36,
          face: 'top',
          point: [0, 0, 0],
          distance: 1,
        },
      },
      { kind: 'block', look: 'cobblestone' },
    ],
    [
      'the ground: the standing object first',
      ground(1, 2),
      { kind: 'object', object: draft.objects[1] },
    ],
    ['the ground: any object', ground(0, 1), { kind: 'object', object: draft.objects[0] }],
    ['the ground: the block at height 1', ground(1, 1), { kind: 'block', look: 'cobblestone' }],
    ['the ground outside', ground(5, 1, false), null],
    ['nothing', { object: null, block: null }, null],
  ])('should show %s', (_, hit, expected) => {
    expect(underPointer(level, hit)).toEqual(expected);
  });
});
