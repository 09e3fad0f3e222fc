/** Placing one element, and laying a path of currents. */
import {
  MAX_CELLS,
  compareObjects,
  displayColor,
  facingMatters,
  isRock,
  isWaterOnlyKind,
  layerOf,
  storedColor,
  type Facing,
  type LevelObject,
  type ObjectColor,
  type ObjectKind,
} from '../../levels/rules';
import {
  canStandAt,
  cropToContent,
  fitsSizeLimit,
  growToCover,
  insideArea,
  objectInSpot,
  ridersOf,
  settleDraft,
  spotOf,
  waterIfNeeded,
  type Cell,
  type Draft,
  type Rect,
  type Spot,
} from '../document/public-api';
import { unchangedIf } from './common';

/** A cell of a current path and the way the current there flows. */
export interface PathCell {
  readonly x: number;
  readonly y: number;
  readonly facing: Facing;
}

/** Whether placing the kind outside the area may grow the area to hold it. */
export function mayGrowArea(draft: Draft, kind: ObjectKind): boolean {
  return isWaterOnlyKind(kind) || (isRock(kind) && draft.empty === 'water');
}

/**
 * The draft and spot to place at: grown to cover a spot outside the area
 * when the kind may grow it there, or null when it may not.
 */
export function growForSpot(
  draft: Draft,
  kind: ObjectKind,
  spot: Spot,
): { draft: Draft; spot: Spot } | null {
  if (insideArea(draft, spot) || !mayGrowArea(draft, kind)) return { draft, spot };
  if (spot.z !== 0 || !fitsSizeLimit(draft.area, [spot])) return null;
  const { draft: grown, dx, dy } = growToCover(draft, [spot]);
  return { draft: grown, spot: { ...spot, x: spot.x + dx, y: spot.y + dy } };
}

/** The object placing would add, or null when it can't stand there or changes nothing. */
export function placementFor(
  draft: Draft,
  kind: ObjectKind,
  spot: Spot,
  color?: ObjectColor | null,
): LevelObject | null {
  if (!canStandAt(draft, kind, spot)) return null;
  const held = objectInSpot(draft, { ...spot, layer: layerOf(kind) });
  const stored = storedColor(kind, color);
  if (
    held !== null &&
    held.kind === kind &&
    displayColor(held) === displayColor({ kind, color: stored })
  )
    return null;
  const facing =
    held !== null && facingMatters(held.kind) && facingMatters(kind) ? held.facing : 'south';
  return { kind, x: spot.x, y: spot.y, z: spot.z, facing, ...(stored ? { color: stored } : {}) };
}

export function placeElement(
  draft: Draft,
  kind: ObjectKind,
  spot: Spot,
  color?: ObjectColor | null,
): Draft {
  if (isWaterOnlyKind(kind) && draft.empty !== 'water') return draft;
  const grown = growForSpot(draft, kind, spot);
  if (grown === null) return draft;
  const target = grown.draft;
  const object = placementFor(target, kind, grown.spot, color);
  if (object === null) return draft;
  const held = objectInSpot(target, spotOf(object));
  const gone = new Set<LevelObject>(held ? [held] : []);
  if (held && !isRock(kind)) for (const rider of ridersOf([held], target.objects)) gone.add(rider);
  const objects = [...target.objects.filter((o) => !gone.has(o)), object].sort(compareObjects);
  return unchangedIf(draft, waterIfNeeded(cropToContent({ ...target, objects })));
}

/** The cells, in order, that the 99 × 99 limit lets the area grow to hold. */
export function cellsWithinLimit<C extends Cell>(area: Rect, cells: readonly C[]): C[] {
  let left = 0;
  let top = 0;
  let right = area.columns - 1;
  let bottom = area.rows - 1;
  const kept: C[] = [];
  for (const cell of cells) {
    const l = Math.min(left, cell.x);
    const t = Math.min(top, cell.y);
    const r = Math.max(right, cell.x);
    const b = Math.max(bottom, cell.y);
    if (r - l + 1 > MAX_CELLS || b - t + 1 > MAX_CELLS) continue;
    [left, top, right, bottom] = [l, t, r, b];
    kept.push(cell);
  }
  return kept;
}

export function layCurrentPath(draft: Draft, path: readonly PathCell[]): Draft {
  if (draft.empty !== 'water') return draft;
  const kept = cellsWithinLimit(draft.area, path);
  if (kept.length === 0) return draft;
  const { draft: grown, dx, dy } = growToCover(draft, kept);
  const currents = new Map<string, LevelObject>();
  for (const cell of kept) {
    const x = cell.x + dx;
    const y = cell.y + dy;
    if (!canStandAt(grown, 'current', { x, y, z: 0, layer: 'current' })) continue;
    currents.set(`${x},${y}`, { kind: 'current', x, y, z: 0, facing: cell.facing });
  }
  if (currents.size === 0) return draft;
  const objects = [
    ...grown.objects.filter((o) => !(o.kind === 'current' && currents.has(`${o.x},${o.y}`))),
    ...currents.values(),
  ].sort(compareObjects);
  return unchangedIf(draft, settleDraft({ ...grown, objects }));
}
