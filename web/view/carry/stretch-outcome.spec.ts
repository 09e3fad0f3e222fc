import { describe, expect, it } from 'vitest';
import type { Draft } from '../../editor/document/public-api';
import { stretchOutcome } from './stretch-outcome';

/** A floor of 6 × 3 with a wall section of three columns at top 1 in row 1, from column 1. */
const level: Draft = {
  name: 'o',
  area: { x: 0, y: 0, columns: 6, rows: 3 },
  empty: 'void',
  sun: 12,
  fog: 0,
  camera: 50,
  fill: 'cobblestone',
  slabs: [
    { top: 0, rows: ['cccccc', 'cccccc', 'cccccc'] },
    { top: 1, rows: ['      ', ' TTT  ', '      '] },
  ],
  objects: [],
};

describe('stretchOutcome', () => {
  it.each([
    [
      'grown east, keeping the selected cell',
      { x: 2, y: 1 },
      'east',
      2,
      { x: 2, y: 1 },
      5,
      1,
      2,
      2,
    ],
    ['grown north by a row', { x: 2, y: 1 }, 'north', 1, { x: 2, y: 1 }, 3, 2, 2, 1],
    [
      'shrunk from the west, losing the selected cell',
      { x: 1, y: 1 },
      'west',
      -2,
      { x: 3, y: 1 },
      1,
      1,
      4,
      2,
    ],
    // Two columns west of the area's edge: the area grows and every column counts two more.
    ['grown west past the area', { x: 2, y: 1 }, 'west', 3, { x: 4, y: 1 }, 6, 1, 1, 2],
  ] as const)(
    'should count the cells %s',
    (_, cell, side, by, selected, columns, rows, column, row) => {
      expect(stretchOutcome(level, cell, 1, side, by)).toEqual({
        kind: 'sideways',
        selected,
        columns,
        rows,
        column,
        row,
      });
    },
  );

  it('should give the new top of a vertical stretch', () => {
    expect(stretchOutcome(level, { x: 1, y: 1 }, 1, 'up', 3)).toEqual({
      kind: 'vertical',
      side: 'up',
      top: 4,
    });
  });

  it('should answer none when the stretch changes nothing or is refused', () => {
    expect(stretchOutcome(level, { x: 1, y: 1 }, 1, 'east', 0)).toBeNull();
    expect(stretchOutcome(level, { x: 1, y: 1 }, 1, 'down', 1)).toBeNull();
    expect(stretchOutcome(level, { x: 0, y: 0 }, 1, 'east', 1)).toBeNull();
  });
});
