/** Stretching a section: growing or shrinking it sideways, or stacking it up or down. */
import { MAX_OBJECT_Z, MAX_SLAB_TOP, compareObjects, type LevelObject } from '../../levels/rules';
import {
  blockGrid,
  cellsOutOfReach,
  codeAt,
  growToCover,
  occupiesTop,
  ridersOf,
  setCodeAt,
  type Cell,
  type Draft,
} from '../document/public-api';
import { ObjectCells, applyAndSettle, blockNumber } from './common';
import { sectionCells } from './sections';

export const stretchSides = ['north', 'east', 'south', 'west', 'up', 'down'] as const;
export type Side = (typeof stretchSides)[number];

export function isVerticalSide(side: Side): boolean {
  return side === 'up' || side === 'down';
}

export function sideStep(side: Side): Cell {
  switch (side) {
    case 'north':
      return { x: 0, y: -1 };
    case 'south':
      return { x: 0, y: 1 };
    case 'east':
      return { x: 1, y: 0 };
    case 'west':
      return { x: -1, y: 0 };
    default:
      return { x: 0, y: 0 };
  }
}

/** The bounds of cells; right and bottom exclusive. */
export interface CellBounds {
  readonly left: number;
  readonly top: number;
  readonly right: number;
  readonly bottom: number;
}

export function cellsBounds(cells: readonly Cell[]): CellBounds {
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const c of cells) {
    left = Math.min(left, c.x);
    top = Math.min(top, c.y);
    right = Math.max(right, c.x + 1);
    bottom = Math.max(bottom, c.y + 1);
  }
  return { left, top, right, bottom };
}

/** How many lines a section may lose towards a side. */
export function maxShrink(cells: readonly Cell[], side: Side): number {
  if (isVerticalSide(side) || cells.length === 0) return 0;
  const b = cellsBounds(cells);
  const extent = side === 'north' || side === 'south' ? b.bottom - b.top : b.right - b.left;
  return Math.max(0, extent - 1);
}

/** The cells a sideways stretch gains (by > 0) or loses (by < 0). */
export function stretchCells(
  cells: readonly Cell[],
  side: Side,
  by: number,
): { gained: Cell[]; lost: Cell[] } {
  if (isVerticalSide(side) || cells.length === 0 || by === 0) return { gained: [], lost: [] };
  const b = cellsBounds(cells);
  const step = sideStep(side);
  // The edge line's coordinate and how far a cell lies inside it.
  const depth = (c: Cell) => {
    switch (side) {
      case 'north':
        return c.y - b.top;
      case 'south':
        return b.bottom - 1 - c.y;
      case 'east':
        return b.right - 1 - c.x;
      default:
        return c.x - b.left;
    }
  };
  if (by > 0) {
    const gained: Cell[] = [];
    for (const c of cells) {
      if (depth(c) !== 0) continue;
      for (let i = 1; i <= by; i++) gained.push({ x: c.x + step.x * i, y: c.y + step.y * i });
    }
    return { gained: gained.sort((p, q) => p.y - q.y || p.x - q.x), lost: [] };
  }
  const lines = Math.min(-by, maxShrink(cells, side));
  return { gained: [], lost: cells.filter((c) => depth(c) < lines) };
}

/** The tops a vertical stretch adds on every cell. */
export function stretchTops(top: number, side: Side, by: number): number[] {
  if (!isVerticalSide(side) || by <= 0) return [];
  return Array.from({ length: by }, (_, i) => (side === 'up' ? top + 1 + i : top - 1 - i));
}

/** The objects standing on the cells at the top, and their riders. */
function carriedAt(draft: Draft, cells: readonly Cell[], top: number): LevelObject[] {
  const set = new Set(cells.map((c) => blockNumber(c.x, c.y, 0)));
  const on = draft.objects.filter((o) => o.z === top && set.has(blockNumber(o.x, o.y, 0)));
  return [...on, ...ridersOf(on, draft.objects)];
}

/** The cells of a section that keep it from stacking up or down by `by`. */
export function verticalStretchBlocked(
  draft: Draft,
  cells: readonly Cell[],
  top: number,
  side: Side,
  by: number,
): Cell[] {
  const tops = stretchTops(top, side, by);
  if (tops.length === 0) return [];
  const grid = blockGrid(draft);
  const objects = new ObjectCells(draft.objects);
  const carried = new ObjectCells(side === 'up' ? carriedAt(draft, cells, top) : []);
  const last = tops[tops.length - 1];
  return cells.filter((c) => {
    for (const t of tops) {
      if (t < 0 || t > MAX_SLAB_TOP || codeAt(grid, c.x, c.y, t) !== null) return true;
      if (side === 'down' && objects.at(c.x, c.y).some((o) => occupiesTop(o, t))) return true;
    }
    const on = carried.at(c.x, c.y);
    if (on.length === 0) return false;
    if (last > MAX_OBJECT_Z || codeAt(grid, c.x, c.y, last + 1) !== null) return true;
    const riders = on.some((o) => o.z > top);
    return riders && (last + 1 > MAX_OBJECT_Z || codeAt(grid, c.x, c.y, last + 2) !== null);
  });
}

/** The gained cells that keep a section from stretching sideways. */
export function stretchBlockedCells(draft: Draft, gained: readonly Cell[], top: number): Cell[] {
  const out = cellsOutOfReach(draft.area, gained);
  const outSet = new Set(out.map((c) => blockNumber(c.x, c.y, 0)));
  const grid = blockGrid(draft);
  const objects = new ObjectCells(draft.objects);
  return gained.filter(
    (c) =>
      outSet.has(blockNumber(c.x, c.y, 0)) ||
      codeAt(grid, c.x, c.y, top) !== null ||
      objects.at(c.x, c.y).some((o) => occupiesTop(o, top)),
  );
}

export function canStretch(draft: Draft, cell: Cell, top: number, side: Side, by: number): boolean {
  const cells = sectionCells(draft, cell, top);
  if (cells.length === 0 || by === 0 || !Number.isInteger(by)) return false;
  if (by < 0) return maxShrink(cells, side) > 0;
  if (isVerticalSide(side)) return verticalStretchBlocked(draft, cells, top, side, by).length === 0;
  return stretchBlockedCells(draft, stretchCells(cells, side, by).gained, top).length === 0;
}

export function stretchSectionBy(
  draft: Draft,
  cell: Cell,
  top: number,
  side: Side,
  by: number,
): Draft {
  if (!canStretch(draft, cell, top, side, by)) return draft;
  const cells = sectionCells(draft, cell, top);
  const code = codeAt(blockGrid(draft), cell.x, cell.y, top)!;
  if (isVerticalSide(side)) {
    const grid = blockGrid(draft);
    for (const t of stretchTops(top, side, by))
      for (const c of cells) setCodeAt(grid, c.x, c.y, t, code);
    let objects = draft.objects;
    if (side === 'up') {
      const rising = new Set(carriedAt(draft, cells, top));
      if (rising.size > 0)
        objects = draft.objects
          .map((o) => (rising.has(o) ? { ...o, z: o.z + by } : o))
          .sort(compareObjects);
    }
    return applyAndSettle(draft, { ...draft, objects }, grid);
  }
  const { gained, lost } = stretchCells(cells, side, by);
  const { draft: grown, dx, dy } = growToCover(draft, gained);
  const grid = blockGrid(grown);
  for (const c of gained) setCodeAt(grid, c.x + dx, c.y + dy, top, code);
  for (const c of lost) setCodeAt(grid, c.x + dx, c.y + dy, top, ' ');
  return applyAndSettle(draft, grown, grid);
}
