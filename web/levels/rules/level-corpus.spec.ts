import { describe, expect, it } from 'vitest';

import committed from '../../testing/level-corpus.json';
import { levelCorpus, type CorpusCase } from '../../testing/level-corpus';
import { isLevel } from './level';
import { migrateLevel } from './level-v1';

const corpus = committed as CorpusCase[];

// The page's half of the differential test; the back end's reads the same file.
describe('the level corpus', () => {
  it('should be what the generator makes, so the file follows the rules', () => {
    // As JSON, which is how a level is stored and sent (a fog of -0 is written 0).
    expect(JSON.parse(JSON.stringify(levelCorpus()))).toEqual(corpus);
  });

  it.each(corpus.map((c) => [c.name, c] as const))(
    'should give %s its recorded verdict',
    (_, c) => {
      const value = JSON.parse(c.text);
      const level = migrateLevel(value);
      expect(level !== null).toBe(c.page);
      if (value?.format === 2) expect(isLevel(value)).toBe(c.page);
      if (c.level) expect(JSON.parse(JSON.stringify(level))).toEqual(c.level);
      // The sides differ on the deliberate kinds only.
      expect(c.page !== c.native).toBe(c.difference !== undefined);
    },
  );

  it('should cover both formats, every kind of difference and every layer', () => {
    const formats = new Set(corpus.map((c) => JSON.parse(c.text).format));
    expect(formats).toEqual(new Set([0, 1, 2, 3]));
    expect(new Set(corpus.map((c) => c.difference).filter(Boolean))).toEqual(
      new Set(['name white space', 'decimal form', 'format-1 rock on an empty cell']),
    );
    const kinds = new Set(corpus.flatMap((c) => c.level?.objects.map((o) => o.kind) ?? []));
    for (const kind of ['current', 'lily-pad', 'door', 'gate', 'warrior', 'skip-stone'])
      expect(kinds).toContain(kind);
  });
});
