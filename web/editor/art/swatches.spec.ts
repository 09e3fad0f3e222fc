import { describe, expect, it } from 'vitest';

import { colorChoices, colorKindOf, defaultColors, swatchColor } from './swatches';

describe('colour slots and swatches', () => {
  it.each([
    ['tech', 'tech'],
    ['beach', 'beach'],
    ['gate', 'gate'],
    ['switch', 'switch'],
    ['skip-stone', 'skip-stone'],
    ['cobblestone', null],
    ['warrior', null],
    ['gem', null],
    ['toString', null],
  ])('should give %s the slot %s', (pick, slot) => {
    expect(colorKindOf(pick)).toBe(slot);
  });

  it('should list choices in order with the first as default, and show the default for strangers', () => {
    expect(colorChoices('beach')).toEqual(['sand', 'green', 'tan', 'snow']);
    expect(defaultColors.tech).toBe('copper');
    expect(defaultColors.crystal).toBe('rose');
    expect(swatchColor('door', 'lime')).toBe('#f0ff6a');
    expect(swatchColor('gate', 'gold')).toBe('#57cc22');
    expect(swatchColor('bush', undefined)).toBe('#5cb07a');
    expect(swatchColor('bush', 'constructor')).toBe('#5cb07a');
  });
});
