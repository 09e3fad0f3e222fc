import { describe, expect, it } from 'vitest';

import type { Draft } from '../../editor/document/public-api';
import { fillRect, removeObjectAt, removeSectionAt } from '../../editor/edits/public-api';
import type { LevelObject } from '../../levels/rules';
import {
  drawnHeight,
  placeBox,
  placedObjects,
  placedSections,
  menuPointOf,
  placementDue,
  selectedButtons,
  type Project,
  type WorldBox,
} from './buttons';
import { viewDraft } from './key-table';
import { levelSections } from './sections';
import { NO_SELECTION, type Selection } from './selection';

// 3 × 2 at area origin (10, 20): a floor at top 0 with a marble hole, and
// an L-shaped planter at top 1.
//   top 0: c m c / c c c      top 1: H H . / . H .
const HERO: LevelObject = { kind: 'warrior', x: 2, y: 0, z: 0, facing: 'south' };
const CURRENT: LevelObject = { kind: 'current', x: 0, y: 1, z: 0, facing: 'east' };
const DRAFT = viewDraft(
  [
    { top: 0, rows: ['cmc', 'ccc'] },
    { top: 1, rows: ['HH ', ' H '] },
  ],
  { x: 10, y: 20, columns: 3, rows: 2 },
  'water',
  [HERO, CURRENT],
);

describe('levelSections', () => {
  it('should join cells of one look at one top through their sides', () => {
    const sections = levelSections(DRAFT.slabs, 3, 2).map((s) => [
      s.top,
      s.look,
      s.cells.map((c) => `${c.x},${c.y}`).join(' '),
    ]);
    expect(sections).toEqual([
      [0, 'cobblestone', '0,0 0,1 1,1 2,1 2,0'.split(' ').sort(byRow).join(' ')],
      [0, 'marble', '1,0'],
      [1, 'planter', '0,0 1,0 1,1'],
    ]);
  });
});

function byRow(a: string, b: string): number {
  const [ax, ay] = a.split(',').map(Number);
  const [bx, by] = b.split(',').map(Number);
  return ay - by || ax - bx;
}

describe('the buttons', () => {
  it('should key and label objects, over their drawn height', () => {
    const buttons = placedObjects(DRAFT);
    expect(buttons.map((b) => [b.key, b.label])).toEqual([
      ['2,0,0,standing', 'Warrior, facing south, column 3, row 1, height 0'],
      ['0,1,0,current', 'Current, facing east, column 1, row 2, height 0'],
    ]);
    expect(buttons[0].box.min).toEqual([11.5, -20.5, 0]);
    expect(buttons[0].box.max[2]).toBeCloseTo(drawnHeight(HERO));
    // A flat current still gets a button you can reach.
    expect(buttons[1].box.max[2] - buttons[1].box.min[2]).toBeGreaterThanOrEqual(0.2);
  });

  it('should key sections by first cell and top, over their cells from top − 1 to top', () => {
    const buttons = placedSections(DRAFT);
    expect(buttons.map((b) => [b.key, b.cells])).toEqual([
      ['0,0,0', '0,0 2,0 0,1 1,1 2,1'],
      ['1,0,0', '1,0'],
      ['0,0,1', '0,0 1,0 1,1'],
    ]);
    expect(buttons[2].label).toBe('Planter wall, column 1, row 1, top 1');
    expect(buttons[2].box).toEqual({ min: [9.5, -21.5, 0], max: [11.5, -19.5, 1] });
  });

  it('should mark the selected buttons, a section by any of its cells', () => {
    const hero = { kind: 'object', spot: { x: 2, y: 0, z: 0, layer: 'standing' } } as const;
    const cases: [string, Selection, string[]][] = [
      ['nothing', NO_SELECTION, []],
      ['an object', { kind: 'object', spot: hero.spot }, ['2,0,0,standing']],
      ['a section by a later cell', { kind: 'section', cell: { x: 1, y: 1 }, top: 1 }, ['0,0,1']],
      [
        'a group',
        { kind: 'group', members: [hero, { kind: 'section', cell: { x: 2, y: 1 }, top: 0 }] },
        ['2,0,0,standing', '0,0,0'],
      ],
      ['cells', { kind: 'cells', anchor: { x: 0, y: 0 }, corner: { x: 2, y: 1 }, z: 0 }, []],
    ];
    for (const [name, selection, keys] of cases)
      expect([...selectedButtons(DRAFT, selection)], name).toEqual(keys);
  });
});

