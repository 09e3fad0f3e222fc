import { describe, expect, it } from 'vitest';

import { codePointCount } from '../levels/rules';
import { cutName } from './name-field';

const astral = '𝒜'; // two UTF-16 units, one code point

describe('the name cut', () => {
  it.each([
    { case: '100 letters', text: 'a'.repeat(100), kept: 'a'.repeat(100) },
    { case: '101 letters', text: 'a'.repeat(101), kept: 'a'.repeat(100) },
    { case: '100 astral characters', text: astral.repeat(100), kept: astral.repeat(100) },
    { case: '101 astral characters', text: astral.repeat(101), kept: astral.repeat(100) },
    {
      case: 'a pair at the cut',
      text: 'a'.repeat(99) + astral + 'b',
      kept: 'a'.repeat(99) + astral,
    },
    {
      case: 'a pair just past the cut',
      text: 'a'.repeat(100) + astral,
      kept: 'a'.repeat(100),
    },
    // A lone surrogate is one code point of its own, as the rule counts it.
    {
      case: 'a lone lead surrogate at the cut',
      text: 'a'.repeat(99) + '\ud835' + 'bc',
      kept: 'a'.repeat(99) + '\ud835',
    },
    { case: 'an empty name', text: '', kept: '' },
  ])('should keep $case to the first 100 code points', ({ text, kept }) => {
    const cut = cutName(text);
    expect(cut).toBe(kept);
    expect(codePointCount(cut)).toBeLessThanOrEqual(100);
  });

  it('should answer a name within the limit itself', () => {
    const text = astral.repeat(60);
    expect(cutName(text)).toBe(text);
  });
});
