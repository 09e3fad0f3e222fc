import { describe, expect, it } from 'vitest';

import type { LevelObject, ObjectKind } from '../../levels/rules';
import { deepFreeze } from '../../testing/deep-freeze';
import { newDraft, spotOf, type Draft } from '../document/public-api';
import * as edits from './public-api';

const at = (
  kind: ObjectKind,
  x: number,
  y: number,
  z = 0,
  extra: Partial<LevelObject> = {},
): LevelObject => ({ kind, x, y, z, facing: 'south', ...extra });

/** A draft of slabs given as top → rows, at a corner away from the frame's origin. */
function draft(
  layers: Record<number, string[]>,
  objects: LevelObject[] = [],
  empty: Draft['empty'] = 'void',
): Draft {
  const tops = Object.keys(layers).map(Number);
  const rows = layers[tops[0]];
  return deepFreeze<Draft>({
    ...newDraft('x'),
    area: { x: 3, y: 4, columns: rows[0].length, rows: rows.length },
    empty,
    slabs: tops.sort((a, b) => a - b).map((top) => ({ top, rows: layers[top] })),
    objects,
  });
}

const rowsAt = (d: Draft, top: number) => d.slabs.find((s) => s.top === top)?.rows;
const kinds = (d: Draft) => d.objects.map((o) => `${o.kind}@${o.x},${o.y},${o.z}`);
const spot = (o: LevelObject) => spotOf(o);

const floor = draft({ 0: ['ccc', 'ccc', 'ccc'] });
const wide = draft({ 0: ['c'.repeat(99)] });
const tower = draft({ 0: ['ccc', 'ccc'], 1: ['cc ', '   '], 2: ['c  ', '   '] }, [
  at('warrior', 0, 0, 2),
  at('goblin', 1, 0, 1),
]);
const pond = draft(
  { 0: ['c  ', 'c  '] },
  [
    at('lily-pad', 1, 0),
    at('pull', 1, 0),
    at('skip-stone', 2, 0),
    at('current', 2, 1, 0, { facing: 'east' }),
  ],
  'water',
);
const rocks = draft(
  { 0: ['ccc', 'ccc'] },
  [at('boulder', 0, 0), at('skip-stone', 0, 0, 1)],
  'void',
);

const goblinNorth = draft({ 0: ['c'] }, [at('goblin', 0, 0, 0, { facing: 'north' })]);
const twoCells = draft({ 0: ['cm'] });
const stacked = draft({ 0: ['cc'], 1: ['m '] });
const rockOnFloor = draft({ 0: ['c  '] }, [at('boulder', 0, 0, 0), at('skip-stone', 0, 0, 1)]);
const crowded = draft({ 0: ['cc'] }, [at('warrior', 0, 0), at('goblin', 1, 0)]);
const beachWater = draft({ 0: ['cs'] }, [], 'water');
const clip = {
  columns: 1,
  rows: 1,
  slabs: [
    { top: 0, rows: ['m'] },
    { top: 2, rows: ['T'] },
  ],
  objects: [],
};

