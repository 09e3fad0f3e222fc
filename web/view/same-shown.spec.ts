import { describe, expect, it } from 'vitest';

import { sameShown } from './same-shown';

describe('sameShown', () => {
  const surface = () => 1;
  it.each([
    [
      'equal records made anew',
      { hover: { cell: { x: 1, y: 2 }, top: 3 } },
      { hover: { cell: { x: 1, y: 2 }, top: 3 } },
      true,
    ],
    [
      'a cell moved',
      { hover: { cell: { x: 1, y: 2 } } },
      { hover: { cell: { x: 2, y: 2 } } },
      false,
    ],
    ['null against a record', { hover: null }, { hover: { cell: { x: 1, y: 2 } } }, false],
    ['a missing key against undefined', { a: 1 }, { a: 1, b: undefined }, false],
    ['paths of the same cells', [{ x: 0, facing: 'east' }], [{ x: 0, facing: 'east' }], true],
    ['a longer path', [{ x: 0 }], [{ x: 0 }, { x: 1 }], false],
    ['an array against a record', [], {}, false],
    ['the same function', { surface }, { surface }, true],
    ['another function', { surface }, { surface: () => 1 }, false],
    ['class instances by identity', { at: new Map() }, { at: new Map() }, false],
  ])('%s', (_name, a, b, same) => {
    expect(sameShown(a, b)).toBe(same);
    expect(sameShown(b, a)).toBe(same);
  });
});
