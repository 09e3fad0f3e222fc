import { describe, expect, it } from 'vitest';

import { codePointCount, isLevelId, newLevelId, trimName } from './names';

describe('trimName', () => {
  it.each([
    ['  Castle\t', 'Castle'],
    ['\uFEFFCastle', 'Castle'],
    ['Castle\u0085', 'Castle'],
    ['\u0085 \u00A0Castle\u3000\u2028', 'Castle'],
    ['Old  castle', 'Old  castle'],
    ['Cas\u0085tle', 'Cas\u0085tle'],
    ['   ', ''],
  ])('should trim %j to %j', (text, trimmed) => {
    expect(trimName(text)).toBe(trimmed);
  });
});

describe('isLevelId', () => {
  it.each<[unknown, boolean]>([
    ['00000000-0000-0000-0000-000000000000', true],
    ['0190a1b2-c3d4-7e5f-8a6b-7c8d9e0f1a2b', true],
    ['0190A1B2-C3D4-7E5F-8A6B-7C8D9E0F1A2B', false],
    ['0190a1b2c3d47e5f8a6b7c8d9e0f1a2b', false],
    ['0190a1b2c-3d4-7e5f-8a6b-7c8d9e0f1a2b', false],
    ['0190a1b2-c3d4-7e5f-8a6b-7c8d9e0f1a2b\n', false],
    ['0190a1b2-c3d4-7e5f-8a6b-7c8d9e0f1a2g', false],
    [null, false],
    [42, false],
  ])('should judge %j as %s', (value, expected) => {
    expect(isLevelId(value)).toBe(expected);
  });
});

describe('newLevelId', () => {
  const bytes = (fill: number) => (b: Uint8Array) => b.fill(fill);

  it.each([
    [0, 0x00, '00000000-0000-7000-8000-000000000000'],
    [0, 0xff, '00000000-0000-7fff-bfff-ffffffffffff'],
    // Above 2^32 ms, where 32-bit bit operators would lose the high bytes.
    [2 ** 40 + 2 ** 32 + 0x0102, 0x00, '01010000-0102-7000-8000-000000000000'],
    [2 ** 48 - 1, 0x5a, 'ffffffff-ffff-7a5a-9a5a-5a5a5a5a5a5a'],
  ])('should lay out time %d with random bytes %d', (time, fill, expected) => {
    expect(newLevelId(() => time, bytes(fill))).toBe(expected);
  });

  it('should make valid, distinct ids from the real clock and random source', () => {
    const a = newLevelId();
    const b = newLevelId();
    expect(isLevelId(a)).toBe(true);
    expect(a).not.toBe(b);
    expect(a[14]).toBe('7');
    expect('89ab').toContain(a[19]);
  });
});

describe('codePointCount', () => {
  it.each([
    ['', 0],
    ['abc', 3],
    ['\u{1F600}x', 2],
    ['\uD800', 1],
  ])('should count %j as %d', (text, count) => {
    expect(codePointCount(text)).toBe(count);
  });
});
