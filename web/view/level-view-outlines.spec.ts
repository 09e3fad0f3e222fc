import { describe, expect, it } from 'vitest';

import { spotOf, type Cell } from '../editor/document/public-api';
import type { LevelObject, Slab } from '../levels/rules';
import type { OutlineFrame } from './frame/frame-loop';
import { NO_SELECTION, type Selection } from './keys';
import {
  NO_SUBJECTS,
  ViewOutlines,
  outlineSubjects,
  outlineTargets,
  type OutlineState,
  type OutlineSubject,
  type OutlineSubjects,
} from './level-view-outlines';
import type { CellsTarget, OutlineTarget } from './marks/outline-mask';
import { placeObjects, type PlacedObject } from './meshes/objects';
import { sceneModel } from './meshes/scene-model';
import { NO_HIT, toolLevel, type Hit } from './pointer';

/**
 * A 4 × 3 void level: a floor, and on row 1 a section of two marble blocks
 * at top 1 (cells 1 and 2); a goblin and a boulder on the floor.
 */
const area = { x: 0, y: 0, columns: 4, rows: 3 };
const slabs: Slab[] = [
  { top: 0, rows: ['cccc', 'cccc', 'cccc'] },
  { top: 1, rows: ['    ', ' mm ', '    '] },
];
const goblin: LevelObject = { kind: 'goblin', x: 0, y: 0, z: 0, facing: 'north' };
const boulder: LevelObject = { kind: 'boulder', x: 3, y: 2, z: 0, facing: 'north', color: 'blue' };
const objects = [goblin, boulder];
const draft = toolLevel({ slabs, area, empty: 'void', objects }).draft;
const model = sceneModel(slabs, area, 'void');
const placed = placeObjects(objects, model);
const ghost = placeObjects([{ kind: 'warrior', x: 2, y: 0, z: 0, facing: 'south' }], model);

const onObject = (object: LevelObject): Hit => ({
  object: { object, distance: 3 },
  block: null,
});
const onBlock = (cell: Cell, top: number): Hit => ({
  object: null,
  block: { kind: 'block', cell, top, face: 'top', point: [cell.x, -cell.y, top], distance: 5 },
});
const onGround = (cell: Cell): Hit => ({
  object: null,
  block: { kind: 'ground', cell, z: 0, inside: true, point: [cell.x, -cell.y, -1], distance: 9 },
});

const state = (over: Partial<OutlineState>): OutlineState => ({
  draft,
  selection: NO_SELECTION,
  hit: NO_HIT,
  pick: null,
  lifted: false,
  catchingUp: false,
  ghost: [],
  tileGhost: [],
  ...over,
});

/** The subjects as short names: objects by kind, placed ghosts as "ghost …", rings as their cells at a top. */
function names(list: readonly OutlineSubject[]): string[] {
  return list.map((s) => {
    if (s.kind === 'object') return s.object.kind;
    if (s.kind === 'copy') return `copy of ${s.object.kind}`;
    if (s.kind === 'placed') return `ghost ${s.placed.object.kind}`;
    return `${s.ghost ? 'ghost ' : ''}${s.cells.map((c) => `${c.x},${c.y}`).join(' ')} @${s.top}`;
  });
}

const section: Selection = { kind: 'section', cell: { x: 2, y: 1 }, top: 1 };
const selectGoblin: Selection = { kind: 'object', spot: spotOf(goblin) };

