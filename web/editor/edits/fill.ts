/** Filling a rectangle with a tile at a top, and clearing one layer of it. */
import { MAX_SLAB_TOP, lookCodes } from '../../levels/rules';
import {
  blockGrid,
  clampToLimit,
  clipToArea,
  growToCover,
  lookForTile,
  newDraft,
  setCodeAt,
  type Draft,
  type Rect,
  type TileId,
} from '../document/public-api';
import { applyAndSettle } from './common';

export function fillRect(
  draft: Draft,
  rect: Rect,
  tile: TileId,
  top: number,
  color?: string | null,
): Draft {
  if (!Number.isInteger(top) || top < 0 || top > MAX_SLAB_TOP) return draft;
  const look = lookForTile(tile, color);
  if (look === null) {
    const clip = clipToArea(draft, rect);
    if (clip === null) return draft;
    const grid = blockGrid(draft);
    for (const t of [...grid.layers.keys()]) {
      if (t < top) continue;
      for (let y = clip.y; y < clip.y + clip.rows; y++)
        for (let x = clip.x; x < clip.x + clip.columns; x++) setCodeAt(grid, x, y, t, ' ');
    }
    return applyAndSettle(draft, draft, grid);
  }
  const kept = clampToLimit(draft.area, rect);
  if (kept === null) return draft;
  const { draft: grown, dx, dy } = growToCover(draft, corners(kept));
  const grid = blockGrid(grown);
  const code = lookCodes[look];
  for (let y = kept.y; y < kept.y + kept.rows; y++)
    for (let x = kept.x; x < kept.x + kept.columns; x++) setCodeAt(grid, x + dx, y + dy, top, code);
  return applyAndSettle(draft, grown, grid);
}

/** The north-west and south-east cells of a rectangle. */
export function corners(rect: Rect) {
  return [
    { x: rect.x, y: rect.y },
    { x: rect.x + rect.columns - 1, y: rect.y + rect.rows - 1 },
  ];
}

export function clearSlabRect(draft: Draft, rect: Rect, z: number): Draft {
  const clip = clipToArea(draft, rect);
  if (clip === null || !draft.slabs.some((s) => s.top === z)) return draft;
  const grid = blockGrid(draft);
  for (let y = clip.y; y < clip.y + clip.rows; y++)
    for (let x = clip.x; x < clip.x + clip.columns; x++) setCodeAt(grid, x, y, z, ' ');
  return applyAndSettle(draft, draft, grid);
}

/** The draft the companion tests run an edit on: the blocks, objects, area and water of this one. */
export function editable(draft: Draft): Draft {
  return {
    ...newDraft(''),
    area: draft.area,
    empty: draft.empty,
    slabs: draft.slabs,
    objects: draft.objects,
  };
}

export function canFillRect(
  draft: Draft,
  rect: Rect,
  tile: TileId,
  top: number,
  color?: string | null,
): boolean {
  const base = editable(draft);
  return fillRect(base, rect, tile, top, color) !== base;
}
