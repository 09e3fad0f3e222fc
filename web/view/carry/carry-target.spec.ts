import { describe, expect, it } from 'vitest';
import {
  BlockIndex,
  canStandAt,
  fitsSizeLimit,
  objectInSpot,
  type Cell,
  type Draft,
} from '../../editor/document/public-api';
import {
  MAX_OBJECT_Z,
  isRock,
  isWaterOnlyKind,
  layerOf,
  type LevelObject,
  type Slab,
} from '../../levels/rules';
import { beginDrag, type Axis } from './carry-records';
import { carryTarget, dropSpot, keepLastValid, type CarryRules } from './carry-target';
import { objectCarry } from './carry-start';

/** The standing rules over a draft, as the view reads them: enough to drive a carry. */
function rulesFor(draft: Draft): CarryRules {
  const index = new BlockIndex(draft.slabs);
  const inside = (c: Cell) =>
    c.x >= 0 && c.y >= 0 && c.x < draft.area.columns && c.y < draft.area.rows;
  const openWaterAt = (c: Cell) =>
    draft.empty === 'water' &&
    (inside(c)
      ? !index.has(c.x, c.y, 0) && !index.has(c.x, c.y, 1)
      : fitsSizeLimit(draft.area, [c]));
  const freeFor = (object: LevelObject, cell: Cell, z: number) => {
    const there = objectInSpot(draft, { ...cell, z, layer: layerOf(object.kind) });
    return there === null || there === object;
  };
  return {
    area: draft.area,
    openWaterAt,
    canStand: (spot, object) =>
      canStandAt(draft, object.kind, spot) && freeFor(object, spot, spot.z),
    landingOn: (cell, object) => {
      const water = openWaterAt(cell);
      if (isWaterOnlyKind(object.kind)) return water ? 0 : null;
      if (!inside(cell)) return isRock(object.kind) && water ? 0 : null;
      const candidates = index.exposedTops(cell.x, cell.y).filter((t) => t <= MAX_OBJECT_Z);
      if (isRock(object.kind) && water) candidates.push(0);
      const free = candidates.filter((z) => freeFor(object, cell, z));
      const pool = free.length > 0 ? free : candidates;
      if (pool.length === 0) return null;
      return pool.includes(object.z) ? object.z : Math.max(...pool);
    },
  };
}

function level(empty: 'void' | 'water', slabs: Slab[], objects: LevelObject[], columns = 5): Draft {
  return {
    name: 'c',
    area: { x: 0, y: 0, columns, rows: slabs[0].rows.length },
    empty,
    sun: 12,
    fog: 0,
    camera: 50,
    fill: 'cobblestone',
    slabs,
    objects,
  };
}

const hero: LevelObject = { kind: 'warrior', x: 0, y: 0, z: 0, facing: 'north' };
const other: LevelObject = { kind: 'pull', x: 4, y: 1, z: 0, facing: 'north' };
/** Floors everywhere; at column 2 of row 0 a wall with top 2, at column 3 one up to top 36. */
const tall = Array.from({ length: 36 }, (_, i): Slab => ({ top: i + 1, rows: ['   T ', '     '] }));
const walled = level(
  'void',
  [
    { top: 0, rows: ['ccccc', 'ccccc'] },
    { top: 1, rows: ['  TT ', '     '] },
    { top: 2, rows: ['  TT ', '     '] },
    ...tall.slice(2),
  ],
  [hero, other],
);

function carried(object: LevelObject, axis: Axis, offset: { x: number; y: number }, copy = false) {
  const drag = { ...beginDrag(1, { x: 0, y: 0 }, object.z, { x: 0, y: 0 }, 0, axis), moved: true };
  return objectCarry({ ...drag, offset }, object, copy);
}

const at = (x: number, y: number, z: number) => ({ x, y, z, layer: 'standing' as const });

describe('carryTarget', () => {
  it.each([
    ['free onto the next floor', 'none', { x: 1.2, y: 0 }, at(1, 0, 0), true],
    ['free onto the top of a wall', 'none', { x: 2, y: 0.3 }, at(2, 0, 2), true],
    ['free into a wall too tall to stand on', 'none', { x: 3, y: 0 }, at(3, 0, 0), false],
    ['free onto another hero', 'none', { x: 4, y: -1 }, at(4, 1, 0), false],
    ['free outside the area, where it lands nowhere', 'none', { x: -1.4, y: 0 }, null, false],
    ['within its own cell', 'none', { x: 0.3, y: -0.4 }, at(0, 0, 0), true],
    ['locked to x, at its own height into the wall', 'x', { x: 2, y: -3 }, at(2, 0, 0), false],
    ['locked to y, the row against world y', 'y', { x: 2.2, y: -1 }, at(0, 1, 0), true],
  ] as const)('should target %s', (_, axis, offset, spot, valid) => {
    expect(carryTarget(carried(hero, axis, offset), rulesFor(walled))).toEqual({ spot, valid });
  });

  it('should target its own spot before moving', () => {
    const still = { ...carried(hero, 'none', { x: 3, y: 0 }), moved: false };
    expect(carryTarget(still, rulesFor(walled))).toEqual({ spot: at(0, 0, 0), valid: true });
  });

  it('should let a boulder locked to an axis land on open water, and not a hero', () => {
    const boulder: LevelObject = { kind: 'boulder', x: 1, y: 0, z: 0, facing: 'north' };
    const pond = level('water', [{ top: 0, rows: ['cc   '] }], [boulder, hero]);
    expect(carryTarget(carried(boulder, 'x', { x: 2, y: 0 }), rulesFor(pond))).toEqual({
      spot: at(3, 0, 0),
      valid: true,
    });
    expect(carryTarget(carried(hero, 'x', { x: 3, y: 0 }), rulesFor(pond))).toEqual({
      spot: at(3, 0, 0),
      valid: false,
    });
  });

  it('should drop a hero dragged across a wall on the last cell where it could stand', () => {
    const rules = rulesFor(walled);
    let carry = carried(hero, 'none', { x: 1, y: 0 });
    carry = keepLastValid(carry, carryTarget(carry, rules));
    carry = { ...carry, offset: { x: 3, y: 0 } };
    const target = carryTarget(carry, rules);
    carry = keepLastValid(carry, target);
    expect(target.valid).toBe(false);
    expect(dropSpot(carry, target)).toEqual(at(1, 0, 0));
  });

  it('should never carry -0 in a target', () => {
    const { spot } = carryTarget(carried(hero, 'none', { x: 1, y: 0.4 }), rulesFor(walled));
    expect(Object.is(spot!.y, 0)).toBe(true);
  });
});