describe('outlineSubjects', () => {
  const rows: [string, Partial<OutlineState>, string[], string[]][] = [
    ['nothing', {}, [], []],
    ['a selected object', { selection: selectGoblin }, ['goblin'], []],
    [
      'a selected object being copied: its copy, not itself',
      { selection: selectGoblin, copying: goblin, lifted: true, hit: onObject(goblin) },
      ['copy of goblin'],
      [],
    ],
    ['a selected section, named by any of its cells', { selection: section }, ['1,1 2,1 @1'], []],
    [
      'a cells selection: its rectangle at its height',
      { selection: { kind: 'cells', anchor: { x: 2, y: 2 }, corner: { x: 1, y: 1 }, z: 1 } },
      ['1,1 2,1 1,2 2,2 @1'],
      [],
    ],
    [
      'a group: its objects and its sections as rings; a member gone is left out',
      {
        selection: {
          kind: 'group',
          members: [
            { kind: 'object', spot: spotOf(boulder) },
            { kind: 'section', cell: { x: 1, y: 1 }, top: 1 },
            { kind: 'object', spot: { x: 2, y: 2, z: 0, layer: 'standing' } },
          ],
        },
      },
      ['boulder', '1,1 2,1 @1'],
      [],
    ],
    [
      'a selection that no longer resolves',
      { selection: { kind: 'object', spot: { x: 1, y: 0, z: 0, layer: 'standing' } } },
      [],
      [],
    ],
    ['the hovered object', { hit: onObject(boulder) }, [], ['boulder']],
    [
      'the hovered object that is the selected one',
      { selection: selectGoblin, hit: onObject(goblin) },
      ['goblin'],
      [],
    ],
    [
      'the hovered object while another is selected',
      { selection: selectGoblin, hit: onObject(boulder) },
      ['goblin'],
      ['boulder'],
    ],
    [
      'the hovered object with something picked',
      { hit: onObject(boulder), pick: 'goblin' },
      [],
      [],
    ],
    [
      'the hovered object while something is lifted',
      { hit: onObject(boulder), lifted: true },
      [],
      [],
    ],
    ['the hovered object while catching up', { hit: onObject(boulder), catchingUp: true }, [], []],
    [
      'the placing ghost, in place of the hovered object',
      { hit: onObject(boulder), pick: 'warrior', ghost },
      [],
      ['ghost warrior'],
    ],
    [
      'the section under the pointer as a ring',
      { hit: onBlock({ x: 1, y: 1 }, 1) },
      [],
      ['1,1 2,1 @1'],
    ],
    [
      'the section under the pointer that is the selected one',
      { selection: section, hit: onBlock({ x: 1, y: 1 }, 1) },
      ['1,1 2,1 @1'],
      [],
    ],
    [
      'the floor under the pointer while a section is selected',
      { selection: section, hit: onBlock({ x: 3, y: 1 }, 0) },
      ['1,1 2,1 @1'],
      ['0,0 1,0 2,0 3,0 0,1 1,1 2,1 3,1 0,2 1,2 2,2 3,2 @0'],
    ],
    [
      'the section under the pointer with a tile picked',
      { hit: onBlock({ x: 1, y: 1 }, 1), pick: 'marble' },
      [],
      [],
    ],
    [
      'the section under the pointer while catching up',
      { hit: onBlock({ x: 1, y: 1 }, 1), catchingUp: true },
      [],
      [],
    ],
    ['the ground under the pointer', { hit: onGround({ x: 5, y: 5 }) }, [], []],
    [
      "the tile ghost's cells, as a ghost ring",
      {
        hit: onBlock({ x: 0, y: 2 }, 0),
        pick: 'cobblestone',
        tileGhost: [
          { cell: { x: 0, y: 2 }, top: 1 },
          { cell: { x: -1, y: 2 }, top: 1 },
        ],
      },
      [],
      ['ghost 0,2 -1,2 @1'],
    ],
  ];
  it.each(rows)('%s', (_, over, selected, hover) => {
    const s = outlineSubjects(state(over), NO_SUBJECTS);
    expect([names(s.selected), names(s.hover)]).toEqual([selected, hover]);
  });

  it('should keep the last selection outline while catching up with nothing selected, and only then', () => {
    const last = outlineSubjects(state({ selection: selectGoblin }), NO_SUBJECTS);
    const rows: [Partial<OutlineState>, string[]][] = [
      [{ catchingUp: true }, ['goblin']],
      [{ catchingUp: false }, []],
      [{ catchingUp: true, selection: section }, ['1,1 2,1 @1']],
    ];
    for (const [over, selected] of rows)
      expect(names(outlineSubjects(state(over), last).selected)).toEqual(selected);
  });
});

const frame = (over: Partial<OutlineFrame> = {}): OutlineFrame => ({
  placed,
  shown: null,
  drawn: model,
  carried: null,
  carriedOffset: null,
  camera: [10.2, -20.3, 15.4],
  ...over,
});

const cellsOf = (t: OutlineTarget | undefined) => t as CellsTarget;
const listOf = (t: unknown) => (t ?? []) as readonly OutlineTarget[];

