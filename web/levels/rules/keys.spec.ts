import { describe, expect, it } from 'vitest';

import { hasExactKeys } from './keys';

describe('hasExactKeys', () => {
  const required = ['top', 'rows'];
  it.each<[string, unknown, boolean]>([
    ['every required key', { top: 0, rows: [] }, true],
    ['an optional key', { top: 0, rows: [], color: 'x' }, true],
    ['a missing key', { top: 0 }, false],
    ['an unknown key', { top: 0, rows: [], extra: 1 }, false],
    ['an array', ['top', 'rows'], false],
    ['null', null, false],
    ['text', 'top', false],
    ['a "__proto__" key from JSON', JSON.parse('{"top":0,"rows":[],"__proto__":{"x":1}}'), false],
    ['a key inherited only', Object.assign(Object.create({ rows: [] }), { top: 0 }), false],
    [
      'a class instance',
      new (class {
        top = 0;
        rows = [];
      })(),
      false,
    ],
    [
      'an object without a prototype',
      Object.assign(Object.create(null), { top: 0, rows: [] }),
      true,
    ],
  ])('should judge %s', (_, value, expected) => {
    expect(hasExactKeys(value, required, ['color'])).toBe(expected);
  });
});
