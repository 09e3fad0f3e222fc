import { describe, expect, it } from 'vitest';

import { sameGuideTarget, type GuideRing, type GuideTarget } from './guide-target';

const box = { min: [0, 0, 0], max: [2, 1, 3] } as const;
const cells = [
  { x: 0, y: 0 },
  { x: 1, y: 0 },
];
const others = [{ x: 1, y: 1 }];
const ring = (c: GuideRing['cells'], top = 3): GuideRing => ({ cells: c, top });
const target = (skip: GuideRing[], b: GuideTarget['box'] = box): GuideTarget => ({
  box: b,
  skip,
});

describe('the guides drawn the same', () => {
  const first = target([ring(cells), ring(others, 2)]);
  it.each([
    { case: 'no targets', a: null, b: null, same: true },
    { case: 'a target and none', a: first, b: null, same: false },
    {
      case: 'the same box and rings',
      a: first,
      b: target([ring(cells), ring(others, 2)]),
      same: true,
    },
    {
      case: 'an equal box at another place',
      a: target([ring(cells)]),
      b: target([ring(cells)], { min: [1, 0, 0], max: [3, 1, 3] }),
      same: false,
    },
    // The box of the blocks can stay while the blocks skipped under it change.
    {
      case: 'other cells skipped under an equal box',
      a: first,
      b: target([ring(cells), ring([{ x: 0, y: 1 }], 2)]),
      same: false,
    },
    {
      case: 'the first ring changed under an equal box',
      a: first,
      b: target([ring([{ x: 0, y: 0 }]), ring(others, 2)]),
      same: false,
    },
    {
      case: 'a ring at another top under an equal box',
      a: first,
      b: target([ring(cells), ring(others, 1)]),
      same: false,
    },
    { case: 'a ring fewer under an equal box', a: first, b: target([ring(cells)]), same: false },
  ])('should answer $same for $case', ({ a, b, same }) => {
    expect(sameGuideTarget(a, b)).toBe(same);
    expect(sameGuideTarget(b, a)).toBe(same);
  });
});