describe('outlineTargets', () => {
  it('should outline objects as the frame places them, moved and spun by the motion', () => {
    const subjects: OutlineSubjects = {
      selected: [{ kind: 'object', object: goblin }],
      hover: [{ kind: 'placed', placed: ghost[0] }],
    };
    const still = outlineTargets(subjects, frame(), area);
    expect(listOf(still.selected)).toEqual([placed[0]]);
    expect(listOf(still.hover)).toEqual([ghost[0]]);

    const shown = {
      offsets: new Map([[goblin, [0.5, 0, 0.25] as const]]),
      turns: new Map([[goblin, 90]]),
    };
    const moved = listOf(
      outlineTargets(subjects, frame({ shown }), area).selected,
    )[0] as PlacedObject;
    expect(moved.at).toEqual([0.5, 0, 0.25]);
    expect(moved.spin).toBeCloseTo(Math.PI / 2);
  });

  it('should name the ghost among the hovered targets, and nothing the pointer is merely over', () => {
    const selection: Selection = { kind: 'object', spot: spotOf(boulder) };
    const tileGhost = [{ cell: { x: 0, y: 2 }, top: 1 }];
    const rows: [string, Partial<OutlineState>, string[]][] = [
      ['an object under the pointer', { hit: onObject(goblin) }, []],
      ['a section under the pointer', { hit: onBlock({ x: 1, y: 1 }, 1) }, []],
      ['the placing ghost', { hit: onGround({ x: 2, y: 0 }), pick: 'warrior', ghost }, ['warrior']],
      [
        "the tile ghost's ring",
        { hit: onBlock({ x: 0, y: 2 }, 0), pick: 'marble', tileGhost },
        ['0,2 @1'],
      ],
    ];
    for (const [what, over, expected] of rows) {
      const outlines = new ViewOutlines();
      outlines.update(state({ selection, ...over }));
      const targets = outlines.at(frame(), area);
      expect([what, listOf(targets.hover).length > 0]).toEqual([what, true]);
      const ghosts = listOf(targets.ghost).map((t) =>
        'cells' in t ? `${t.cells.map((c) => `${c.x},${c.y}`).join(' ')} @${t.top}` : t.object.kind,
      );
      expect([what, ghosts]).toEqual([what, expected]);
      expect([what, listOf(targets.selected).length]).toEqual([what, 1]);
    }
  });

  it("should outline an object's carried copy where the frame draws it, and nothing without it", () => {
    const subjects: OutlineSubjects = { selected: [{ kind: 'copy', object: goblin }], hover: [] };
    // The carried copy is drawn beside the level's objects after a copy put down elsewhere.
    const carriedCopy = { ...goblin };
    const putDown = { ...goblin, x: 2 };
    const shown = {
      offsets: new Map([
        [carriedCopy, [2, -1, 0] as const],
        [putDown, [0, 0, 0] as const],
      ]),
      turns: new Map(),
      extra: [putDown, carriedCopy],
    };
    const [copy] = listOf(
      outlineTargets(subjects, frame({ shown }), area).selected,
    ) as PlacedObject[];
    expect(copy.object).toBe(goblin);
    expect(copy.at).toEqual([placed[0].at[0] + 2, placed[0].at[1] - 1, placed[0].at[2]]);
    // The source's own offset (none) is not the copy's.
    const alone = { ...shown, extra: [putDown] };
    expect(outlineTargets(subjects, frame({ shown: alone }), area).selected).toBeNull();
    expect(outlineTargets(subjects, frame(), area).selected).toBeNull();
  });

  it('should find an object by its place when the level was handed back anew, and leave out one that is gone', () => {
    const again = { ...goblin };
    const subjects: OutlineSubjects = {
      selected: [
        { kind: 'object', object: again },
        { kind: 'object', object: { ...boulder, x: 1 } },
      ],
      hover: [],
    };
    expect(listOf(outlineTargets(subjects, frame(), area).selected)).toEqual([placed[0]]);
  });

  it("should test a ring's sides against the drawn blocks, and a ghost ring's against its own cells too", () => {
    const subjects: OutlineSubjects = {
      selected: [{ kind: 'cells', cells: [{ x: 1, y: 1 }], top: 1, ghost: false }],
      hover: [
        {
          kind: 'cells',
          cells: [
            { x: -1, y: 0 },
            { x: 0, y: 0 },
          ],
          top: 1,
          ghost: true,
        },
      ],
    };
    const t = outlineTargets(subjects, frame(), area);
    const ring = cellsOf(listOf(t.selected)[0]);
    expect(ring.offset).toBeUndefined();
    expect([
      ring.solid!(2, 1, 1),
      ring.solid!(0, 1, 1),
      ring.solid!(1, 1, 0),
      ring.solid!(-1, 1, 0),
    ]).toEqual([true, false, true, false]);
    const ghostRing = cellsOf(listOf(t.hover)[0]);
    expect([
      ghostRing.solid!(-1, 0, 1),
      ghostRing.solid!(0, 0, 0),
      ghostRing.solid!(1, 0, 1),
    ]).toEqual([true, true, false]);
  });

  it('should put a ring on the carried blocks at their offset when those are its blocks', () => {
    const carried = sceneModel([{ top: 1, rows: ['', ' mm'] }], area, 'void');
    const moving = frame({ carried, carriedOffset: [1, 0, 0] });
    const ringOf = (cells: Cell[]) =>
      cellsOf(
        listOf(
          outlineTargets(
            { selected: [{ kind: 'cells', cells, top: 1, ghost: false }], hover: [] },
            moving,
            area,
          ).selected,
        )[0],
      );
    expect(
      ringOf([
        { x: 1, y: 1 },
        { x: 2, y: 1 },
      ]).offset,
    ).toEqual([1, 0, 0]);
    expect(
      ringOf([
        { x: 1, y: 1 },
        { x: 3, y: 1 },
      ]).offset,
    ).toBeUndefined();
  });
});

