import { describe, expect, it } from 'vitest';
import type { LevelObject } from '../../levels/rules';
import type { Vec3 } from '../sun';
import {
  facePoint,
  groupCentre,
  knobAt,
  moveKnobs,
  objectCentre,
  scaleKnobs,
  sectionCentre,
} from './handles';

const area = { x: 1, y: 2, columns: 8, rows: 8 };
/** Straight down from above: 10 pixels a unit, heights unseen. */
const topDown = ([x, y]: Vec3) => ({ x: 100 + 10 * x, y: 100 - 10 * y });
/** From the south, tilted: heights lift the point. */
const tilted = ([x, y, z]: Vec3) => ({ x: 100 + 10 * x, y: 100 - 5 * y - 8 * z });

describe('moveKnobs', () => {
  it('should sit 56 pixels from the centre along each projected axis', () => {
    const knobs = moveKnobs([0, 0, 0], true, tilted);
    expect(knobs.map((k) => [k.axis, k.at])).toEqual([
      ['x', { x: 156, y: 100 }],
      ['y', { x: 100, y: 44 }],
      ['z', { x: 100, y: 44 }],
    ]);
    expect(knobs[0].color).toBe('#e5484d');
  });

  it('should leave out an axis shorter than a pixel on screen, and z without a section', () => {
    expect(moveKnobs([0, 0, 0], true, topDown).map((k) => k.axis)).toEqual(['x', 'y']);
    expect(moveKnobs([0, 0, 0], false, tilted).map((k) => k.axis)).toEqual(['x', 'y']);
  });
});

describe('centres', () => {
  const cells = [
    { x: 0, y: 0 },
    { x: 3, y: 1 },
  ];
  it('should centre a section in its cells at top − 0.5', () => {
    expect(sectionCentre(cells, 4, area)).toEqual([2.5, -2.5, 3.5]);
  });

  it('should raise an object by half its height, at least 0.2', () => {
    expect(objectCentre([1, 1, 2], 0.8)[2]).toBeCloseTo(2.4);
    expect(objectCentre([1, 1, 2], 0.05)[2]).toBeCloseTo(2.1);
  });

  it("should centre a group in the box of its sections' and objects' cells and heights", () => {
    const hero: LevelObject = { kind: 'warrior', x: 5, y: 3, z: 6, facing: 'north' };
    // Columns 0 to 5, rows 0 to 3; heights from 3 (top 4 − 1) to 7 (the hero's 6 + 1).
    expect(groupCentre([{ cells, top: 4 }], [hero], area)).toEqual([3.5, -3.5, 5]);
  });
});

describe('scaleKnobs', () => {
  const cells = [0, 1, 2].map((x) => ({ x, y: 0 }));

  it('should put the faces on the sides of the cells and up and down at the top and below it', () => {
    expect(facePoint(cells, 3, 'east', area)).toEqual([3.5, -2, 2.5]);
    expect(facePoint(cells, 3, 'west', area)).toEqual([0.5, -2, 2.5]);
    expect(facePoint(cells, 3, 'north', area)).toEqual([2, -1.5, 2.5]);
    expect(facePoint(cells, 3, 'south', area)).toEqual([2, -2.5, 2.5]);
    expect(facePoint(cells, 3, 'up', area, { side: 'up', by: 2 })).toEqual([2, -2, 5]);
    expect(facePoint(cells, 3, 'down', area, { side: 'down', by: 1 })).toEqual([2, -2, 1]);
  });

  it('should sit 20 pixels out, or on the face without a stem when the side faces the camera', () => {
    const knobs = scaleKnobs(cells, 3, area, topDown);
    const east = knobs.find((k) => k.side === 'east')!;
    expect(east.at).toEqual({ x: east.face.x + 20, y: east.face.y });
    expect(east.stem).toBe(true);
    const up = knobs.find((k) => k.side === 'up')!;
    expect(up.stem).toBe(false);
    expect(up.at).toEqual(up.face);
    expect(knobs.map((k) => k.color)).toEqual([
      '#30a46c',
      '#e5484d',
      '#30a46c',
      '#e5484d',
      '#3e8ef7',
      '#3e8ef7',
    ]);
  });
});

describe('knobAt', () => {
  const knobs = moveKnobs([0, 0, 0], false, tilted);
  it.each([
    ['on the knob', { x: 156, y: 100 }, 'x'],
    ['12 pixels off', { x: 156, y: 112 }, 'x'],
    ['13 pixels off', { x: 156, y: 113 }, null],
    ['nearer the other knob', { x: 104, y: 48 }, 'y'],
  ])('should take the knob %s', (_, point, axis) => {
    expect(knobAt(knobs, point)?.axis ?? null).toBe(axis);
  });
});
