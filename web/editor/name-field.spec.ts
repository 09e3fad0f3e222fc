import { describe, expect, it } from 'vitest';

import { codePointCount } from '../levels/rules';
import { cutAtCaret, cutName, fittingInsert } from './name-field';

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

describe('a text put into the name at the caret', () => {
  const full = 'a'.repeat(50) + 'b'.repeat(50);
  it.each([
    { case: 'a letter into a full name', value: full, at: [50, 50], text: 'x', fit: '' },
    { case: 'a letter over a selected one', value: full, at: [10, 11], text: 'x', fit: 'x' },
    {
      case: 'a paste past the limit',
      value: 'a'.repeat(95),
      at: [20, 20],
      text: '0123456789',
      fit: '01234',
    },
    {
      case: 'a paste over a selection',
      value: 'a'.repeat(95),
      at: [0, 10],
      text: '0123456789'.repeat(2),
      fit: '012345678901234',
    },
    {
      case: 'astral characters',
      value: 'a'.repeat(98),
      at: [98, 98],
      text: astral.repeat(3),
      fit: astral.repeat(2),
    },
    { case: 'a text that fits', value: 'Yard', at: [4, 4], text: ' two', fit: ' two' },
  ])('should keep of $case what fits', ({ value, at, text, fit }) => {
    expect(fittingInsert(value, at[0], at[1], text)).toBe(fit);
  });
});

describe('a name over the limit cut at the caret', () => {
  it.each([
    {
      case: 'a letter typed in the middle',
      value: 'a'.repeat(50) + 'x' + 'b'.repeat(50),
      caret: 51,
      kept: 'a'.repeat(50) + 'b'.repeat(50),
      at: 50,
    },
    {
      case: 'a composed pair at the end',
      value: 'a'.repeat(99) + astral + astral,
      caret: 103,
      kept: 'a'.repeat(99) + astral,
      at: 101,
    },
    { case: 'a name within the limit', value: 'Yard', caret: 2, kept: 'Yard', at: 2 },
    // The whole of what stands before the caret is the excess: all of it goes.
    {
      case: 'as much excess as before the caret',
      value: 'xy' + 'b'.repeat(100),
      caret: 2,
      kept: 'b'.repeat(100),
      at: 0,
    },
    {
      case: 'a composed pair as the excess before the caret',
      value: astral + 'b'.repeat(100),
      caret: 2,
      kept: 'b'.repeat(100),
      at: 0,
    },
    {
      case: 'more excess than before the caret',
      value: 'a'.repeat(102),
      caret: 1,
      kept: 'a'.repeat(100),
      at: 1,
    },
  ])('should take the excess of $case from before the caret', ({ value, caret, kept, at }) => {
    expect(cutAtCaret(value, caret)).toEqual({ value: kept, caret: at });
  });
});
