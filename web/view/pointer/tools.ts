/**
 * The three painting tools as plain functions: filling a rectangle with a
 * tile, laying a path of currents and placing an object kind, each from
 * the press to the edit it asks for and the text that reports it.
 */
import {
  BlockIndex,
  clampToLimit,
  clipToArea,
  isTile,
  newDraft,
  occupiesTop,
  type Cell,
  type Draft,
  type Rect,
  type Spot,
  type TileId,
} from '../../editor/document/public-api';
import { canFillRect, cellsWithinLimit, layCurrentPath } from '../../editor/edits/public-api';
import type { PathCell } from '../../editor/edits/public-api';
import { growForSpot, placementFor } from '../../editor/edits/place';
import { tileHoverInfo } from '../../editor/palette/hover-info';
import {
  MAX_CELLS,
  MAX_SLAB_TOP,
  isObjectKind,
  layerOf,
  type EmptyLook,
  type Facing,
  type LevelObject,
  type ObjectColor,
  type ObjectKind,
  type Slab,
} from '../../levels/rules';
import type { ViewArea } from '../level-bounds';
import type { FillAtEvent, PlaceEvent } from '../level-view-events';
import type { Vec3 } from '../sun';
import { worldCell, type BlockFace, type GroundCell, type Hit } from './pick';
import {
  objectsAt,
  openWaterAt,
  placeSpot,
  refused,
  standingLevel,
  standsAt,
  type StandingLevel,
} from './standing';

/** The level as the tools read it: the view's inputs as a draft, and its standing view. */
export interface ToolLevel {
  readonly draft: Draft;
  readonly standing: StandingLevel;
}

/** The tools' level from the view's inputs; pass the scene's block index to share it. */
export function toolLevel(
  inputs: {
    readonly slabs: readonly Slab[];
    readonly area: ViewArea;
    readonly empty: EmptyLook;
    readonly objects: readonly LevelObject[];
  },
  index: BlockIndex = new BlockIndex(inputs.slabs),
): ToolLevel {
  const draft: Draft = {
    ...newDraft(''),
    area: { ...inputs.area },
    empty: inputs.empty,
    slabs: inputs.slabs,
    objects: inputs.objects,
  };
  return { draft, standing: standingLevel(draft, index) };
}

/** The colour a picked tile takes. */
export function tileColor(tile: TileId, colors: { techColor: string; beachColor: string }) {
  return tile === 'tech' ? colors.techColor : tile === 'beach' ? colors.beachColor : null;
}

// ---- Painting with a tile ----

/** A cell and the top a painted block gets there. */
export interface FillCell {
  readonly cell: Cell;
  readonly top: number;
}

const SIDE_STEPS: Readonly<Record<string, Cell>> = {
  north: { x: 0, y: -1 },
  south: { x: 0, y: 1 },
  east: { x: 1, y: 0 },
  west: { x: -1, y: 0 },
};

/**
 * The cell and top a press on the hit fills: on the ground the cell at top
 * 0 (none for "empty"); for "empty" the pressed block itself; else the cell
 * in front of the pressed face. None off 0 to 36 or past the 99 × 99 limit.
 */
export function fillTarget(
  level: ToolLevel,
  block: BlockFace | GroundCell | null,
  tile: TileId,
): FillCell | null {
  if (block === null) return null;
  let cell: Cell;
  let top: number;
  if (block.kind === 'ground') {
    if (tile === 'empty') return null;
    cell = block.cell;
    top = 0;
  } else if (tile === 'empty') {
    cell = block.cell;
    top = block.top;
  } else if (block.face === 'top' || block.face === 'bottom') {
    cell = block.cell;
    top = block.top + (block.face === 'top' ? 1 : -1);
  } else {
    const step = SIDE_STEPS[block.face];
    cell = { x: block.cell.x + step.x, y: block.cell.y + step.y };
    top = block.top;
  }
  if (top < 0 || top > MAX_SLAB_TOP) return null;
  if (clampToLimit(level.draft.area, { ...cell, columns: 1, rows: 1 }) === null) return null;
  return { cell: { x: cell.x + 0, y: cell.y + 0 }, top: top + 0 };
}

