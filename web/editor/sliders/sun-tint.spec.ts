import { describe, expect, it } from 'vitest';

import { sunTint } from './sun-tint';

describe('sunTint', () => {
  // Worked from the sun table by hand: the hour clamped to 6–18, blended
  // between the first key past it and the one before, each channel × 255.
  it.each([
    { hour: 5, tint: 'rgb(119 179 255)' },
    { hour: 6, tint: 'rgb(119 179 255)' },
    { hour: 13.5, tint: 'rgb(255 244 218)' },
    { hour: 16.5, tint: 'rgb(255 185 130)' },
    { hour: 18, tint: 'rgb(255 106 102)' },
    { hour: 19, tint: 'rgb(255 106 102)' },
  ])('should tint the sun at $hour as $tint', ({ hour, tint }) => {
    expect(sunTint(hour)).toBe(tint);
  });
});
