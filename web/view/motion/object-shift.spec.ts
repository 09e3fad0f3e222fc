import { describe, expect, it } from 'vitest';
import type { LevelObject } from '../../levels/rules';
import { findObjectShift, objectChange } from './object-shift';

const o = (kind: LevelObject['kind'], x: number, y: number, z = 0, extra = {}): LevelObject => ({
  kind,
  x,
  y,
  z,
  facing: 'north',
  ...extra,
});

const still = o('warrior', 9, 9);
const group = [o('boulder', 1, 1), o('boulder', 2, 1), o('door', 3, 1, 0, { color: 'red' }), still];

describe('findObjectShift', () => {
  it('should find the one shift of a group, with a still object left out', () => {
    const moved = [
      o('boulder', 2, 3),
      o('boulder', 3, 3),
      o('door', 4, 3, 0, { color: 'red' }),
      still,
    ];
    const shift = findObjectShift(objectChange(group, moved, { x: 0, y: 0 }))!;
    expect(shift.by).toEqual({ x: 1, y: 2, z: 0 });
    expect(shift.moved.map((m) => [m.before.x, m.after.x])).toEqual([
      [1, 2],
      [2, 3],
      [3, 4],
    ]);
  });

  it('should compare the old objects shifted by the change of the area corner', () => {
    // The area grew two columns west: every old x counts two more.
    const moved = [
      o('boulder', 3, 0),
      o('boulder', 4, 0),
      o('door', 5, 0, 0, { color: 'red' }),
      o('warrior', 11, 9),
    ];
    expect(findObjectShift(objectChange(group, moved, { x: 2, y: 0 }))?.by).toEqual({
      x: 0,
      y: -1,
      z: 0,
    });
  });

  it.each([
    ['counts that disagree', [o('boulder', 2, 3), o('boulder', 3, 3), still]],
    [
      'a colour that changed on the way',
      [o('boulder', 2, 3), o('boulder', 3, 3), o('door', 4, 3, 0, { color: 'blue' }), still],
    ],
    [
      'two different shifts',
      [o('boulder', 2, 3), o('boulder', 2, 2), o('door', 4, 3, 0, { color: 'red' }), still],
    ],
    ['nothing that disappeared', group],
  ])('should find none for %s', (_, after) => {
    expect(findObjectShift(objectChange(group, after, { x: 0, y: 0 }))).toBeNull();
  });

  it('should answer the objects that moved by a given shift, the others left out', () => {
    const after = [o('boulder', 2, 3), o('door', 3, 1, 0, { color: 'red' }), still];
    const shift = findObjectShift(objectChange(group, after, { x: 0, y: 0 }), { x: 1, y: 2, z: 0 });
    expect(shift?.moved.map((m) => m.after)).toEqual([after[0]]);
  });
});