/** A painting stroke from the press. */
export interface PaintStroke {
  readonly from: Cell;
  readonly top: number;
  readonly tile: TileId;
  /** The height of the pressed point. */
  readonly height: number;
  /** The point under the pointer on the plane at that height at the press. */
  readonly start: Vec3;
  /** The rectangle painted so far. */
  readonly cells: Rect;
}

export function startStroke(target: FillCell, tile: TileId, pressed: Vec3): PaintStroke {
  return {
    from: target.cell,
    top: target.top,
    tile,
    height: pressed[2],
    start: pressed,
    cells: { x: target.cell.x, y: target.cell.y, columns: 1, rows: 1 },
  };
}

/** The rectangle with two cells as its corners. */
export function rectBetween(a: Cell, b: Cell): Rect {
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return { x: x + 0, y: y + 0, columns: Math.abs(a.x - b.x) + 1, rows: Math.abs(a.y - b.y) + 1 };
}

/**
 * The stroke after a move: the point on the pressed point's plane, moved by
 * the start cell's centre minus the press point, gives the far corner; the
 * rectangle is clamped to what the area may grow to. A point that is none
 * (the plane above the horizon) keeps the stroke as it was.
 */
export function moveStroke(level: ToolLevel, stroke: PaintStroke, point: Vec3 | null): PaintStroke {
  if (point === null) return stroke;
  const { area } = level.draft;
  const cx = area.x + stroke.from.x - stroke.start[0];
  const cy = -(area.y + stroke.from.y) - stroke.start[1];
  const to = worldCell(area, point[0] + cx, point[1] + cy);
  if (!Number.isFinite(to.x) || !Number.isFinite(to.y)) return stroke;
  const kept = clampToLimit(area, rectBetween(stroke.from, to));
  if (kept === null || sameRect(kept, stroke.cells)) return stroke;
  return { ...stroke, cells: kept };
}

function sameRect(a: Rect, b: Rect): boolean {
  return a.x === b.x && a.y === b.y && a.columns === b.columns && a.rows === b.rows;
}

/** The cells of a rectangle, row by row. */
export function rectCells(rect: Rect): Cell[] {
  const cells: Cell[] = [];
  for (let y = rect.y; y < rect.y + rect.rows; y++)
    for (let x = rect.x; x < rect.x + rect.columns; x++) cells.push({ x, y });
  return cells;
}

/** The cells where a painted block would meet a block or an object's place; none for "empty". */
export function fillCollisions(level: ToolLevel, rect: Rect, top: number, tile: TileId): Cell[] {
  if (tile === 'empty') return [];
  const s = level.standing;
  const clip = clipToArea(level.draft, rect);
  if (clip === null) return [];
  return rectCells(clip).filter(
    (c) => s.index.has(c.x, c.y, top) || objectsAt(s, c).some((o) => occupiesTop(o, top)),
  );
}

/** An edit the pointer asks for, with the text that reports it once the editor has made it. */
export interface Asked<E> {
  readonly edit: E;
  readonly text: string;
}

/** The cell count and tile name of a fill, as said. */
export function fillText(rect: Rect, tile: TileId, top: number, color: string | null): string {
  const name = tileHoverInfo(tile, color).label;
  return `${rect.columns * rect.rows} cells filled with ${name}, blocks with top ${top}`;
}

/**
 * Filling a rectangle at a top (`fillCells`): "empty" is cut to the area
 * first; nothing when the level wouldn't change.
 */
export function fillCells(
  level: ToolLevel,
  rect: Rect,
  tile: TileId,
  top: number,
  color: string | null,
): Asked<FillAtEvent> | null {
  const cut = tile === 'empty' ? clipToArea(level.draft, rect) : rect;
  if (cut === null || !canFillRect(level.draft, cut, tile, top, color)) return null;
  return { edit: { rect: cut, tile, top }, text: fillText(cut, tile, top, color) };
}

