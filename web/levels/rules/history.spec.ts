import { describe, expect, it } from 'vitest';

import { isStoredHistory } from './history';

describe('isStoredHistory', () => {
  it.each<[string, unknown, boolean]>([
    ['no steps', { steps: [], cursor: 0 }, true],
    [
      'steps one after another',
      {
        steps: [
          { step: 3, state: null },
          { step: 4, state: {} },
        ],
        cursor: 9,
      },
      true,
    ],
    [
      'a gap',
      {
        steps: [
          { step: 3, state: 1 },
          { step: 5, state: 1 },
        ],
        cursor: 3,
      },
      false,
    ],
    [
      'steps out of order',
      {
        steps: [
          { step: 4, state: 1 },
          { step: 3, state: 1 },
        ],
        cursor: 3,
      },
      false,
    ],
    ['a negative step', { steps: [{ step: -1, state: 1 }], cursor: -1 }, false],
    ['a fractional step', { steps: [{ step: 0.5, state: 1 }], cursor: 0 }, false],
    ['a step without a state', { steps: [{ step: 0 }], cursor: 0 }, false],
    ['a fractional cursor', { steps: [], cursor: 0.5 }, false],
    ['a cursor beyond the safe integers', { steps: [], cursor: 2 ** 53 }, false],
    ['steps that are not a list', { steps: {}, cursor: 0 }, false],
    ['null', null, false],
  ])('should judge %s', (_, value, expected) => {
    expect(isStoredHistory(value)).toBe(expected);
  });
});
