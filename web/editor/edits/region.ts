/** Moving a region of blocks and objects, and copying and pasting one. */
import {
  MAX_OBJECT_Z,
  MAX_SLAB_TOP,
  compareObjects,
  isWaterOnlyKind,
  layerOf,
  type LevelObject,
  type Slab,
} from '../../levels/rules';
import {
  blockGrid,
  cellsOutOfReach,
  clampToLimit,
  clipToArea,
  codeAt,
  growToCover,
  inRect,
  occupiesTop,
  rectCells,
  setCodeAt,
  type Cell,
  type Draft,
  type Rect,
} from '../document/public-api';
import { ObjectCells, applyAndSettle, mergeObjects, moved, type Vector } from './common';
import { corners, editable } from './fill';

/** A copied region: tops and heights relative to the copied top, cells to its corner. */
export interface Clip {
  readonly columns: number;
  readonly rows: number;
  readonly slabs: readonly Slab[];
  readonly objects: readonly LevelObject[];
}

/** Where a pasted clip goes: its corner cell and the top its base lands on. */
export interface PastePoint {
  readonly x: number;
  readonly y: number;
  readonly z: number;
}

/** The target cells that keep a region from moving by the vector. */
export function regionMoveBlocked(draft: Draft, rect: Rect, top: number, by: Vector): Cell[] {
  const clip = clipToArea(draft, rect);
  if (clip === null) return [];
  const sources = rectCells(clip);
  const targets = sources.map((c) => ({ x: c.x + by.x, y: c.y + by.y }));
  const blocked = cellsOutOfReach(draft.area, targets);
  const grid = blockGrid(draft);
  const reach = { x: clip.x + by.x, y: clip.y + by.y, columns: clip.columns, rows: clip.rows };
  const objects = new ObjectCells(draft.objects.filter((o) => inRect(reach, o)));
  sources.forEach((source, i) => {
    const target = targets[i];
    if (codeAt(grid, source.x, source.y, top) === null) return;
    if (objects.at(target.x, target.y).some((o) => occupiesTop(o, top))) blocked.push(target);
  });
  return blocked;
}

export function moveRect(draft: Draft, rect: Rect, top: number, by: Vector): Draft {
  const clip = clipToArea(draft, rect);
  if (clip === null || (by.x === 0 && by.y === 0)) return draft;
  if (regionMoveBlocked(draft, rect, top, by).length > 0) return draft;
  const target = { ...clip, x: clip.x + by.x, y: clip.y + by.y };
  const { draft: grown, dx, dy } = growToCover(draft, corners(target));
  const grid = blockGrid(grown);
  const source = { ...clip, x: clip.x + dx, y: clip.y + dy };
  const moving: { x: number; y: number; top: number; code: string }[] = [];
  for (const [t, layer] of grid.layers) {
    if (t < top) continue;
    for (let y = source.y; y < source.y + source.rows; y++) {
      const row = layer[y];
      for (let x = source.x; x < source.x + source.columns; x++)
        if (row[x] !== ' ') moving.push({ x, y, top: t, code: row[x] });
    }
  }
  const movingObjects = new Set(grown.objects.filter((o) => inRect(source, o) && o.z >= top));
  if (moving.length === 0 && movingObjects.size === 0) return draft;
  const shiftedTarget = { ...target, x: target.x + dx, y: target.y + dy };
  for (const b of moving) setCodeAt(grid, b.x, b.y, b.top, ' ');
  for (const t of [...grid.layers.keys()]) {
    if (t < top) continue;
    for (const c of rectCells(shiftedTarget)) setCodeAt(grid, c.x, c.y, t, ' ');
  }
  for (const b of moving) setCodeAt(grid, b.x + by.x, b.y + by.y, b.top, b.code);
  const objects = mergeObjects(
    grown.objects.filter((o) => !movingObjects.has(o) && !(inRect(shiftedTarget, o) && o.z >= top)),
    [...movingObjects].map((o) => moved(o, by.x, by.y)),
  );
  return applyAndSettle(draft, { ...grown, objects }, grid);
}

export function canMoveRect(draft: Draft, rect: Rect, top: number, by: Vector): boolean {
  const base = editable(draft);
  return moveRect(base, rect, top, by) !== base;
}

/** The region at and above a top, or null when the rectangle misses the area. */
export function copyRect(draft: Draft, rect: Rect, top: number): Clip | null {
  const clip = clipToArea(draft, rect);
  if (clip === null) return null;
  const slabs: Slab[] = [];
  for (const slab of draft.slabs) {
    if (slab.top < top) continue;
    const rows = slab.rows
      .slice(clip.y, clip.y + clip.rows)
      .map((row) => row.slice(clip.x, clip.x + clip.columns));
    if (rows.some((row) => /[^ ]/.test(row))) slabs.push({ top: slab.top - top, rows });
  }
  const objects = draft.objects
    .filter((o) => inRect(clip, o) && o.z >= top)
    .map((o) => ({ ...o, x: o.x - clip.x, y: o.y - clip.y, z: o.z - top }));
  return { columns: clip.columns, rows: clip.rows, slabs, objects };
}

export function pasteClip(draft: Draft, clip: Clip, at: PastePoint): Draft {
  const kept = clampToLimit(draft.area, {
    x: at.x,
    y: at.y,
    columns: clip.columns,
    rows: clip.rows,
  });
  if (kept === null) return draft;
  const { draft: grown, dx, dy } = growToCover(draft, corners(kept));
  const target = { ...kept, x: kept.x + dx, y: kept.y + dy };
  const cx = at.x + dx;
  const cy = at.y + dy;
  const grid = blockGrid(grown);
  for (const slab of clip.slabs) {
    const t = slab.top + at.z;
    if (t < 0 || t > MAX_SLAB_TOP) continue;
    slab.rows.forEach((row, y) => {
      for (let x = 0; x < row.length; x++) {
        if (row[x] === ' ' || !inRect(target, { x: cx + x, y: cy + y })) continue;
        setCodeAt(grid, cx + x, cy + y, t, row[x]);
      }
    });
  }
  const voidLevel = grown.empty !== 'water';
  const pasted = clip.objects
    .map((o) => ({ ...o, x: cx + o.x, y: cy + o.y, z: at.z + o.z }))
    .filter(
      (o) =>
        inRect(target, o) &&
        o.z >= 0 &&
        o.z <= MAX_OBJECT_Z &&
        !(voidLevel && isWaterOnlyKind(o.kind)),
    );
  const taken = new Set(pasted.map((o) => spotText(o)));
  const objects = [...grown.objects.filter((o) => !taken.has(spotText(o))), ...pasted].sort(
    compareObjects,
  );
  return applyAndSettle(draft, { ...grown, objects }, grid);
}

function spotText(o: LevelObject): string {
  return `${o.x},${o.y},${o.z},${layerOf(o.kind)}`;
}

export function canPasteClip(draft: Draft, clip: Clip, at: PastePoint): boolean {
  const base = editable(draft);
  return pasteClip(base, clip, at) !== base;
}