/** The release of a stroke: nothing over fill collisions. */
export function releaseStroke(
  level: ToolLevel,
  stroke: PaintStroke,
  color: string | null,
): Asked<FillAtEvent> | null {
  if (fillCollisions(level, stroke.cells, stroke.top, stroke.tile).length > 0) return null;
  return fillCells(level, stroke.cells, stroke.tile, stroke.top, color);
}

/** What painting would show: one block per cell at the top, or for "empty" the columns it clears. */
export interface TilePreview {
  readonly rect: Rect;
  readonly top: number;
  readonly tile: TileId;
  /** For "empty": the cleared cells and the height of each column from the top up. */
  readonly cleared: readonly { readonly cell: Cell; readonly height: number }[];
}

export function tilePreview(level: ToolLevel, rect: Rect, top: number, tile: TileId): TilePreview {
  const cleared: { cell: Cell; height: number }[] = [];
  if (tile === 'empty') {
    const clip = clipToArea(level.draft, rect);
    if (clip !== null)
      for (const cell of rectCells(clip)) {
        const highest = level.standing.index.highestTop(cell.x, cell.y);
        if (highest !== null && highest >= top) cleared.push({ cell, height: highest });
      }
  }
  return { rect, top, tile, cleared };
}

// ---- Laying currents ----

/** The facing of a one-cell step. */
export function stepFacing(dx: number, dy: number): Facing {
  if (dx !== 0) return dx > 0 ? 'east' : 'west';
  return dy > 0 ? 'south' : 'north';
}

/** A cell for the path kept within 99 cells of the area either way. */
export function pathBound(area: ViewArea, cell: Cell): Cell {
  const clamp = (v: number, low: number, high: number) => Math.min(high, Math.max(low, v));
  return {
    x: clamp(cell.x, -MAX_CELLS, area.columns + MAX_CELLS) + 0,
    y: clamp(cell.y, -MAX_CELLS, area.rows + MAX_CELLS) + 0,
  };
}

/**
 * The path extended toward a cell, one step at a time along the axis with
 * more left to go (x on a tie). The last cell turns to face the step and the
 * new cell joins with that facing. A step straight back onto the cell before
 * the last takes the last one back: going over a path again undoes it, as
 * laying five cells east and one back leaves four, the last facing west. A
 * step onto any other cell of the path moves that cell to the end.
 */
export function extendPath(path: readonly PathCell[], target: Cell): PathCell[] {
  const out = [...path];
  if (out.length === 0) return out;
  for (let guard = 0; guard < 4 * MAX_CELLS * 3; guard++) {
    const last = out[out.length - 1];
    const dx = target.x - last.x;
    const dy = target.y - last.y;
    if (dx === 0 && dy === 0) break;
    const alongX = Math.abs(dx) >= Math.abs(dy);
    const sx = alongX ? Math.sign(dx) : 0;
    const sy = alongX ? 0 : Math.sign(dy);
    const facing = stepFacing(sx, sy);
    const next = { x: last.x + sx, y: last.y + sy };
    const before = out[out.length - 2];
    if (before !== undefined && before.x === next.x && before.y === next.y) {
      out.pop();
      out[out.length - 1] = { ...next, facing };
      continue;
    }
    out[out.length - 1] = { ...last, facing };
    const seen = out.findIndex((c) => c.x === next.x && c.y === next.y);
    if (seen >= 0) out.splice(seen, 1);
    out.push({ ...next, facing });
  }
  return out;
}

/** The path's cells that would hold a current: open water within the 99 × 99 limit. */
export function laidPath(level: ToolLevel, path: readonly PathCell[]): PathCell[] {
  return cellsWithinLimit(
    level.draft.area,
    path.filter((c) => openWaterAt(level.standing, c)),
  );
}

/** The path's cells that lay a new current or turn one. */
export function newCurrents(level: ToolLevel, path: readonly PathCell[]): number {
  return laidPath(level, path).filter(
    (c) =>
      !objectsAt(level.standing, c).some(
        (o) => o.kind === 'current' && o.z === 0 && o.facing === c.facing,
      ),
  ).length;
}

