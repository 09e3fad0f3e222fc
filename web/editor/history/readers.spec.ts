import { describe, expect, it } from 'vitest';

import type { LevelHistory } from '../../levels/rules';
import { deepFreeze } from '../../testing/deep-freeze';
import { sampleLevel } from '../../testing/levels';
import { draftFromLevel, type Draft } from '../document/draft';
import { draftFromState, historyFromStored, isDraft, isOldDraft } from './readers';

const level = deepFreeze(sampleLevel());
const present = deepFreeze(draftFromLevel(level));
const earlier: Draft = deepFreeze({ ...present, sun: 10, name: 'Sampl' });
const json = <T>(value: T): T => JSON.parse(JSON.stringify(value));

/** The sample level in the first format's draft shape. */
const oldDraft = () => ({
  name: ' Old ',
  area: { x: 2, y: -1, columns: 3, rows: 2 },
  empty: 'void',
  base: ['..#', '.. '],
  floors: ['cm ', 'pc '],
  walls: ['  t', '   '],
  objects: [{ kind: 'warrior', x: 0, y: 0, facing: 'east' }],
});

const history = (states: unknown[], cursor = states.length - 1, first = 0): LevelHistory =>
  json({ steps: states.map((state, i) => ({ step: first + i, state })), cursor: first + cursor });

describe('isDraft', () => {
  it('should take a draft and refuse other keys, bad areas and values the rules refuse', () => {
    const cases: [string, unknown, boolean][] = [
      ['a draft', present, true],
      ['through JSON', json(present), true],
      ['an empty name', { ...present, name: '   ' }, true],
      ['a 100 code point name with spaces', { ...present, name: ` ${'😀'.repeat(100)} ` }, true],
      ['a 101 code point name', { ...present, name: 'x'.repeat(101) }, false],
      ['a negative corner', { ...present, area: { ...present.area, x: -4, y: -7 } }, true],
      ['a fractional corner', { ...present, area: { ...present.area, x: 0.5 } }, false],
      ['100 columns', { ...present, area: { ...present.area, columns: 100 } }, false],
      ['an extra key', { ...present, screenshot: 'x' }, false],
      ['a missing key', (({ fill: _, ...rest }) => rest)(present), false],
      ['an extra area key', { ...present, area: { ...present.area, z: 0 } }, false],
      ['a sun off the quarter hours', { ...present, sun: 10.1 }, false],
      ['a fog off its steps', { ...present, fog: 7 }, false],
      ['an unknown fill', { ...present, fill: 'sand' }, false],
      ['a row of the wrong width', { ...present, slabs: [{ top: 0, rows: ['cm', 'cc '] }] }, false],
      [
        'an object outside the area',
        { ...present, objects: [{ ...present.objects[0], x: 3 }] },
        false,
      ],
      ['an object in the air', { ...present, objects: [{ ...present.objects[0], z: 4 }] }, false],
      ['null', null, false],
    ];
    for (const [name, value, ok] of cases) expect(isDraft(value), name).toBe(ok);
  });
});