describe('ViewOutlines', () => {
  it('should tell a change of the subjects from an event that changes nothing', () => {
    const outlines = new ViewOutlines();
    const rows: [Partial<OutlineState>, boolean][] = [
      [{}, false],
      [{ selection: section }, true],
      // Another record naming the same section by another of its cells.
      [{ selection: { kind: 'section', cell: { x: 1, y: 1 }, top: 1 } }, false],
      [{ selection: section, hit: onBlock({ x: 0, y: 0 }, 0) }, true],
      [{ selection: section, hit: onBlock({ x: 3, y: 2 }, 0) }, false],
      [{ selection: section, hit: onObject(goblin) }, true],
      [{ selection: section, hit: onObject(goblin), pick: 'marble' }, true],
      [{ selection: NO_SELECTION }, true],
    ];
    rows.forEach(([over, changed], i) =>
      expect([i, outlines.update(state(over))]).toEqual([i, changed]),
    );
  });

  it('should answer the same targets until something they are built from changes', () => {
    const outlines = new ViewOutlines();
    outlines.update(state({ selection: section, hit: onObject(boulder) }));
    const first = outlines.at(frame(), area);
    const faces = (t: ReturnType<ViewOutlines['at']>) => listOf(t.selected)[0];
    expect(listOf(first.selected)).toHaveLength(1);
    expect(listOf(first.hover)).toEqual([placed[1]]);
    const rows: [string, Partial<OutlineFrame>, boolean][] = [
      ['the same frame', {}, true],
      [
        'the camera moved within the same sides of every face',
        { camera: [10.9, -20.9, 15.9] },
        true,
      ],
      ['the camera crossed the plane of a side face', { camera: [1.2, -20.3, 15.4] }, false],
      ['the camera back beyond it', { camera: [10.2, -20.3, 15.4] }, false],
      ['the objects placed again', { placed: placeObjects(objects, model) }, false],
      ['the blocks drawn from another model', { drawn: sceneModel(slabs, area, 'void') }, false],
    ];
    let last = first;
    let lastFrame = frame();
    for (const [what, over, same] of rows) {
      lastFrame = { ...lastFrame, ...over };
      const next = outlines.at(lastFrame, area);
      expect([what, next === last]).toEqual([what, same]);
      if (!same) expect([what, faces(next) === faces(last)]).toEqual([what, false]);
      last = next;
    }
  });

  it('should answer no targets for nothing', () => {
    const outlines = new ViewOutlines();
    expect(outlines.at(frame(), area)).toEqual({ selected: null, hover: null, ghost: null });
  });
});
