import { describe, expect, it } from 'vitest';

import { screenshotUrl } from '../../testing/levels';
import { isScreenshotDataUrl } from './screenshot';

const prefix = 'data:image/avif;base64,';
const payload = (url: string) => url.slice(prefix.length);
/** The URL with one Base64 symbol (past the AVIF's head) replaced. */
const withSymbol = (url: string, symbol: string) =>
  url.slice(0, prefix.length + 20) + symbol + url.slice(prefix.length + 21);

describe('isScreenshotDataUrl', () => {
  const good = screenshotUrl(32);
  // 32 bytes end in one padding symbol; its spare low bits are the last two.
  const spareBits = good.slice(0, -2) + 'B=';
  it.each<[string, unknown, boolean]>([
    ['an AVIF', good, true],
    ['brand "avis"', screenshotUrl(32, 'avis'), true],
    ['twelve bytes exactly', screenshotUrl(12), true],
    ['the largest screenshot', screenshotUrl(524288), true],
    ['one byte too many', screenshotUrl(524289), false],
    ['eleven bytes', screenshotUrl(11), false],
    ['brand "heic"', screenshotUrl(32, 'heic'), false],
    ['no box type', prefix + btoa('\0'.repeat(16)), false],
    ['another image type', good.replace('avif;', 'png;'), false],
    ['padding left out', good.replace(/=+$/, ''), false],
    ['spare bits set', spareBits, false],
    ['a plain symbol in place', withSymbol(good, 'Q'), true],
    ['white space inside', withSymbol(good, '\n'), false],
    ['padding inside', withSymbol(good, '='), false],
    ['the URL-safe alphabet', withSymbol(good, '_'), false],
    ['no payload', prefix, false],
    ['not text', 42, false],
  ])('should judge %s', (_, value, expected) => {
    expect(isScreenshotDataUrl(value)).toBe(expected);
  });

  it('should have a spare-bits case that atob would still take', () => {
    expect(atob(payload(spareBits))).toHaveLength(32);
  });
});
