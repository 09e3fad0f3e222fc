import { describe, expect, it } from 'vitest';
import type { Draft } from '../../editor/document/public-api';
import type { LevelObject } from '../../levels/rules';
import { beginDrag, type Axis, type WallCarry } from './carry-records';
import { sectionCarry } from './carry-start';
import { keepLastVector, regionBy, wallBy, wallDropVector } from './wall-by';
import { regionCarry } from './carry-start';

const boulder: LevelObject = { kind: 'boulder', x: 1, y: 0, z: 3, facing: 'north' };

/** A floor with a three-cell wall section at top 3 on a two-high stack, perhaps carrying a boulder. */
function draft(objects: LevelObject[]): Draft {
  return {
    name: 'w',
    area: { x: 0, y: 0, columns: 3, rows: 2 },
    empty: 'void',
    sun: 12,
    fog: 0,
    camera: 50,
    fill: 'cobblestone',
    slabs: [
      { top: 0, rows: ['ccc', 'ccc'] },
      { top: 1, rows: ['TTT', '   '] },
      { top: 2, rows: ['TTT', '   '] },
      { top: 3, rows: ['QQQ', '   '] },
    ],
    objects,
  };
}

function carry(
  objects: LevelObject[],
  axis: Axis,
  offset: { x: number; y: number },
  rise = 0,
): WallCarry {
  const drag = {
    ...beginDrag(1, { x: 0, y: 0 }, 3, { x: 0, y: 0 }, 0, axis),
    moved: true,
    offset,
    rise,
  };
  return sectionCarry(drag, draft(objects), { x: 0, y: 0 }, 3);
}

describe('wallBy', () => {
  it.each([
    ['free', 'none', { x: 1.6, y: -2.4 }, { x: 2, y: 2, z: 0 }],
    ['locked to x', 'x', { x: 1.6, y: -2.4 }, { x: 2, y: 0, z: 0 }],
    ['locked to y', 'y', { x: 1.6, y: -2.4 }, { x: 0, y: 2, z: 0 }],
    ['west and north', 'none', { x: -1.2, y: 0.6 }, { x: -1, y: -1, z: 0 }],
  ] as const)('should round the offset %s, rows against world y', (_, axis, offset, want) => {
    expect(wallBy(carry([], axis, offset))).toEqual(want);
  });

  it.each([
    ['up, stopping at top 36', [], 40, 33],
    ['up with a boulder on the section, stopping when it would pass 35', [boulder], 40, 32],
    ['down, stopping at top 0', [boulder], -10, -3],
    ['by a rounded rise', [], 1.4, 1],
  ])('should move along z %s', (_, objects, rise, dz) => {
    expect(wallBy(carry(objects as LevelObject[], 'z', { x: 0, y: 0 }, rise))).toEqual({
      x: 0,
      y: 0,
      z: dz,
    });
  });

  it('should take the boulder along with the section', () => {
    expect(carry([boulder], 'z', { x: 0, y: 0 }).objects).toEqual([boulder]);
    expect(carry([boulder], 'z', { x: 0, y: 0 }).blocks).toHaveLength(3);
  });

  it('should answer zero before moving and for nothing carried, and never -0', () => {
    const still = { ...carry([], 'none', { x: 3, y: 3 }), moved: false };
    expect(wallBy(still)).toEqual({ x: 0, y: 0, z: 0 });
    expect(wallBy(null)).toEqual({ x: 0, y: 0, z: 0 });
    const small = wallBy(carry([], 'none', { x: -0.3, y: 0.3 }));
    expect([small.x, small.y, small.z].every((n) => Object.is(n, 0))).toBe(true);
    const low = wallBy(carry([], 'z', { x: 0, y: 0 }, -0.2));
    expect(Object.is(low.z, 0)).toBe(true);
  });

  it('should keep the last unblocked vector and drop there when blocked', () => {
    let c = carry([], 'none', { x: 1.2, y: 0 });
    c = keepLastVector(c, false);
    expect(c.lastValid).toEqual({ x: 1, y: 0, z: 0 });
    c = keepLastVector({ ...c, offset: { x: 2.2, y: 0 } }, true);
    expect(c.lastValid).toEqual({ x: 1, y: 0, z: 0 });
    expect(wallDropVector(c, true)).toEqual({ x: 1, y: 0, z: 0 });
    expect(wallDropVector(c, false)).toEqual({ x: 2, y: 0, z: 0 });
  });
});

describe('regionBy', () => {
  it('should round the offset once moved, rows against world y', () => {
    const drag = beginDrag(1, { x: 0, y: 0 }, 0, { x: 0, y: 0 }, 0, 'none');
    const rect = { x: 0, y: 0, columns: 2, rows: 2 };
    const region = regionCarry({ ...drag, offset: { x: 2.6, y: 1.4 } }, rect, { x: 0, y: 0 });
    expect(regionBy(region)).toEqual({ x: 0, y: 0 });
    expect(regionBy({ ...region, moved: true })).toEqual({ x: 3, y: -1 });
  });
});