/** Each row: the input, the edit, and what to expect of the answer; none means the input itself. */
const cases: [string, Draft, (d: Draft) => Draft, ((d: Draft) => void)?][] = [
  [
    'a fill two cells past the east side grows the area by two columns',
    floor,
    (d) => edits.fillRect(d, { x: 2, y: 0, columns: 3, rows: 3 }, 'marble', 0),
    (d) => {
      expect(d.area).toEqual({ x: 3, y: 4, columns: 5, rows: 3 });
      expect(rowsAt(d, 0)).toEqual(['ccmmm', 'ccmmm', 'ccmmm']);
    },
  ],
  [
    'a fill past a 99-wide area drops the part outside',
    wide,
    (d) => edits.fillRect(d, { x: 97, y: 0, columns: 3, rows: 1 }, 'marble', 0),
    (d) => {
      expect(d.area.columns).toBe(99);
      expect(rowsAt(d, 0)![0].endsWith('cmm')).toBe(true);
    },
  ],
  [
    'an empty fill at top 1 keeps top 0, drops what stood above and shrinks the area',
    tower,
    (d) => edits.fillRect(d, { x: 0, y: 0, columns: 3, rows: 2 }, 'empty', 1),
    (d) => {
      expect(d.slabs).toEqual([{ top: 0, rows: ['ccc', 'ccc'] }]);
      expect(d.objects).toEqual([]);
    },
  ],
  [
    'an empty fill of everything leaves a 1 × 1 area at the old corner',
    floor,
    (d) => edits.fillRect(d, { x: -1, y: -1, columns: 9, rows: 9 }, 'empty', 0),
    (d) => expect(d.area).toEqual({ x: 3, y: 4, columns: 1, rows: 1 }),
  ],
  [
    'a fill at top 37 changes nothing',
    floor,
    (d) => edits.fillRect(d, { x: 0, y: 0, columns: 1, rows: 1 }, 'marble', 37),
  ],
  [
    'a fill of the same look changes nothing',
    floor,
    (d) => edits.fillRect(d, { x: 0, y: 0, columns: 2, rows: 2 }, 'cobblestone', 0),
  ],
  [
    'lowering a region resting on the ground is refused',
    floor,
    (d) => edits.raiseRect(d, { x: 0, y: 0, columns: 1, rows: 1 }, 0, -1),
  ],
  [
    'raising a region that holds a current is refused',
    pond,
    (d) => edits.raiseRect(d, { x: 0, y: 0, columns: 3, rows: 2 }, 0, 1),
  ],
  [
    'raising moves the objects standing on the raised blocks',
    tower,
    (d) => edits.raiseRect(d, { x: 0, y: 0, columns: 2, rows: 1 }, 1, 1),
    (d) => {
      expect(rowsAt(d, 1)).toBeUndefined();
      expect(rowsAt(d, 2)).toEqual(['cc ', '   ']);
      expect(kinds(d)).toEqual(['warrior@0,0,3', 'goblin@1,0,2']);
    },
  ],
  [
    'a hero placed on a hero replaces it and keeps its facing',
    tower,
    (d) => edits.placeElement(d, 'pull', { x: 1, y: 0, z: 1, layer: 'standing' }),
    (d) => expect(d.objects[1]).toEqual(at('pull', 1, 0, 1)),
  ],
  [
    'placing the same kind and colour again changes nothing',
    rocks,
    (d) => edits.placeElement(d, 'boulder', spot(d.objects[0]), 'brown'),
  ],
  [
    'a rock placed on a rock keeps the skipping stone on it',
    rocks,
    (d) => edits.placeElement(d, 'crystal', spot(d.objects[0])),
    (d) => expect(kinds(d)).toEqual(['crystal@0,0,0', 'skip-stone@0,0,1']),
  ],
  [
    'a lily pad one cell outside a water level grows the area',
    pond,
    (d) => edits.placeElement(d, 'lily-pad', { x: -1, y: 0, z: 0, layer: 'fixture' }),
    (d) => {
      expect(d.area).toEqual({ x: 2, y: 4, columns: 4, rows: 2 });
      expect(d.objects[0]).toEqual(at('lily-pad', 0, 0));
    },
  ],
  [
    'a lily pad outside a void level changes nothing',
    floor,
    (d) => edits.placeElement(d, 'lily-pad', { x: -1, y: 0, z: 0, layer: 'fixture' }),
  ],
  ['turning a boulder changes nothing', rocks, (d) => edits.turnObjectBy(d, spot(d.objects[0]), 1)],
  [
    'turning a goblin by −1 from north gives west',
    goblinNorth,
    (d) => edits.turnObjectBy(d, spot(d.objects[0]), -1),
    (d) => expect(d.objects[0].facing).toBe('west'),
  ],
  [
    'removing a lily pad removes the hero on it',
    pond,
    (d) => edits.removeObjectAt(d, spot(d.objects[0])),
    (d) => expect(kinds(d)).toEqual(['skip-stone@2,0,0', 'current@2,1,0']),
  ],
  [
    'a stored floating stone survives a fill that grows the area west',
    pond,
    (d) => edits.fillRect(d, { x: -2, y: 0, columns: 1, rows: 1 }, 'cobblestone', 0),
    (d) => expect(kinds(d)).toContain('skip-stone@4,0,0'),
  ],
  [
    'a stored floating stone is not moved to other open water',
    pond,
    (d) => edits.moveObjectTo(d, spot(d.objects[2]), { x: 1, y: 1, z: 0, layer: 'standing' }),
  ],
  [
    'a section move onto a standing block is refused',
    twoCells,
    (d) => edits.moveSectionBy(d, { x: 0, y: 0 }, 0, { x: 1, y: 0 }),
  ],
  [
    'a section move into its own stack goes ahead',
    stacked,
    (d) => edits.moveSectionBy(d, { x: 0, y: 0 }, 0, { x: 0, y: 0, z: 1 }),
    (d) =>
      expect(d.slabs).toEqual([
        { top: 1, rows: ['cc'] },
        { top: 2, rows: ['m '] },
      ]),
  ],
  [
    'a section move carries a rock with its skipping stone',
    rockOnFloor,
    (d) => edits.moveSectionBy(d, { x: 0, y: 0 }, 0, { x: 2, y: 0, z: 1 }),
    (d) => {
      expect(d.slabs).toEqual([{ top: 1, rows: ['c'] }]);
      expect(kinds(d)).toEqual(['boulder@0,0,1', 'skip-stone@0,0,2']);
    },
  ],
  [
    'a group move blocked by one object changes nothing',
    crowded,
    (d) => edits.moveGroupBy(d, [{ kind: 'object', spot: spot(d.objects[0]) }], { x: 1, y: 0 }),
  ],
  [
    'a vertical stretch by a negative amount is refused',
    floor,
    (d) => edits.stretchSectionBy(d, { x: 0, y: 0 }, 0, 'up', -1),
  ],
  [
    'a one-row section does not shrink towards north',
    wide,
    (d) => edits.stretchSectionBy(d, { x: 0, y: 0 }, 0, 'north', -1),
  ],
  [
    'a stretch east gains a column',
    floor,
    (d) => edits.stretchSectionBy(d, { x: 1, y: 1 }, 0, 'east', 1),
    (d) => expect(rowsAt(d, 0)).toEqual(['cccc', 'cccc', 'cccc']),
  ],
  [
    'a paste skips a slab landing at top 37 and pastes the rest',
    floor,
    (d) => edits.pasteClip(d, clip, { x: 0, y: 0, z: 35 }),
    (d) => {
      expect(rowsAt(d, 35)).toEqual(['m  ', '   ', '   ']);
      expect(d.slabs.map((s) => s.top)).toEqual([0, 35]);
    },
  ],
  ['a water level with a beach stays water', beachWater, (d) => edits.setEmptyLook(d, 'void')],
  [
    'a switch to void drops what needs water and what rides on it',
    pond,
    (d) => edits.setEmptyLook(d, 'void'),
    (d) => {
      expect(d.empty).toBe('void');
      expect(d.objects).toEqual([]);
      expect(d.area.columns).toBe(1);
    },
  ],
];

describe('edit operations', () => {
  it.each(cases)('%s', (_name, input, edit, expectAbout) => {
    const answer = edit(input);
    if (expectAbout === undefined) expect(answer).toBe(input);
    else {
      expect(answer).not.toBe(input);
      expectAbout(answer);
    }
  });
});
