import { describe, expect, it } from 'vitest';
import { BlockIndex, type Draft } from '../../editor/document/public-api';
import {
  copyRect,
  moveSectionBy,
  pasteClip,
  replaceSectionLook,
} from '../../editor/edits/public-api';
import type { Slab } from '../../levels/rules';
import { findBlockShift, wholeFractions } from './block-shift';

function draft(slabs: Slab[], columns = 8, rows = 3): Draft {
  return {
    name: 'b',
    area: { x: 0, y: 0, columns, rows },
    empty: 'void',
    sun: 12,
    fog: 0,
    camera: 50,
    fill: 'cobblestone',
    slabs,
    objects: [],
  };
}

const floor = (columns = 8, rows = 3): Slab => ({
  top: 0,
  rows: Array.from({ length: rows }, () => 'c'.repeat(columns)),
});

const shiftOf = (a: Draft, b: Draft) =>
  findBlockShift(
    { index: new BlockIndex(a.slabs), area: a.area },
    { index: new BlockIndex(b.slabs), area: b.area },
  );

/** A floor with a wall section at top 1 on row 1 and a block stacked on its west end. */
const walled = draft([
  floor(),
  { top: 1, rows: ['        ', ' TT     ', '        '] },
  { top: 2, rows: ['        ', ' Q      ', '        '] },
]);
/** A row of four at top 1, from column 1 to 4 of row 0. */
const row = draft([floor(), { top: 1, rows: [' TTTT   ', '        ', '        '] }]);

describe('wholeFractions', () => {
  it.each([
    [{ x: 4, y: 0, z: 0 }, ['4,0,0', '2,0,0', '1,0,0']],
    [{ x: -4, y: 0, z: 0 }, ['-4,0,0', '-2,0,0', '-1,0,0']],
    [{ x: 6, y: -3, z: 0 }, ['6,-3,0', '2,-1,0']],
    [{ x: 3, y: 1, z: 0 }, ['3,1,0']],
  ])('should divide %o by every k that divides all its components', (v, want) => {
    expect(wholeFractions(v).map((f) => `${f.x},${f.y},${f.z}`)).toEqual(want);
  });
});

describe('findBlockShift', () => {
  it.each([
    ['a section with its stack', walled, { x: 1, y: 1 }, { x: 3, y: 1 }, { x: 3, y: 1, z: 0 }, 3],
    [
      'a row of four one cell east, as (4, 0, 0)/4',
      row,
      { x: 1, y: 0 },
      { x: 1, y: 0 },
      { x: 1, y: 0, z: 0 },
      4,
    ],
    [
      'a row of four one cell west, as (-4, 0, 0)/4',
      row,
      { x: 1, y: 0 },
      { x: -1, y: 0 },
      { x: -1, y: 0, z: 0 },
      4,
    ],
    ['a row of four two rows south', row, { x: 2, y: 0 }, { x: 0, y: 2 }, { x: 0, y: 2, z: 0 }, 4],
  ])('should find %s', (_, level, cell, by, want, count) => {
    const moved = moveSectionBy(level, cell, 1, by);
    expect(moved).not.toBe(level);
    const shift = shiftOf(level, moved)!;
    expect(shift.by).toEqual(want);
    expect(shift.moved).toHaveLength(count);
    // Every moved block is at its new place in the new level.
    const after = new BlockIndex(moved.slabs);
    for (const b of shift.moved) expect(after.lookAt(b.x, b.y, b.top)).toBe(b.look);
  });

  it('should follow a chain up a column, and one of mixed looks along a row', () => {
    const column = draft([
      floor(),
      { top: 1, rows: ['T       ', '        ', '        '] },
      { top: 2, rows: ['Q       ', '        ', '        '] },
      { top: 3, rows: ['T       ', '        ', '        '] },
    ]);
    const raised = draft([
      floor(),
      { top: 2, rows: ['T       ', '        ', '        '] },
      { top: 3, rows: ['Q       ', '        ', '        '] },
      { top: 4, rows: ['T       ', '        ', '        '] },
    ]);
    expect(shiftOf(column, raised)?.by).toEqual({ x: 0, y: 0, z: 1 });
    const mixed = draft([floor(), { top: 1, rows: ['TTQ     ', '        ', '        '] }]);
    const on = draft([floor(), { top: 1, rows: [' TTQ    ', '        ', '        '] }]);
    const shift = shiftOf(mixed, on)!;
    expect(shift.by).toEqual({ x: 1, y: 0, z: 0 });
    expect(shift.moved.map((b) => `${b.x}${b.look[0]}`)).toEqual(['1t', '2t', '3q']);
  });

  it('should count the cells of both levels from their own corners when the area grew', () => {
    const moved = moveSectionBy(walled, { x: 1, y: 1 }, 1, { x: -3, y: 0 });
    expect(moved.area.x).toBe(-2);
    expect(shiftOf(walled, moved)?.by).toEqual({ x: -3, y: 0, z: 0 });
  });

  it.each([
    [
      'for pasting onto empty cells',
      row,
      () => {
        const clip = copyRect(row, { x: 1, y: 0, columns: 2, rows: 1 }, 1)!;
        return pasteClip(row, clip, { x: 4, y: 2, z: 1 });
      },
    ],
    [
      'for unequal counts',
      row,
      () => draft([floor(), { top: 1, rows: ['  TTTTT ', '        ', '        '] }]),
    ],
    ['for a changed look', walled, () => replaceSectionLook(walled, { x: 1, y: 1 }, 1, 'quarry')],
    ['for the same blocks', row, () => draft([...row.slabs])],
    [
      'when no one shift carries every block',
      row,
      () => draft([floor(), { top: 1, rows: ['  TT    ', '        ', 'T    T  '] }]),
    ],
  ])('should find none %s', (_, before, after) => {
    const level = after();
    expect(level.slabs).not.toBe(before.slabs);
    expect(shiftOf(before, level)).toBeNull();
  });
});
