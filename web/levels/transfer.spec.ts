import { describe, expect, it, vi } from 'vitest';

import { sampleLevel } from '../testing/levels';
import type { LevelStore } from './level-store';
import { isLevelId, type LevelContent, type LevelRecord } from './rules';
import { exportText, importLevel, levelFileName, parseImport } from './transfer';

describe('exportText', () => {
  it('should write the content without its id, two spaces deep, with a final line feed', () => {
    const level = sampleLevel({ size: { columns: 1, rows: 1 }, blocks: [{ top: 0, rows: ['c'] }], objects: [] });
    expect(exportText(level)).toBe(
      [
        '{',
        '  "format": 2,',
        '  "name": "Sample",',
        '  "size": {',
        '    "columns": 1,',
        '    "rows": 1',
        '  },',
        '  "empty": "water",',
        '  "sun": 16.5,',
        '  "blocks": [',
        '    {',
        '      "top": 0,',
        '      "rows": [',
        '        "c"',
        '      ]',
        '    }',
        '  ],',
        '  "objects": []',
        '}',
        '',
      ].join('\n'),
    );
  });
});

describe('levelFileName', () => {
  it.each([
    ['Café Ünïcode ✓ 2', 'café-ünïcode-2.json'],
    ['?!…', 'level.json'],
    ['', 'level.json'],
    ['..', 'level.json'],
    ['Con', 'level-con.json'],
    ['COM1', 'level-com1.json'],
    ['lpt9', 'level-lpt9.json'],
    ['com10', 'com10.json'],
    ['con yard', 'con-yard.json'],
    ['a'.repeat(80), 'a'.repeat(64) + '.json'],
    ['a'.repeat(63) + ' b', 'a'.repeat(63) + '.json'],
    ['𝔸'.repeat(70), 'a'.repeat(64) + '.json'],
    ['日本'.repeat(40), '日本'.repeat(32) + '.json'],
    ['  The  Big -- Yard  ', 'the-big-yard.json'],
  ])('should name the file of %j as %j', (name, expected) => {
    expect(levelFileName(name)).toBe(expected);
  });
});

describe('parseImport', () => {
  const level = sampleLevel();
  const { id: _id, ...withoutId } = level;
  const v1 = {
    format: 1,
    name: 'Old',
    size: { columns: 2, rows: 2 },
    empty: 'void',
    base: ['..', '.#'],
    objects: [],
  };

  it.each([
    ['an export', exportText(level), withoutId],
    ['an export with a byte-order mark', '\uFEFF' + exportText(level), withoutId],
    ['a level with its id', JSON.stringify(level), withoutId],
    ['a level with another id', JSON.stringify({ ...level, id: 'not an id' }), withoutId],
    ['not JSON', 'level?', 'invalid'],
    ['an array', '[]', 'invalid'],
    ['null', 'null', 'invalid'],
    ['a number', '2', 'invalid'],
    ['a text', '"level"', 'invalid'],
    ['two byte-order marks', '\uFEFF\uFEFF' + exportText(level), 'invalid'],
    ['format 3', JSON.stringify({ ...withoutId, format: 3 }), 'newer'],
    ['format 3 as a text', JSON.stringify({ ...withoutId, format: '3' }), 'invalid'],
    ['format 2.5', JSON.stringify({ ...withoutId, format: 2.5 }), 'invalid'],
    ['a format past the safe integers', JSON.stringify({ ...withoutId, format: 2 ** 60 }), 'invalid'],
    ['a name with a space at its end', JSON.stringify({ ...withoutId, name: 'Yard ' }), 'invalid'],
    ['an unknown key', JSON.stringify({ ...withoutId, extra: 1 }), 'invalid'],
  ])('should read %s', (_, text, expected) => {
    expect(parseImport(text)).toEqual(expected);
  });

  it('should upgrade a level of format 1', () => {
    const answer = parseImport(JSON.stringify(v1));
    if (typeof answer === 'string') expect.fail(`format 1 read as ${answer}`);
    expect(answer.format).toBe(2);
    expect(answer.name).toBe('Old');
    expect(answer).not.toHaveProperty('id');
  });
});

describe('importLevel', () => {
  it('should store the level under a new id each time, without history', async () => {
    const saved: [LevelContent, unknown][] = [];
    const store = {
      save: vi.fn(async (content: LevelContent, change?: unknown) => {
        saved.push([content, change]);
        return { id: content.id, content, createdAt: '', updatedAt: '' } as LevelRecord;
      }),
    } as unknown as LevelStore;
    const content = parseImport(exportText(sampleLevel()));
    if (typeof content === 'string') expect.fail(content);
    const first = await importLevel(store, content);
    const second = await importLevel(store, content);
    expect(isLevelId(first.id)).toBe(true);
    expect(first.id).not.toBe(second.id);
    expect(Object.keys(saved[0][0]).slice(0, 3)).toEqual(['format', 'id', 'name']);
    expect(saved.map(([, change]) => change)).toEqual([undefined, undefined]);
    expect(first.content.name).toBe(second.content.name);
  });
});