describe('the buttons after an edit', () => {
  // Each edit, and the sections and objects whose records it must keep: the same objects as before.
  const cases: [string, (d: Draft) => Draft, string[], string[]][] = [
    [
      'nothing changed',
      (d) => ({ ...d }),
      ['0,0,0', '1,0,0', '0,0,1'],
      ['2,0,0,standing', '0,1,0,current'],
    ],
    [
      'a section removed from a slab that keeps another',
      (d) => removeSectionAt(d, { x: 1, y: 0 }, 0),
      ['0,0,0', '0,0,1'],
      ['2,0,0,standing', '0,1,0,current'],
    ],
    [
      'a block painted beside a section of another look',
      (d) => fillRect(d, { x: 2, y: 1, columns: 1, rows: 1 }, 'cobblestone', 1),
      ['0,0,0', '1,0,0', '0,0,1'],
      ['2,0,0,standing', '0,1,0,current'],
    ],
    [
      'a block painted onto a section of its look',
      (d) => fillRect(d, { x: 2, y: 1, columns: 1, rows: 1 }, 'planter', 1),
      ['0,0,0', '1,0,0'],
      ['2,0,0,standing', '0,1,0,current'],
    ],
    [
      'a one-cell section repainted in another look',
      (d) => fillRect(d, { x: 1, y: 0, columns: 1, rows: 1 }, 'planter', 0),
      ['0,0,0', '0,0,1'],
      ['2,0,0,standing', '0,1,0,current'],
    ],
    [
      'an object removed',
      (d) => removeObjectAt(d, { x: 2, y: 0, z: 0, layer: 'standing' }),
      ['0,0,0', '1,0,0', '0,0,1'],
      ['0,1,0,current'],
    ],
    ['the area moved', (d) => ({ ...d, area: { ...d.area, x: 11 } }), [], []],
  ];

  it.each(cases)(
    'should keep the records of what the edit left alone: %s',
    (_, edit, sections, objects) => {
      const sectionsBefore = placedSections(DRAFT);
      const objectsBefore = placedObjects(DRAFT);
      const next = edit(DRAFT);
      const sectionsAfter = placedSections(next, sectionsBefore);
      const objectsAfter = placedObjects(next, undefined, objectsBefore);
      // What a level without a list before would get.
      expect(sectionsAfter).toEqual(placedSections(next));
      expect(objectsAfter).toEqual(placedObjects(next));
      const kept = <T extends { key: string }>(after: readonly T[], before: readonly T[]) =>
        after.filter((b) => before.includes(b)).map((b) => b.key);
      expect(kept(sectionsAfter, sectionsBefore)).toEqual(sections);
      expect(kept(objectsAfter, objectsBefore)).toEqual(objects);
      // A list whose records are all kept is the list before.
      expect(sectionsAfter === sectionsBefore).toBe(
        sections.length === sectionsBefore.length && sectionsAfter.length === sectionsBefore.length,
      );
      expect(objectsAfter === objectsBefore).toBe(
        objects.length === objectsBefore.length && objectsAfter.length === objectsBefore.length,
      );
    },
  );

  it('should make the records of a list again for another drawn height', () => {
    const before = placedObjects(DRAFT);
    const after = placedObjects(DRAFT, () => 2, before);
    expect(after.some((b) => before.includes(b))).toBe(false);
    expect(after[0].box.max[2]).toBe(2);
  });
});

describe('placing the buttons', () => {
  // Looking straight down, 10 pixels a unit, with height lifting points up the screen.
  const project: Project = ([x, y, z]) => ({ x: x * 10, y: -y * 10 - z * 2 });
  const size = { width: 400, height: 300 };

  it('should cover the projected box, and hide what is behind the camera or off the canvas', () => {
    const box: WorldBox = { min: [1, -3, 0], max: [2, -2, 1] };
    expect(placeBox(box, project, size)).toEqual({ left: 10, top: 18, width: 10, height: 12 });
    expect(placeBox(box, (p) => (p[2] > 0 ? null : project(p)), size)).toBeNull();
    expect(placeBox(box, (p) => ({ x: NaN, y: p[1] }), size)).toBeNull();
    expect(placeBox({ min: [50, -3, 0], max: [51, -2, 1] }, project, size)).toBeNull();
  });

  it('should open the item menu under the middle of a button', () => {
    expect(menuPointOf({ left: 105, top: 195, width: 10, height: 12 })).toEqual({ x: 110, y: 207 });
  });

  it('should be due after a frame that grew either version', () => {
    const last = { viewVersion: 3, drawnVersion: 7 };
    expect(placementDue(last, last, false)).toBe(false);
    expect(placementDue(last, { viewVersion: 4, drawnVersion: 7 }, false)).toBe(true);
    expect(placementDue(last, { viewVersion: 3, drawnVersion: 8 }, false)).toBe(true);
    expect(placementDue(last, last, true)).toBe(true);
    expect(placementDue(null, last, false)).toBe(true);
  });
});
