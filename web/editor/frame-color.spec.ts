import { describe, expect, it } from 'vitest';

import { parseFrameColor } from './frame-color';

describe('parseFrameColor', () => {
  it.each<[string, [number, number, number] | null]>([
    ['rgb(240, 244, 249)', [240, 244, 249]],
    ['rgb(14,14,14)', [14, 14, 14]],
    ['rgba(30, 31, 32, 1)', [30, 31, 32]],
    ['rgba(30, 31, 32, 0.5)', [30, 31, 32]],
    ['rgba(0, 0, 0, 0)', null],
    ['rgba(9, 9, 9, 0.0)', null],
    ['oklch(0.97 0.01 250)', null],
    ['color(srgb 0.9 0.9 1)', null],
    ['rgb(240.5, 244, 249)', null],
    ['rgb(240 244 249)', null],
    [' rgb(1, 2, 3)', null],
    ['', null],
  ])('should read %j as %j', (text, color) => {
    expect(parseFrameColor(text)).toEqual(color);
  });
});
