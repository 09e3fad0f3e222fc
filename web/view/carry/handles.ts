/**
 * Where the move and scale handles sit on the canvas: from projected world
 * points, so they follow the camera. Drawing them is the view's; this is
 * where each knob is and which one a press hits.
 */
import type { Cell, Rect } from '../../editor/document/public-api';
import { stretchSides, type Side } from '../../editor/edits/public-api';
import type { LevelObject } from '../../levels/rules';
import type { CanvasPoint } from './copy-start';
import type { Vec3 } from '../sun';

/** Move knobs sit this many pixels from the centre along their axis. */
export const MOVE_KNOB_DISTANCE = 56;
export const MOVE_KNOB_RADIUS = 7;
/** Scale knobs sit this many pixels off their face, outward. */
export const SCALE_KNOB_OFFSET = 20;
export const SCALE_KNOB_RADIUS = 4.2;
/** A press within this many pixels of a knob takes it. */
export const KNOB_HIT_RADIUS = 12;
export const AXIS_COLORS = { x: '#e5484d', y: '#30a46c', z: '#3e8ef7' } as const;
export const SCALE_KNOB_FILL = '#f2d16b';
/** The other axes' opacity while one is dragged. */
export const DIMMED_OPACITY = 0.25;
/** Objects shorter than this still get their centre raised by half of it. */
const LOWEST_OBJECT = 0.2;

export type MoveAxis = keyof typeof AXIS_COLORS;

/** What a press on a knob takes: a move axis (`grabAxis`) or a scale side (`grabSide`). */
export type KnobGrab =
  | { readonly kind: 'axis'; readonly axis: MoveAxis }
  | { readonly kind: 'side'; readonly side: Side };

export interface MoveKnob {
  readonly axis: MoveAxis;
  readonly centre: CanvasPoint;
  readonly at: CanvasPoint;
  readonly color: string;
}

export interface ScaleKnob {
  readonly side: Side;
  /** The face point, where the stem starts. */
  readonly face: CanvasPoint;
  readonly at: CanvasPoint;
  /** False when the side looks straight at the camera: the knob sits on the face. */
  readonly stem: boolean;
  /** The outline colour: east and west as x, north and south as y, up and down as z. */
  readonly color: string;
}

type Project = (point: Vec3) => CanvasPoint;

const finite = (p: CanvasPoint) => Number.isFinite(p.x) && Number.isFinite(p.y);

/** The knob `distance` pixels from `from` toward the projection of `toward`, or none under 1 pixel. */
function along(from: CanvasPoint, toward: CanvasPoint, distance: number): CanvasPoint | null {
  const dx = toward.x - from.x;
  const dy = toward.y - from.y;
  const length = Math.hypot(dx, dy);
  if (!(length >= 1)) return null;
  return { x: from.x + (dx / length) * distance + 0, y: from.y + (dy / length) * distance + 0 };
}

/** The move knobs around a centre; z only when the selection holds a section. */
export function moveKnobs(centre: Vec3, withZ: boolean, project: Project): MoveKnob[] {
  const c = project(centre);
  if (!finite(c)) return [];
  const axes: MoveAxis[] = withZ ? ['x', 'y', 'z'] : ['x', 'y'];
  const knobs: MoveKnob[] = [];
  for (const axis of axes) {
    const end = project([
      centre[0] + (axis === 'x' ? 1 : 0),
      centre[1] + (axis === 'y' ? 1 : 0),
      centre[2] + (axis === 'z' ? 1 : 0),
    ]);
    const at = finite(end) ? along(c, end, MOVE_KNOB_DISTANCE) : null;
    if (at !== null) knobs.push({ axis, centre: c, at, color: AXIS_COLORS[axis] });
  }
  return knobs;
}

interface CellBox {
  readonly left: number;
  readonly right: number;
  readonly north: number;
  readonly south: number;
}

function boxOf(cells: readonly Cell[]): CellBox | null {
  if (cells.length === 0) return null;
  let left = Infinity;
  let right = -Infinity;
  let north = Infinity;
  let south = -Infinity;
  for (const c of cells) {
    left = Math.min(left, c.x);
    right = Math.max(right, c.x);
    north = Math.min(north, c.y);
    south = Math.max(south, c.y);
  }
  return { left, right, north, south };
}

/** A section's move centre: the middle of its shown cells at its top − 0.5. */
export function sectionCentre(cells: readonly Cell[], top: number, area: Rect): Vec3 | null {
  const b = boxOf(cells);
  if (b === null) return null;
  return [area.x + (b.left + b.right) / 2 + 0, -(area.y + (b.north + b.south) / 2) + 0, top - 0.5];
}

