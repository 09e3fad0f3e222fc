import { describe, expect, it } from 'vitest';
import type { Draft } from '../../editor/document/public-api';
import { beginDrag } from './carry-records';
import { sectionCarry, stretchDrag } from './carry-start';
import { stretchCollisions, wallBlocked, wallCollisions } from './blocked';

/** A floor; a wall section at top 1 in columns 0 and 1 of row 0; a single wall block at column 4. */
const level: Draft = {
  name: 'b',
  area: { x: 0, y: 0, columns: 6, rows: 2 },
  empty: 'void',
  sun: 12,
  fog: 0,
  camera: 50,
  fill: 'cobblestone',
  slabs: [
    { top: 0, rows: ['cccccc', 'cccccc'] },
    { top: 1, rows: ['TT  Q ', '      '] },
  ],
  objects: [],
};
const drag = beginDrag(1, { x: 0, y: 0 }, 1, { x: 0, y: 0 }, 0, 'none');

describe('wallCollisions', () => {
  it.each([
    ['free cells', { x: 1, y: 1, z: 0 }, false, false],
    ['into the other wall', { x: 3, y: 0, z: 0 }, false, true],
    ['a copy onto itself', { x: 1, y: 0, z: 0 }, true, true],
    ['a copy beside it', { x: 0, y: 1, z: 0 }, true, false],
    ['nowhere', { x: 0, y: 0, z: 0 }, true, false],
  ])('should block a section moved to %s as the edits would', (_, by, copy, blocked) => {
    const carry = sectionCarry(drag, level, { x: 0, y: 0 }, 1, copy);
    expect(wallBlocked(wallCollisions(level, carry, by))).toBe(blocked);
  });
});

describe('stretchCollisions', () => {
  const cells = [
    { x: 0, y: 0 },
    { x: 1, y: 0 },
  ];
  it.each([
    ['east up to the other wall', 'east', 2, 0],
    ['east into it', 'east', 3, 1],
    ['west past the 99-cell limit, every gained cell', 'west', 99, 99],
    ['by shrinking', 'east', -1, 0],
    ['up on nothing', 'up', 3, 0],
  ] as const)('should find the blocked cells stretching %s', (_, side, by, count) => {
    const d = stretchDrag(drag, { x: 0, y: 0 }, 1, cells, side);
    expect(stretchCollisions(level, d, by)).toHaveLength(count);
  });
});
