import { describe, expect, it } from 'vitest';

import type { PathCell } from '../../editor/edits/public-api';
import type { LevelObject, ObjectKind, Slab } from '../../levels/rules';
import type { Vec3 } from '../sun';
import type { BlockFace, GroundCell, Hit } from './pick';
import {
  applyPickToCells,
  extendPath,
  fillCollisions,
  fillTarget,
  layPath,
  laidPath,
  moveStroke,
  releasePlace,
  releaseStroke,
  startStroke,
  tilePreview,
  toolLevel,
  type ToolLevel,
} from './tools';

const obj = (kind: ObjectKind, x: number, y: number, z: number): LevelObject => ({
  kind,
  x,
  y,
  z,
  facing: 'south',
});

/** A row of `columns` floors at top 0, or open water where the row says ' '. */
function level(
  rows: string[],
  options: {
    tops?: Slab[];
    objects?: LevelObject[];
    water?: boolean;
    area?: { x: number; y: number };
  } = {},
): ToolLevel {
  const slabs: Slab[] = [{ top: 0, rows }, ...(options.tops ?? [])];
  return toolLevel({
    slabs,
    area: {
      x: options.area?.x ?? 0,
      y: options.area?.y ?? 0,
      columns: rows[0].length,
      rows: rows.length,
    },
    empty: options.water ? 'water' : 'void',
    objects: options.objects ?? [],
  });
}

const face = (x: number, y: number, top: number, f: BlockFace['face']): BlockFace => ({
  kind: 'block',
  cell: { x, y },
  top,
  face: f,
  point: [x, -y, top],
  distance: 1,
});
const ground = (x: number, y: number): GroundCell => ({
  kind: 'ground',
  cell: { x, y },
  z: 0,
  inside: true,
  point: [x, -y, -1],
  distance: 1,
});

describe('fillTarget', () => {
  const floor = level(['ccc', 'ccc', 'ccc']);
  const wide = level(['c'.repeat(99)]);
  it.each<[string, ToolLevel, BlockFace | GroundCell, string, object | null]>([
    ['the ground at top 0', floor, ground(4, 1), 'marble', { cell: { x: 4, y: 1 }, top: 0 }],
    ['no ground for empty', floor, ground(1, 1), 'empty', null],
    [
      'the pressed block for empty',
      floor,
      face(1, 1, 0, 'top'),
      'empty',
      { cell: { x: 1, y: 1 }, top: 0 },
    ],
    [
      'above a top face',
      floor,
      face(1, 1, 0, 'top'),
      'cobblestone',
      { cell: { x: 1, y: 1 }, top: 1 },
    ],
    ['no cell below top 0', floor, face(1, 1, 0, 'bottom'), 'cobblestone', null],
    [
      'below a bottom face',
      floor,
      face(1, 1, 3, 'bottom'),
      'cobblestone',
      { cell: { x: 1, y: 1 }, top: 2 },
    ],
    ['no cell above top 36', floor, face(1, 1, 36, 'top'), 'cobblestone', null],
    [
      'up to top 36',
      floor,
      face(1, 1, 35, 'top'),
      'cobblestone',
      { cell: { x: 1, y: 1 }, top: 36 },
    ],
    [
      'east of an east face',
      floor,
      face(2, 0, 0, 'east'),
      'marble',
      { cell: { x: 3, y: 0 }, top: 0 },
    ],
    [
      'north of a north face',
      floor,
      face(0, 0, 0, 'north'),
      'marble',
      { cell: { x: 0, y: -1 }, top: 0 },
    ],
    [
      'west of a west face',
      floor,
      face(0, 2, 0, 'west'),
      'marble',
      { cell: { x: -1, y: 2 }, top: 0 },
    ],
    [
      'south of a south face',
      floor,
      face(0, 2, 0, 'south'),
      'marble',
      { cell: { x: 0, y: 3 }, top: 0 },
    ],
    ['not past 99 columns', wide, face(98, 0, 0, 'east'), 'marble', null],
    ['not past 99 columns to the west', wide, face(0, 0, 0, 'west'), 'marble', null],
    [
      'a second row of a 99-wide level',
      wide,
      face(0, 0, 0, 'south'),
      'marble',
      { cell: { x: 0, y: 1 }, top: 0 },
    ],
  ])('should fill %s', (_, lvl, block, tile, expected) => {
    expect(fillTarget(lvl, block, tile as never)).toEqual(expected);
  });
});