/** An object's move centre: its drawn base raised by half its height (at least 0.2). */
export function objectCentre(drawnAt: Vec3, height: number): Vec3 {
  return [drawnAt[0], drawnAt[1], drawnAt[2] + Math.max(LOWEST_OBJECT, height) / 2];
}

/**
 * A group's move centre: the middle of its box, cells of its sections and
 * objects, from top − 1 of the sections and the objects' heights up to the
 * sections' tops and the objects' heights + 1.
 */
export function groupCentre(
  sections: readonly { readonly cells: readonly Cell[]; readonly top: number }[],
  objects: readonly LevelObject[],
  area: Rect,
): Vec3 | null {
  const b = boxOf([...sections.flatMap((s) => s.cells), ...objects]);
  if (b === null) return null;
  let low = Infinity;
  let high = -Infinity;
  for (const s of sections) {
    low = Math.min(low, s.top - 1);
    high = Math.max(high, s.top);
  }
  for (const o of objects) {
    low = Math.min(low, o.z);
    high = Math.max(high, o.z + 1);
  }
  return [
    area.x + (b.left + b.right) / 2 + 0,
    -(area.y + (b.north + b.south) / 2) + 0,
    (low + high) / 2 + 0,
  ];
}

const OUTWARD: Readonly<Record<Side, Vec3>> = {
  north: [0, 1, 0],
  south: [0, -1, 0],
  east: [1, 0, 0],
  west: [-1, 0, 0],
  up: [0, 0, 1],
  down: [0, 0, -1],
};

const SIDE_COLOR: Readonly<Record<Side, string>> = {
  east: AXIS_COLORS.x,
  west: AXIS_COLORS.x,
  north: AXIS_COLORS.y,
  south: AXIS_COLORS.y,
  up: AXIS_COLORS.z,
  down: AXIS_COLORS.z,
};

/** The world point of a side's face of the cells at a top; up and down moved by a vertical stretch shown. */
export function facePoint(
  cells: readonly Cell[],
  top: number,
  side: Side,
  area: Rect,
  shown: { readonly side: Side; readonly by: number } | null = null,
): Vec3 | null {
  const b = boxOf(cells);
  if (b === null) return null;
  const x = area.x + (b.left + b.right) / 2;
  const y = -(area.y + (b.north + b.south) / 2);
  const middle = top - 0.5;
  switch (side) {
    case 'up':
      return [x, y, top + (shown?.side === 'up' ? shown.by : 0)];
    case 'down':
      return [x, y, top - 1 - (shown?.side === 'down' ? shown.by : 0)];
    case 'east':
      return [area.x + b.right + 0.5, y, middle];
    case 'west':
      return [area.x + b.left - 0.5, y, middle];
    case 'north':
      return [x, -(area.y + b.north) + 0.5, middle];
    case 'south':
      return [x, -(area.y + b.south) - 0.5, middle];
  }
}

/**
 * The scale knobs of a section (`edgeHandles`), one per side of
 * `stretchSides`: `cells` are its shown cells, `shown` a vertical stretch
 * being shown.
 */
export function scaleKnobs(
  cells: readonly Cell[],
  top: number,
  area: Rect,
  project: Project,
  shown: { readonly side: Side; readonly by: number } | null = null,
): ScaleKnob[] {
  const knobs: ScaleKnob[] = [];
  for (const side of stretchSides) {
    const point = facePoint(cells, top, side, area, shown);
    if (point === null) return [];
    const face = project(point);
    if (!finite(face)) continue;
    const d = OUTWARD[side];
    const out = project([point[0] + d[0], point[1] + d[1], point[2] + d[2]]);
    const at = finite(out) ? along(face, out, SCALE_KNOB_OFFSET) : null;
    knobs.push({ side, face, at: at ?? face, stem: at !== null, color: SIDE_COLOR[side] });
  }
  return knobs;
}

/** The knob a press at `point` takes: the nearest within the hit radius, or none. */
export function knobAt<K extends { readonly at: CanvasPoint }>(
  knobs: readonly K[],
  point: CanvasPoint,
): K | null {
  let best: K | null = null;
  let bestDistance = KNOB_HIT_RADIUS;
  for (const k of knobs) {
    const d = Math.hypot(k.at.x - point.x, k.at.y - point.y);
    if (d <= bestDistance) {
      best = k;
      bestDistance = d;
    }
  }
  return best;
}
