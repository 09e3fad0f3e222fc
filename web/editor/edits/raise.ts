/** Raising and lowering everything at and above a top in a rectangle by one top. */
import {
  MAX_OBJECT_Z,
  MAX_SLAB_TOP,
  compareObjects,
  isWaterOnlyKind,
  layerOf,
  type LevelObject,
} from '../../levels/rules';
import {
  blockGrid,
  clipToArea,
  codeAt,
  columnTops,
  occupiesTop,
  setCodeAt,
  standsOn,
  type BlockGrid,
  type Draft,
  type Rect,
} from '../document/public-api';
import { ObjectCells, applyAndSettle } from './common';

export interface RaisePlan {
  /** The grid after the move. */
  readonly grid: BlockGrid;
  /** The objects after the move, in level order. */
  readonly objects: readonly LevelObject[];
}

/** What raising or lowering does, or null when it is refused. */
export function raisePlan(draft: Draft, rect: Rect, top: number, by: number): RaisePlan | null {
  const clip = clipToArea(draft, rect);
  if (clip === null || top < 0 || top > MAX_SLAB_TOP || (by !== 1 && by !== -1)) return null;
  const before = blockGrid(draft);
  const moving: { x: number; y: number; top: number; code: string }[] = [];
  for (let y = clip.y; y < clip.y + clip.rows; y++) {
    for (let x = clip.x; x < clip.x + clip.columns; x++) {
      const tops = columnTops(before, x, y).filter((t) => t >= top);
      if (tops.length === 0) continue;
      if (by < 0 && tops[0] === top && (top === 0 || codeAt(before, x, y, top - 1) !== null))
        return null;
      for (const t of tops) moving.push({ x, y, top: t, code: codeAt(before, x, y, t)! });
    }
  }
  const movingObjects = new Set(
    draft.objects.filter(
      (o) =>
        o.x >= clip.x &&
        o.y >= clip.y &&
        o.x < clip.x + clip.columns &&
        o.y < clip.y + clip.rows &&
        o.z >= top,
    ),
  );
  if (moving.length === 0 && movingObjects.size === 0) return null;
  if (moving.some((b) => b.top + by > MAX_SLAB_TOP)) return null;
  for (const o of movingObjects) {
    if (o.z + by < 0 || o.z + by > MAX_OBJECT_Z || isWaterOnlyKind(o.kind)) return null;
  }
  const staying = draft.objects.filter((o) => !movingObjects.has(o));
  const stayingCells = new ObjectCells(staying);
  if (by < 0) {
    for (const b of moving)
      if (stayingCells.at(b.x, b.y).some((o) => occupiesTop(o, b.top - 1))) return null;
  }
  const grid = blockGrid(draft);
  for (const b of moving) setCodeAt(grid, b.x, b.y, b.top, ' ');
  for (const b of moving) setCodeAt(grid, b.x, b.y, b.top + by, b.code);
  const shifted = [...movingObjects].map((o) => ({ ...o, z: o.z + by }));
  const after = new ObjectCells([...staying, ...shifted]);
  const water = draft.empty === 'water';
  for (const o of shifted) {
    const here = after.at(o.x, o.y);
    const stands = standsOn(
      o.kind,
      (h) => codeAt(grid, o.x, o.y, h) !== null,
      o.z,
      water,
      (test, h) => here.some((p) => p !== o && p.z === h && test(p.kind)),
      false,
    );
    if (!stands) return null;
    if (stayingCells.at(o.x, o.y).some((p) => p.z === o.z && sameLayer(p, o))) return null;
  }
  return { grid, objects: [...staying, ...shifted].sort(compareObjects) };
}

function sameLayer(a: LevelObject, b: LevelObject): boolean {
  return layerOf(a.kind) === layerOf(b.kind);
}

export function canRaiseRect(draft: Draft, rect: Rect, top: number, by: number): boolean {
  return raisePlan(draft, rect, top, by) !== null;
}

export function raiseRect(draft: Draft, rect: Rect, top: number, by: number): Draft {
  const plan = raisePlan(draft, rect, top, by);
  if (plan === null) return draft;
  return applyAndSettle(draft, { ...draft, objects: plan.objects }, plan.grid);
}
