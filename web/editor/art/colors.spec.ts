import { describe, expect, it } from 'vitest';

import { LOOKS } from '../../levels/rules';
import { blockColors, floorSideColor, floorTopColors, heroColor, shade } from './colors';

describe('shade and heroColor', () => {
  it.each([
    ['#ff8000', 1.25, '#ffa000'],
    ['#808080', 0.5, '#404040'],
    ['#010101', 0.5, '#010101'],
    ['#A08A5A', 1, '#a08a5a'],
    ['#123456', 0, '#000000'],
  ])('should shade %s by %d to %s', (hex, factor, shaded) => {
    expect(shade(hex, factor)).toBe(shaded);
  });

  it('should refuse a colour that is not #rrggbb', () => {
    expect(() => shade('red', 1)).toThrow(/shade/);
  });

  it.each([
    [0, '#c63939'],
    [360, '#c63939'],
    [120, '#39c639'],
    [240, '#3939c6'],
    [60, '#c6c639'],
    [-60, '#c639c6'],
  ])('should colour hue %d as %s', (hue, hex) => {
    expect(heroColor(hue)).toBe(hex);
  });
});

describe('block colours', () => {
  it('should colour every look, walls with their top shaded as side', () => {
    for (const look of LOOKS) expect(blockColors[look.name]).toBeDefined();
    expect(blockColors.cathedral.side).toBe(shade('#7a72a8', 0.78));
    expect(blockColors.planter.band).toEqual({ color: shade('#58904a', 0.78), depth: 0.2 });
    expect(floorTopColors['beach-snow']).toBe('#faf3ba');
    expect(floorSideColor('beach-tan')).toBe('#7d6a5c');
    expect(floorSideColor('marble')).toBe('#827b75');
  });
});