/** The release of a path (`layPath`): nothing when the level wouldn't change. */
export function layPath(
  level: ToolLevel,
  path: readonly PathCell[],
): Asked<readonly PathCell[]> | null {
  if (path.length === 0 || layCurrentPath(level.draft, path) === level.draft) return null;
  return { edit: path, text: `Currents laid: ${newCurrents(level, path)}` };
}

/** The path shown while hovering: the cell under the pointer, when it is open water. */
export function hoverPath(level: ToolLevel, cell: Cell | null, facing: Facing): PathCell[] {
  if (cell === null || !openWaterAt(level.standing, cell)) return [];
  return laidPath(level, [{ x: cell.x, y: cell.y, facing }]);
}

// ---- Placing an object kind ----

/** A spot with the kind's layer. */
function spotFor(kind: ObjectKind, spot: Omit<Spot, 'layer'>): Spot {
  return { x: spot.x + 0, y: spot.y + 0, z: spot.z + 0, layer: layerOf(kind) };
}

/** What placing at a hit gives: the spot, whether it is refused, and the object placed. */
export interface Placing {
  readonly spot: Spot;
  readonly refused: boolean;
  /** The object the edit would add, in the level's cells, or null when it adds nothing. */
  readonly object: LevelObject | null;
}

export function placingAt(
  level: ToolLevel,
  hit: Hit,
  kind: ObjectKind,
  shift: boolean,
  color: ObjectColor | null,
): Placing | null {
  const found = placeSpot(
    level.standing,
    { object: hit.object?.object ?? null, block: hit.block },
    kind,
  );
  if (found === null) return null;
  const spot = spotFor(kind, found);
  const grown = growForSpot(level.draft, kind, spot);
  const placed = grown === null ? null : placementFor(grown.draft, kind, grown.spot, color);
  return {
    spot,
    refused: refused(level.standing, kind, spot, shift),
    object: placed === null ? null : { ...placed, x: spot.x, y: spot.y },
  };
}

/** The release of a placing press: the place edit and the object to select, or nothing. */
export function releasePlace(
  level: ToolLevel,
  hit: Hit,
  kind: ObjectKind,
  shift: boolean,
  color: ObjectColor | null,
): { readonly edit: PlaceEvent; readonly object: LevelObject } | null {
  const p = placingAt(level, hit, kind, shift, color);
  if (p === null || p.refused || p.object === null) return null;
  return { edit: { kind, at: p.spot, color }, object: p.object };
}

// ---- A pick made while cells are selected ----

/** A cells selection: a rectangle of the area and the height it lies at. */
export interface CellsSelection {
  readonly rect: Rect;
  readonly z: number;
}

export type AppliedPick =
  | { readonly kind: 'fill'; readonly asked: Asked<FillAtEvent> }
  | { readonly kind: 'place'; readonly edit: PlaceEvent; readonly object: LevelObject };

/**
 * A new pick applied to a cells selection at once: a tile fills the
 * rectangle at its height, an object kind goes to its first cell at that
 * height when it stands there and isn't refused (Shift doesn't count).
 */
export function applyPickToCells(
  level: ToolLevel,
  cells: CellsSelection,
  pick: string,
  colors: { color: ObjectColor | null; techColor: string; beachColor: string },
): AppliedPick | null {
  if (isTile(pick)) {
    const asked = fillCells(level, cells.rect, pick, cells.z, tileColor(pick, colors));
    return asked === null ? null : { kind: 'fill', asked };
  }
  if (!isObjectKind(pick)) return null;
  const first = { x: cells.rect.x, y: cells.rect.y, z: cells.z };
  if (!standsAt(level.standing, pick, first)) return null;
  const spot = spotFor(pick, first);
  if (refused(level.standing, pick, spot, false)) return null;
  const object = placementFor(level.draft, pick, spot, colors.color);
  return object === null
    ? null
    : { kind: 'place', edit: { kind: pick, at: spot, color: colors.color }, object };
}
