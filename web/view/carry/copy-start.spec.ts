import { describe, expect, it } from 'vitest';
import type { LevelObject } from '../../levels/rules';
import { COPY_POINTER } from './carry-records';
import { copyDrag, copySourcePoint, copyStartPoint, type CopySource } from './copy-start';
import type { Vec3 } from '../sun';

const area = { x: 2, y: 1, columns: 6, rows: 4 };
const hero: LevelObject = { kind: 'warrior', x: 3, y: 2, z: 1, facing: 'north' };
/** A stand-in projection: 10 pixels a unit, height lifting the point. */
const project = ([x, y, z]: Vec3) => ({ x: 100 + 10 * x, y: 100 - 10 * y - 5 * z });

describe('copyStartPoint', () => {
  it('should start at the pointer when it is over the view', () => {
    const source: CopySource = { kind: 'object', object: hero };
    expect(copyStartPoint({ x: 7, y: 9 }, source, area, project)).toEqual({ x: 7, y: 9 });
  });

  it.each([
    // The object's cell at its height: world (2 + 3, -(1 + 2), 1).
    ['the selected object at its height', { kind: 'object', object: hero }, { x: 150, y: 125 }],
    // The middle of cells 0 to 2 of row 1, at top 3: world (3, -2, 3).
    [
      'the middle of the selected section at its top',
      { kind: 'section', cells: [0, 1, 2].map((x) => ({ x, y: 1 })), top: 3 },
      { x: 130, y: 105 },
    ],
    // The box of the section's cells and the object: columns 0 to 3, rows 1 to 2, at the section's top.
    [
      "the middle of the group's box at the first section's top",
      { kind: 'group', sections: [{ cells: [{ x: 0, y: 1 }], top: 2 }], objects: [hero] },
      { x: 135, y: 115 },
    ],
    [
      "a group without sections at the first object's height",
      { kind: 'group', sections: [], objects: [hero] },
      { x: 150, y: 125 },
    ],
  ] as const)('should start off the view at %s', (_, source, want) => {
    expect(copyStartPoint(null, source as CopySource, area, project)).toEqual(want);
  });

  it('should answer none for nothing to copy or a point that projects to no pixel', () => {
    expect(copySourcePoint({ kind: 'section', cells: [], top: 1 }, area)).toBeNull();
    const nowhere = () => ({ x: NaN, y: 0 });
    expect(copyStartPoint(null, { kind: 'object', object: hero }, area, nowhere)).toBeNull();
  });
});

describe('copyDrag', () => {
  const from = { x: 5, y: -3 };
  it('should follow any pointer, count as moved, and start under the given point', () => {
    const ray = { origin: [7, -10, 11], direction: [0, 1, -1] } as const;
    const drag = copyDrag(from, 1, ray, { x: 0, y: 0 });
    expect(drag.pointer).toBe(COPY_POINTER);
    expect(drag.moved).toBe(true);
    // The ray meets height 1 at (7, 0): two columns east, three rows north of the source.
    expect(drag.offset).toEqual({ x: 2, y: 3 });
  });

  it('should start on the source when the ray misses the plane', () => {
    const above = { origin: [0, 0, 5], direction: [0, 1, 0.5] } as const;
    expect(copyDrag(from, 1, above, { x: 0, y: 0 }).offset).toEqual({ x: 0, y: 0 });
  });
});