describe('a painting stroke', () => {
  // Floors at top 0 and one block at top 3 in cell (0, 0) with a boulder on it.
  const tops: Slab[] = [{ top: 3, rows: ['c   ', '    '] }];
  const lvl = (objects: LevelObject[] = []) => level(['cccc', 'cccc'], { tops, objects });
  const press = (l: ToolLevel) => {
    const target = fillTarget(l, face(0, 0, 3, 'top'), 'cobblestone')!;
    return startStroke(target, 'cobblestone', [0.2, 0.1, 3]);
  };
  const at = (x: number, y: number): Vec3 => [x + 0.2, -y + 0.1, 3];

  it('should paint a 4 × 1 row at top 4 from the top face of a block at top 3', () => {
    const l = lvl();
    const stroke = moveStroke(l, press(l), at(3, 0));
    expect(stroke.cells).toEqual({ x: 0, y: 0, columns: 4, rows: 1 });
    const asked = releaseStroke(l, stroke, null)!;
    expect(asked.edit).toEqual({
      rect: { x: 0, y: 0, columns: 4, rows: 1 },
      tile: 'cobblestone',
      top: 4,
    });
    expect(asked.text).toBe('4 cells filled with Cobblestone floor, blocks with top 4');
  });

  it('should paint nothing over a cell where an object stands on top 3', () => {
    const l = lvl([obj('boulder', 0, 0, 3)]);
    const stroke = moveStroke(l, press(l), at(3, 0));
    expect(fillCollisions(l, stroke.cells, 4, 'cobblestone')).toEqual([{ x: 0, y: 0 }]);
    expect(releaseStroke(l, stroke, null)).toBeNull();
  });

  it('should keep the stroke where the plane is none', () => {
    const l = lvl();
    const moved = moveStroke(l, press(l), at(2, 1));
    expect(moveStroke(l, moved, null)).toBe(moved);
  });

  it('should stop painting outward at 99 columns and rows', () => {
    const l = lvl();
    const stroke = moveStroke(l, press(l), at(-200, 150));
    expect(stroke.cells).toEqual({ x: -95, y: 0, columns: 96, rows: 99 });
  });

  it('should clear with "empty" only inside the area, and preview the cleared columns', () => {
    const l = lvl();
    const target = fillTarget(l, face(1, 0, 0, 'top'), 'empty')!;
    const stroke = moveStroke(l, startStroke(target, 'empty', [1.2, 0.1, 0]), [-3, -5, 0]);
    expect(stroke.cells).toEqual({ x: -3, y: 0, columns: 5, rows: 6 });
    const asked = releaseStroke(l, stroke, null)!;
    expect(asked.edit).toEqual({
      rect: { x: 0, y: 0, columns: 2, rows: 2 },
      tile: 'empty',
      top: 0,
    });
    expect(asked.text).toBe('4 cells filled with Empty, blocks with top 0');
    expect(tilePreview(l, stroke.cells, 0, 'empty').cleared).toEqual([
      { cell: { x: 0, y: 0 }, height: 3 },
      { cell: { x: 1, y: 0 }, height: 0 },
      { cell: { x: 0, y: 1 }, height: 0 },
      { cell: { x: 1, y: 1 }, height: 0 },
    ]);
  });

  it('should ask nothing when the fill changes nothing', () => {
    const l = lvl();
    const target = { cell: { x: 1, y: 1 }, top: 0 };
    expect(releaseStroke(l, startStroke(target, 'empty', [1, -1, 0]), null)).not.toBeNull();
    const again = startStroke({ cell: { x: 5, y: 5 }, top: 0 }, 'empty', [5, -5, 0]);
    expect(releaseStroke(l, again, null)).toBeNull();
  });
});

