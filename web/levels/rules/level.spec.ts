import { describe, expect, it } from 'vitest';

import { sampleLevel, screenshotUrl } from '../../testing/levels';
import { isLevel } from './level';
import type { LevelContent } from './types';

/** The sample level as JSON, changed by `change`, parsed back: what an import or web storage hands the rules. */
function variant(change: (level: Record<string, unknown> & LevelContent) => void): unknown {
  const level = structuredClone(sampleLevel()) as Record<string, unknown> & LevelContent;
  change(level);
  return level;
}

describe('isLevel', () => {
  it('should take the sample level and its JSON round trip', () => {
    expect(isLevel(sampleLevel())).toBe(true);
    expect(isLevel(JSON.parse(JSON.stringify(sampleLevel())))).toBe(true);
  });

  it.each<[string, (l: Record<string, unknown> & LevelContent) => void, boolean]>([
    ['format 2.0, the same number to the script', (l) => (l.format = 2.0 as 2), true],
    ['format 3', (l) => ((l as Record<string, unknown>)['format'] = 3), false],
    ['format "2"', (l) => ((l as Record<string, unknown>)['format'] = '2'), false],
    ['an upper-case id', (l) => (l.id = l.id.toUpperCase()), false],
    ['an id of zeros', (l) => (l.id = '00000000-0000-0000-0000-000000000000'), true],
    ['a name with a trailing space', (l) => (l.name = 'Sample '), false],
    ['a name with U+FEFF in front', (l) => (l.name = '\uFEFFSample'), false],
    ['an empty name', (l) => (l.name = ''), false],
    ['a name of 100 non-Latin characters', (l) => (l.name = '\u{1F3F0}'.repeat(100)), true],
    ['a name of 101 characters', (l) => (l.name = 'x'.repeat(101)), false],
    ['an unknown key', (l) => (l['theme'] = 'dark'), false],
    [
      'a "__proto__" key',
      (l) => Object.defineProperty(l, '__proto__', { value: {}, enumerable: true }),
      false,
    ],
    ['a missing key', (l) => delete (l as Partial<LevelContent>).objects, false],
    [
      'an unknown key in size',
      (l) => ((l.size as unknown as Record<string, number>)['depth'] = 1),
      false,
    ],
    ['size 100 × 2', (l) => (l.size.columns = 100), false],
    ['an empty look of "lava"', (l) => ((l as Record<string, unknown>)['empty'] = 'lava'), false],
    ['sun 6.25', (l) => (l.sun = 6.25), true],
    ['sun 18', (l) => (l.sun = 18), true],
    ['sun 6.1', (l) => (l.sun = 6.1), false],
    ['sun 18.25', (l) => (l.sun = 18.25), false],
    ['sun null', (l) => ((l as Record<string, unknown>)['sun'] = null), false],
    ['fog 5', (l) => (l.fog = 5), true],
    ['fog 7', (l) => (l.fog = 7), false],
    ['fog 105', (l) => (l.fog = 105), false],
    ['camera 90', (l) => (l.camera = 90), true],
    ['camera 25', (l) => (l.camera = 25), false],
    ['camera 33', (l) => (l.camera = 33), false],
    ['fill parquet', (l) => (l.fill = 'parquet'), true],
    ['fill "sand"', (l) => ((l as Record<string, unknown>)['fill'] = 'sand'), false],
    ['screenshotAuto true', (l) => (l.screenshotAuto = true), true],
    [
      'screenshotAuto false',
      (l) => ((l as Record<string, unknown>)['screenshotAuto'] = false),
      false,
    ],
    ['an AVIF screenshot', (l) => (l.screenshot = screenshotUrl()), true],
    ['a screenshot of another kind', (l) => (l.screenshot = screenshotUrl(32, 'heic')), false],
    ['a slab with the legacy planter code', (l) => (l.blocks[1].rows[0] = '  G'), true],
    ['an object with x -0', (l) => (l.objects[0].x = -0), false],
    ['an object with y -0', (l) => (l.objects[0].y = -0), false],
    ['an object with z -0', (l) => (l.objects[2].z = -0), false],
    ['an object outside the level', (l) => (l.objects[2].x = 3), false],
    [
      'an unknown kind',
      (l) => ((l.objects[1] as unknown as Record<string, unknown>)['kind'] = 'wizard'),
      false,
    ],
    [
      'colour null',
      (l) => ((l.objects[1] as unknown as Record<string, unknown>)['color'] = null),
      false,
    ],
    ['a hero before the gate at its spot', (l) => l.objects.reverse(), false],
    ['a gate without colour', (l) => delete l.objects[0].color, false],
    ['a hero with a colour', (l) => (l.objects[1].color = 'blue'), false],
    ['a boulder in brown', (l) => (l.objects[2].color = 'brown'), true],
    [
      'a door in purple',
      (l) => (l.objects[2] = { ...l.objects[2], kind: 'door', color: 'purple' }),
      false,
    ],
    ['a hero on the water', (l) => (l.objects[2].kind = 'charm'), false],
  ])('should judge %s', (_, change, expected) => {
    expect(isLevel(variant(change))).toBe(expected);
  });

  it('should take the decimal forms JSON.parse reads as whole numbers', () => {
    const text = JSON.stringify(sampleLevel())
      .replace('"format":2', '"format":2.0')
      .replace('"y":1', '"y":1.0');
    expect(text).toContain('"y":1.0,');
    expect(isLevel(JSON.parse(text))).toBe(true);
  });

  it('should take no level through a prototype or a class', () => {
    expect(isLevel(Object.setPrototypeOf({ ...sampleLevel() }, { extra: 1 }))).toBe(false);
    expect(isLevel(null)).toBe(false);
    expect(isLevel([])).toBe(false);
  });
});
