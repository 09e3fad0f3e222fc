import { afterEach, describe, expect, it } from 'vitest';

import { frameColor } from './frame-color';

afterEach(() => document.documentElement.style.removeProperty('--app-frame'));

describe('frameColor in a real page', () => {
  it.each<[string, [number, number, number] | null]>([
    ['#f0f4f9', [240, 244, 249]],
    ['rgba(1, 2, 3, 0.5)', [1, 2, 3]],
    ['transparent', null],
    ['oklch(0.5 0.1 200)', null],
  ])('should read --app-frame %s as %j and leave nothing behind', (value, color) => {
    document.documentElement.style.setProperty('--app-frame', value);
    const before = document.body.childElementCount;
    expect(frameColor(document)).toEqual(color);
    expect(document.body.childElementCount).toBe(before);
  });
});