describe('laying currents', () => {
  const water = level(['       '], { water: true });
  const start: PathCell[] = [{ x: 1, y: 0, facing: 'east' }];
  it('should lay four currents, the last facing west, after five cells east and one back', () => {
    const path = extendPath(extendPath(start, { x: 5, y: 0 }), { x: 4, y: 0 });
    expect(path).toEqual([
      { x: 1, y: 0, facing: 'east' },
      { x: 2, y: 0, facing: 'east' },
      { x: 3, y: 0, facing: 'east' },
      { x: 4, y: 0, facing: 'west' },
    ]);
    const asked = layPath(water, path)!;
    expect(asked.edit).toBe(path);
    expect(asked.text).toBe('Currents laid: 4');
  });

  it('should step along the longer way first, x on a tie, and turn each cell to its step', () => {
    expect(extendPath(start, { x: 3, y: 1 })).toEqual([
      { x: 1, y: 0, facing: 'east' },
      { x: 2, y: 0, facing: 'east' },
      { x: 3, y: 0, facing: 'south' },
      { x: 3, y: 1, facing: 'south' },
    ]);
    expect(extendPath(start, { x: 1, y: -2 }).map((c) => c.facing)).toEqual([
      'north',
      'north',
      'north',
    ]);
  });

  it('should move a cell met again to the end', () => {
    const loop = extendPath(extendPath(extendPath(start, { x: 2, y: 0 }), { x: 2, y: 1 }), {
      x: 1,
      y: 1,
    });
    expect(extendPath(loop, { x: 1, y: 0 })).toEqual([
      { x: 2, y: 0, facing: 'south' },
      { x: 2, y: 1, facing: 'west' },
      { x: 1, y: 1, facing: 'north' },
      { x: 1, y: 0, facing: 'north' },
    ]);
  });

  it('should count only open water and currents that change', () => {
    const mixed = level(['  c    '], {
      water: true,
      objects: [{ kind: 'current', x: 1, y: 0, z: 0, facing: 'east' }],
    });
    const path = extendPath(start, { x: 4, y: 0 });
    expect(laidPath(mixed, path).map((c) => c.x)).toEqual([1, 3, 4]);
    expect(layPath(mixed, path)!.text).toBe('Currents laid: 2');
    expect(layPath(level(['ccc']), [{ x: 0, y: 0, facing: 'east' }])).toBeNull();
  });
});

describe('placing and a pick on selected cells', () => {
  const hero = obj('warrior', 1, 0, 0);
  const floor = level(['ccc'], { objects: [hero] });
  const hitOn = (block: BlockFace | GroundCell, object: LevelObject | null = null): Hit => ({
    object: object === null ? null : { object, distance: 0 },
    block,
  });
  it('should refuse a hero onto a hero, and replace it with Shift', () => {
    expect(releasePlace(floor, hitOn(face(1, 0, 0, 'top')), 'pull', false, null)).toBeNull();
    expect(releasePlace(floor, hitOn(face(1, 0, 0, 'top')), 'pull', true, null)).toEqual({
      edit: { kind: 'pull', at: { x: 1, y: 0, z: 0, layer: 'standing' }, color: null },
      object: obj('pull', 1, 0, 0),
    });
  });
  it('should put a skipping stone onto a boulder and no lily pad onto void', () => {
    const rock = obj('boulder', 0, 0, 0);
    const rocky = level(['ccc'], { objects: [rock] });
    expect(
      releasePlace(rocky, hitOn(face(0, 0, 0, 'top'), rock), 'skip-stone', false, null)?.edit.at,
    ).toEqual({
      x: 0,
      y: 0,
      z: 1,
      layer: 'standing',
    });
    expect(releasePlace(level(['c  ']), hitOn(ground(2, 0)), 'lily-pad', false, null)).toBeNull();
  });
  it('should fill or place on a cells selection at its height', () => {
    const cells = { rect: { x: 0, y: 0, columns: 3, rows: 1 }, z: 0 };
    const colors = { color: null, techColor: 'copper', beachColor: 'sand' };
    expect(applyPickToCells(floor, cells, 'tech', colors)).toMatchObject({
      kind: 'fill',
      asked: {
        edit: { rect: cells.rect, tile: 'tech', top: 0 },
        text: '3 cells filled with Copper tech wall, blocks with top 0',
      },
    });
    expect(applyPickToCells(floor, cells, 'goblin', colors)).toMatchObject({
      kind: 'place',
      edit: { kind: 'goblin', at: { x: 0, y: 0, z: 0, layer: 'standing' } },
    });
    // Shift doesn't count: the hero's cell refuses another.
    expect(
      applyPickToCells(floor, { ...cells, rect: { ...cells.rect, x: 1 } }, 'pull', colors),
    ).toBeNull();
    expect(applyPickToCells(floor, cells, 'lily-pad', colors)).toBeNull();
  });
});
