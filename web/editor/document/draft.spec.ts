import { describe, expect, it } from 'vitest';

import { isLevel, type LevelContent, type LevelObject, type Slab } from '../../levels/rules';
import { deepFreeze } from '../../testing/deep-freeze';
import { sampleLevel } from '../../testing/levels';
import {
  draftFromLevel,
  levelFromDraft,
  newDraft,
  sameDraft,
  tidySlabs,
  withObjects,
  type Draft,
} from './draft';

const object = (kind: LevelObject['kind'], x: number, y: number, z = 0): LevelObject => ({
  kind,
  x,
  y,
  z,
  facing: 'south',
});

function level(blocks: Slab[], objects: LevelObject[] = [], extra: Partial<LevelContent> = {}) {
  return deepFreeze(
    sampleLevel({
      size: { columns: blocks[0].rows[0].length, rows: blocks[0].rows.length },
      empty: 'void',
      blocks,
      objects,
      ...extra,
    }),
  );
}

describe('newDraft and levelFromDraft', () => {
  it('should make a 10 × 10 cobblestone floor that stores under the fallback name', () => {
    const draft = newDraft('');
    expect(draft.area).toEqual({ x: 0, y: 0, columns: 10, rows: 10 });
    expect(draft.slabs).toHaveLength(1);
    expect(draft.slabs[0].rows).toEqual(Array(10).fill('cccccccccc'));
    const stored = levelFromDraft(draft, sampleLevel().id, 'Untitled level');
    expect(stored.name).toBe('Untitled level');
    expect(isLevel(stored)).toBe(true);
  });

  it.each([
    ['\u0085 Garden \ufeff', 'Garden'],
    ['\ufeff\u0085', 'Fallback'],
    [' two  words ', 'two  words'],
  ])('should trim %j to %j', (name, stored) => {
    const draft = deepFreeze({ ...newDraft(name) });
    expect(levelFromDraft(draft, 'id', 'Fallback').name).toBe(stored);
  });

  it('should store copies, so changing the stored level leaves the draft alone', () => {
    const draft = deepFreeze(draftFromLevel(sampleLevel()));
    const stored = levelFromDraft(draft, 'id', 'x');
    stored.blocks[0].rows[0] = 'xxx';
    stored.objects[0].x = 7;
    expect(draft.slabs[0].rows[0]).toBe('cmp');
    expect(draft.objects[0].x).toBe(0);
  });
});

describe('draftFromLevel', () => {
  it.each<[string, LevelContent, Partial<Draft>]>([
    [
      'upgrades the legacy planter code',
      level([{ top: 0, rows: ['cG', 'Gc'] }]),
      { slabs: [{ top: 0, rows: ['cH', 'Hc'] }] },
    ],
    [
      'turns on water for a lily pad in a void level',
      level([{ top: 0, rows: ['c '] }], [object('lily-pad', 1, 0)]),
      { empty: 'water' },
    ],
    [
      'takes cobblestone for tied floors without a fill',
      level([{ top: 0, rows: ['cm', 'pH'] }], [], { fill: undefined }),
      { fill: 'cobblestone' },
    ],
    [
      'takes the floor with the most exposed tops without a fill',
      level(
        [
          { top: 0, rows: ['cc', 'mm'] },
          { top: 1, rows: ['T ', '  '] },
        ],
        [],
        { fill: undefined },
      ),
      { fill: 'marble' },
    ],
    [
      'keeps a stored fill and fills in missing header values',
      level([{ top: 0, rows: ['c'] }], [], {
        fill: 'parquet',
        sun: undefined,
        fog: undefined,
        camera: undefined,
      }),
      { fill: 'parquet', sun: 16.5, fog: 0, camera: 50 },
    ],
    [
      'drops empty slabs and sorts the rest',
      level([
        { top: 3, rows: ['c '] },
        { top: 1, rows: ['  '] },
        { top: 0, rows: [' c'] },
      ]),
      {
        slabs: [
          { top: 0, rows: [' c'] },
          { top: 3, rows: ['c '] },
        ],
      },
    ],
  ])('should read a level: %s', (_name, stored, expected) => {
    const draft = draftFromLevel(stored);
    expect(draft).toMatchObject(expected);
    expect(draft.area).toEqual({ x: 0, y: 0, ...stored.size });
  });

  it('should round-trip a level through the draft', () => {
    const stored = deepFreeze(sampleLevel({ fog: 5, camera: 60, fill: 'marble' }));
    expect(levelFromDraft(draftFromLevel(stored), stored.id, 'x')).toEqual(stored);
  });
});

describe('sameDraft', () => {
  const base = deepFreeze(draftFromLevel(sampleLevel()));
  it.each<[string, (d: Draft) => Draft, boolean]>([
    ['a copy', (d) => ({ ...d, slabs: d.slabs.map((s) => ({ ...s, rows: [...s.rows] })) }), true],
    [
      'an absent against a present colour',
      (d) => ({
        ...d,
        objects: d.objects.map((o) => (o.kind === 'boulder' ? { ...o, color: 'brown' } : o)),
      }),
      false,
    ],
    ['another name', (d) => ({ ...d, name: 'Other' }), false],
    ['another area corner', (d) => ({ ...d, area: { ...d.area, x: 1 } }), false],
    [
      'another row',
      (d) => ({ ...d, slabs: [{ top: 0, rows: ['cmp', 'ccc'] }, d.slabs[1]] }),
      false,
    ],
    ['another slab top', (d) => ({ ...d, slabs: [d.slabs[0], { ...d.slabs[1], top: 2 }] }), false],
    [
      'another facing',
      (d) => ({ ...d, objects: d.objects.map((o) => ({ ...o, facing: 'west' as const })) }),
      false,
    ],
    ['one object fewer', (d) => ({ ...d, objects: d.objects.slice(1) }), false],
    ['other fog', (d) => ({ ...d, fog: 5 }), false],
  ])('should tell %s: %s', (_name, change, same) => {
    expect(sameDraft(base, change(base))).toBe(same);
    expect(sameDraft(change(base), base)).toBe(same);
  });
});

describe('tidySlabs and withObjects', () => {
  it('should answer its input when nothing changes', () => {
    const slabs = deepFreeze([
      { top: 0, rows: ['c'] },
      { top: 2, rows: ['c'] },
    ]);
    expect(tidySlabs(slabs)).toBe(slabs);
    const draft = deepFreeze(draftFromLevel(sampleLevel()));
    expect(withObjects(draft, [...draft.objects])).toBe(draft);
  });

  it('should sort objects into level order', () => {
    const draft = deepFreeze(draftFromLevel(sampleLevel()));
    const moved = withObjects(draft, [...draft.objects].reverse());
    expect(moved).toBe(draft);
    const more = withObjects(draft, [object('warrior', 1, 0), ...draft.objects]);
    expect(more.objects.map((o) => [o.kind, o.x, o.y])).toEqual([
      ['gate', 0, 0],
      ['warrior', 0, 0],
      ['warrior', 1, 0],
      ['boulder', 2, 1],
    ]);
  });
});