describe('draftFromState', () => {
  it('should upgrade legacy codes and tidy the slabs of a draft', () => {
    const state = {
      ...present,
      slabs: [
        { top: 0, rows: ['cGc', 'ccc'] },
        { top: 3, rows: ['   ', '   '] },
      ],
    };
    const draft = draftFromState(json(state));
    expect(draft?.slabs).toEqual([{ top: 0, rows: ['cHc', 'ccc'] }]);
  });

  it('should make water when the objects need it', () => {
    const state = {
      ...present,
      empty: 'void',
      objects: [{ kind: 'lily-pad', x: 2, y: 1, z: 0, facing: 'north' }],
    };
    expect(draftFromState(json(state))?.empty).toBe('water');
  });

  it('should upgrade a format-1 draft the way format 1 levels are, keeping its frame and name', () => {
    expect(isOldDraft(oldDraft())).toBe(true);
    const draft = draftFromState(oldDraft());
    expect(draft).toEqual({
      name: ' Old ',
      area: { x: 2, y: -1, columns: 3, rows: 2 },
      empty: 'void',
      sun: 16.5,
      fog: 0,
      camera: 50,
      fill: 'cobblestone',
      slabs: [
        { top: 0, rows: ['cmc', 'pc '] },
        { top: 1, rows: ['  T', '   '] },
      ],
      objects: [{ kind: 'warrior', x: 0, y: 0, z: 0, facing: 'east' }],
    });
  });

  it('should refuse a format-1 draft whose grids or objects do not fit', () => {
    const cases: [string, unknown][] = [
      ['a base cell that is no code', { ...oldDraft(), base: ['..x', '.. '] }],
      [
        'an object with a height',
        { ...oldDraft(), objects: [{ kind: 'warrior', x: 0, y: 0, z: 0, facing: 'east' }] },
      ],
      [
        'an object on a wall',
        { ...oldDraft(), objects: [{ kind: 'warrior', x: 2, y: 0, facing: 'east' }] },
      ],
      ['a format key', { ...oldDraft(), format: 1 }],
      ['an unknown style', { ...oldDraft(), style: 'castle' }],
    ];
    for (const [name, value] of cases) {
      expect(isOldDraft(value), name).toBe(false);
      expect(draftFromState(value), name).toBeNull();
    }
  });
});

describe('historyFromStored', () => {
  it('should read a usable history with its cursor as the index', () => {
    const snapshot = historyFromStored(history([earlier, present, earlier], 1), level);
    expect(snapshot?.index).toBe(1);
    expect(snapshot?.steps.map((s) => s.step)).toEqual([0, 1, 2]);
    expect(snapshot?.steps[1].state).toEqual(present);
  });

  it('should read a history that starts after step 0 and one whose present is a format-1 draft', () => {
    expect(historyFromStored(history([earlier, present], 1, 51), level)?.steps[0].step).toBe(51);
    const old = oldDraft();
    const oldLevel = { ...sampleLevel(), ...{ name: 'Old' }, ...levelOfOld() };
    expect(historyFromStored(history([old]), oldLevel)?.steps[0].state.name).toBe(' Old ');
  });

  it('should put the stored name into a present step with an empty name', () => {
    const snapshot = historyFromStored(history([earlier, { ...present, name: '  ' }]), level);
    expect(snapshot?.steps[1].state.name).toBe('Sample');
    expect(snapshot?.steps[0].state.name).toBe('Sampl');
  });

  it('should ignore a history that fails any test', () => {
    const gap = json({
      steps: [
        { step: 0, state: earlier },
        { step: 2, state: present },
      ],
      cursor: 2,
    });
    const cases: [string, LevelHistory | null][] = [
      ['none', null],
      ['no steps', { steps: [], cursor: 0 }],
      ['a gap', gap],
      ['the cursor off the list', history([earlier, present], 2)],
      ['a cursor that is not whole', { ...history([present]), cursor: 0.5 }],
      ['a step that is no draft', history([{ name: 'x' }, present])],
      ['the present disagreeing with the level by one step', history([present, earlier])],
      ['the present moved by one block', history([{ ...present, slabs: [present.slabs[0]] }])],
      ['another name', history([{ ...present, name: 'Other' }])],
    ];
    for (const [name, stored] of cases) expect(historyFromStored(stored, level), name).toBeNull();
  });
});

/** The stored level an editor saves from the format-1 draft. */
function levelOfOld() {
  const draft = draftFromState(oldDraft())!;
  return {
    size: { columns: 3, rows: 2 },
    empty: draft.empty,
    fill: draft.fill,
    blocks: draft.slabs.map((s) => ({ ...s, rows: [...s.rows] })),
    objects: draft.objects.map((o) => ({ ...o })),
  };
}
