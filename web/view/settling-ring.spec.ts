import { describe, expect, it } from 'vitest';

import type { LevelObject, Slab } from '../levels/rules';
import type { OutlineFrame } from './frame/frame-loop';
import { NO_SELECTION, type Selection } from './keys';
import { ViewOutlines, type OutlineState, type OutlineSubjects } from './level-view-outlines';
import type { CellsTarget } from './marks/outline-mask';
import { placeObjects } from './meshes/objects';
import { sceneModel } from './meshes/scene-model';
import { NO_HIT, toolLevel } from './pointer';
import { SettlingRing, withRing } from './settling-ring';

/** A 4 × 3 void floor with a two-block marble section at top 1 on row 1 (cells 0 and 1), and a goblin. */
const area = { x: 0, y: 0, columns: 4, rows: 3 };
const slabs: Slab[] = [
  { top: 0, rows: ['cccc', 'cccc', 'cccc'] },
  { top: 1, rows: ['    ', 'mm  ', '    '] },
];
const goblin: LevelObject = { kind: 'goblin', x: 3, y: 0, z: 0, facing: 'north' };
const draft = toolLevel({ slabs, area, empty: 'void', objects: [goblin] }).draft;
const model = sceneModel(slabs, area, 'void');
const placed = placeObjects([goblin], model);

/** The section dropped two columns east: the carried model holds it at its new place. */
const moved = [
  { x: 2, y: 1 },
  { x: 3, y: 1 },
];
const carried = sceneModel([{ top: 1, rows: ['', '  mm'] }], area, 'void');

const state = (selection: Selection, catchingUp: boolean): OutlineState => ({
  draft,
  selection,
  hit: NO_HIT,
  pick: null,
  lifted: false,
  catchingUp,
  ghost: [],
  tileGhost: [],
});

const frame = (over: Partial<OutlineFrame>): OutlineFrame => ({
  placed,
  shown: null,
  drawn: model,
  carried: null,
  carriedOffset: null,
  camera: [10.2, -20.3, 15.4],
  ...over,
});

describe('the ring of a dropped section', () => {
  const ring = { cells: moved, top: 1 };
  const section: Selection = { kind: 'section', cell: { x: 0, y: 1 }, top: 1 };

  it('should take the selection rings and keep its objects and the hover', () => {
    const subjects: OutlineSubjects = {
      selected: [
        { kind: 'object', object: goblin },
        { kind: 'cells', cells: [{ x: 0, y: 1 }], top: 1, ghost: false },
      ],
      hover: [{ kind: 'cells', cells: [{ x: 0, y: 0 }], top: 0, ghost: true }],
    };
    expect(withRing(subjects, ring)).toEqual({
      selected: [
        { kind: 'object', object: goblin },
        { kind: 'cells', cells: moved, top: 1, ghost: false },
      ],
      hover: subjects.hover,
    });
  });

  it('should answer the same record while the ring keeps its cells, and nothing new without a ring or a section', () => {
    const settling = new SettlingRing();
    const subjects: OutlineSubjects = { selected: [], hover: [] };
    const first = settling.subjects(subjects, ring, true);
    expect(settling.subjects(subjects, { cells: moved.map((c) => ({ ...c })), top: 1 }, true)).toBe(
      first,
    );
    expect(settling.subjects(subjects, { cells: moved, top: 2 }, true)).not.toBe(first);
    for (const [r, selected] of [
      [null, true],
      [ring, false],
    ] as const)
      expect(settling.subjects(subjects, r, selected)).toBe(subjects);
  });

  it('should draw the selected section on the blocks settling apart, at their offset, before and after the level comes back', () => {
    const outlines = new ViewOutlines();
    const settlingFrame = frame({ carried, carriedOffset: [-0.5, 0, 0], ring });
    // Selected at its new place before the level holds it there: the old ring is kept.
    const newPlace: Selection = { kind: 'section', cell: { x: 2, y: 1 }, top: 1 };
    outlines.update(state(section, false));
    outlines.update(state(newPlace, true));
    const target = outlines.at(settlingFrame, area).selected as readonly CellsTarget[];
    expect(target.map((t) => [t.cells, t.top, t.offset])).toEqual([[moved, 1, [-0.5, 0, 0]]]);
    expect(
      outlines.at(frame({ carried, carriedOffset: [-0.5, 0, 0], ring: { ...ring } }), area),
    ).toBe(outlines.at(settlingFrame, area));

    // Without the motion's ring (a carry, or nothing moving) the selection's own ring stays.
    const still = outlines.at(frame({ carried, carriedOffset: [-0.5, 0, 0] }), area)
      .selected as readonly CellsTarget[];
    expect(still.map((t) => t.cells)).toEqual([
      [
        { x: 0, y: 1 },
        { x: 1, y: 1 },
      ],
    ]);

    // Another selection than a section keeps its own outline.
    outlines.update(state(NO_SELECTION, false));
    expect(outlines.at(settlingFrame, area).selected).toBeNull();
  });
});
