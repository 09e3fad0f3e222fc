/**
 * The area: growing it to cover cells within the 99 × 99 limit, moving it
 * without moving the content in the editor's frame, cropping it to the
 * content, and turning on water when the content needs it.
 */
import {
  MAX_CELLS,
  isOpenWater,
  isRock,
  isWaterOnlyKind,
  needsWater,
  standingIndex,
  type LevelObject,
  type Slab,
} from '../../levels/rules';
import { sameArea, tidySlabs, type Cell, type Draft, type Rect } from './draft';

/**
 * The smallest rectangle holding the rectangle and the cells. By default the
 * rectangle is taken at (0, 0) with its own size: the area in its own cells.
 */
export function coverCells(rect: Rect, cells: readonly Cell[], atOrigin = true): Rect {
  let left = atOrigin ? 0 : rect.x;
  let top = atOrigin ? 0 : rect.y;
  let right = left + rect.columns;
  let bottom = top + rect.rows;
  for (const cell of cells) {
    if (cell.x < left) left = cell.x;
    if (cell.y < top) top = cell.y;
    if (cell.x + 1 > right) right = cell.x + 1;
    if (cell.y + 1 > bottom) bottom = cell.y + 1;
  }
  return { x: left, y: top, columns: right - left, rows: bottom - top };
}

export function fitsSizeLimit(area: Rect, cells: readonly Cell[]): boolean {
  const cover = coverCells(area, cells);
  return cover.columns <= MAX_CELLS && cover.rows <= MAX_CELLS;
}

/** None when the cells fit; otherwise every given cell outside the area. */
export function cellsOutOfReach(area: Rect, cells: readonly Cell[]): Cell[] {
  if (fitsSizeLimit(area, cells)) return [];
  return cells.filter((c) => c.x < 0 || c.y < 0 || c.x >= area.columns || c.y >= area.rows);
}

/** One axis of `clampToLimit`: the kept start and end, inclusive, or null. */
function clampAxis(start: number, length: number, size: number): [number, number] | null {
  const end = start + length - 1;
  let low = Math.min(0, start);
  let high = Math.max(size - 1, end);
  if (high - low + 1 > MAX_CELLS) {
    if (end > size - 1) {
      // A window starting at the rectangle's west end can miss the area's east
      // end when the rectangle also starts west of it; the area must stay whole
      // inside the window, or the grown area passes the limit.
      low = Math.max(low, size - MAX_CELLS);
      high = Math.min(high, low + MAX_CELLS - 1);
    }
    if (high - low + 1 > MAX_CELLS) low = high - (MAX_CELLS - 1);
  }
  const keptStart = Math.max(start, low);
  const keptEnd = Math.min(end, high);
  return keptStart <= keptEnd ? [keptStart, keptEnd] : null;
}

/** The part of the rectangle that the area may grow to cover, or null. */
export function clampToLimit(area: Rect, rect: Rect): Rect | null {
  if (rect.columns <= 0 || rect.rows <= 0) return null;
  const xs = clampAxis(rect.x, rect.columns, area.columns);
  const ys = clampAxis(rect.y, rect.rows, area.rows);
  if (xs === null || ys === null) return null;
  return { x: xs[0], y: ys[0], columns: xs[1] - xs[0] + 1, rows: ys[1] - ys[0] + 1 };
}

export interface Grown {
  readonly draft: Draft;
  /** What to add to every earlier area-relative coordinate. */
  readonly dx: number;
  readonly dy: number;
}

export function growToCover(draft: Draft, cells: readonly Cell[]): Grown {
  const t = coverCells(draft.area, cells);
  const area = { x: draft.area.x + t.x, y: draft.area.y + t.y, columns: t.columns, rows: t.rows };
  return { draft: reframeDraft(draft, area), dx: -t.x, dy: -t.y };
}

/** The draft over another area of the frame; cells keep their place in the frame. */
export function reframeDraft(draft: Draft, area: Rect): Draft {
  const old = draft.area;
  if (sameArea(old, area)) return draft;
  const n = area.x - old.x;
  const r = area.y - old.y;
  const blank = ' '.repeat(area.columns);
  const lead = Math.min(area.columns, Math.max(0, -n));
  const from = Math.max(0, n);
  const to = Math.min(old.columns, n + area.columns);
  const slabs = draft.slabs.map((slab): Slab => {
    let same = slab.rows.length === area.rows;
    const rows: string[] = [];
    for (let y = 0; y < area.rows; y++) {
      const source = slab.rows[y + r];
      const row =
        source === undefined || to <= from
          ? blank
          : (blank.slice(0, lead) + source.slice(from, to)).padEnd(area.columns, ' ');
      if (row !== slab.rows[y]) same = false;
      rows.push(row);
    }
    return same ? slab : { top: slab.top, rows };
  });
  const objects = draft.objects
    .map((o) => (n === 0 && r === 0 ? o : { ...o, x: o.x - n, y: o.y - r }))
    .filter((o) => o.x >= 0 && o.y >= 0 && o.x < area.columns && o.y < area.rows);
  return {
    ...draft,
    area: { ...area },
    slabs: tidySlabs(slabs.every((s, i) => s === draft.slabs[i]) ? draft.slabs : slabs),
    objects:
      objects.length === draft.objects.length && n === 0 && r === 0 ? draft.objects : objects,
  };
}

/** Whether the object can only be where it is because the level has water. */
function needsWaterHere(o: LevelObject, open: (o: LevelObject) => boolean): boolean {
  return isWaterOnlyKind(o.kind) || ((isRock(o.kind) || o.kind === 'skip-stone') && open(o));
}

/** The draft over the rectangle of its blocks and of the objects that need water. */
export function cropToContent(draft: Draft): Draft {
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const slab of draft.slabs) {
    slab.rows.forEach((row, y) => {
      const first = row.search(/[^ ]/);
      if (first < 0) return;
      const last = row.trimEnd().length - 1;
      if (first < left) left = first;
      if (last > right) right = last;
      if (y < top) top = y;
      if (y > bottom) bottom = y;
    });
  }
  const index = standingIndex(draft.slabs, []);
  const open = (o: LevelObject) => isOpenWater(draft.slabs, o.x, o.y, o.z, index);
  for (const o of draft.objects) {
    // Most objects lie inside the blocks' rectangle already; only the others are asked.
    if (o.x >= left && o.x <= right && o.y >= top && o.y <= bottom) continue;
    if (!needsWaterHere(o, open)) continue;
    left = Math.min(left, o.x);
    right = Math.max(right, o.x);
    top = Math.min(top, o.y);
    bottom = Math.max(bottom, o.y);
  }
  const rect =
    left === Infinity
      ? { x: 0, y: 0, columns: 1, rows: 1 }
      : { x: left, y: top, columns: right - left + 1, rows: bottom - top + 1 };
  return reframeDraft(draft, {
    x: draft.area.x + rect.x,
    y: draft.area.y + rect.y,
    columns: rect.columns,
    rows: rect.rows,
  });
}

export function waterIfNeeded(draft: Draft): Draft {
  if (draft.empty === 'water' || !needsWater(draft.slabs, draft.objects)) return draft;
  return { ...draft, empty: 'water' };
}

export function settleDraft(draft: Draft): Draft {
  return waterIfNeeded(cropToContent(draft));
}
