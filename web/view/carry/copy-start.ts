/**
 * Where a copy starts (the key D and the item menu's Duplicate): at the
 * pointer when it is over the view, else under the selection's own place.
 */
import type { Cell, Rect } from '../../editor/document/public-api';
import type { LevelObject } from '../../levels/rules';
import { COPY_POINTER, beginDrag, type Axis, type Drag, type PagePoint } from './carry-records';
import type { Vec3 } from '../sun';
import { planePoint, type GroundPoint, type Ray } from './drag-plane';

/** A point on the canvas in CSS pixels of the host. */
export interface CanvasPoint {
  readonly x: number;
  readonly y: number;
}

/** What is being copied, as much as the start point needs. */
export type CopySource =
  | { readonly kind: 'object'; readonly object: LevelObject }
  | { readonly kind: 'section'; readonly cells: readonly Cell[]; readonly top: number }
  | {
      readonly kind: 'group';
      /** The group's sections, each by its cells and top, in member order. */
      readonly sections: readonly { readonly cells: readonly Cell[]; readonly top: number }[];
      readonly objects: readonly LevelObject[];
    };

/** The world point of a cell's centre at a height. */
export function cellPoint(area: Rect, cell: Cell, z: number): Vec3 {
  return [area.x + cell.x + 0, -(area.y + cell.y) + 0, z + 0];
}

/** The middle of the cells' box, in cells (halves where the extent is even). */
function middleOf(cells: readonly Cell[]): Cell {
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const c of cells) {
    left = Math.min(left, c.x);
    top = Math.min(top, c.y);
    right = Math.max(right, c.x);
    bottom = Math.max(bottom, c.y);
  }
  return { x: (left + right) / 2, y: (top + bottom) / 2 };
}

/** The world point under which a copy of the source starts when no pointer gives one. */
export function copySourcePoint(source: CopySource, area: Rect): Vec3 | null {
  switch (source.kind) {
    case 'object':
      return cellPoint(area, source.object, source.object.z);
    case 'section':
      return source.cells.length === 0 ? null : cellPoint(area, middleOf(source.cells), source.top);
    case 'group': {
      const cells = [...source.sections.flatMap((s) => s.cells), ...source.objects];
      if (cells.length === 0) return null;
      const z = source.sections[0]?.top ?? source.objects[0].z;
      return cellPoint(area, middleOf(cells), z);
    }
  }
}

/**
 * The canvas point a copy starts at: `at` (the pointer over the view, or the
 * menu's click or position) when given, else the projected place of the source.
 */
export function copyStartPoint(
  at: CanvasPoint | null,
  source: CopySource,
  area: Rect,
  project: (point: Vec3) => CanvasPoint,
): CanvasPoint | null {
  if (at !== null && Number.isFinite(at.x) && Number.isFinite(at.y)) return at;
  const point = copySourcePoint(source, area);
  if (point === null) return null;
  const shown = project(point);
  return Number.isFinite(shown.x) && Number.isFinite(shown.y)
    ? { x: shown.x + 0, y: shown.y + 0 }
    : null;
}

/**
 * The drag of a copy: it follows any pointer and counts as moved at once;
 * its offset is chosen so that the copy starts under the ray's point on the
 * plane at `z` (or exactly on the source when the ray misses the plane).
 */
export function copyDrag(
  from: GroundPoint,
  z: number,
  ray: Ray | null,
  page: PagePoint,
  axis: Axis = 'none',
): Drag {
  const drag = beginDrag(COPY_POINTER, page, z, from, z, axis);
  const under = ray === null ? null : planePoint(ray, z);
  if (under === null) return drag;
  return { ...drag, offset: { x: under.x - from.x + 0, y: under.y - from.y + 0 } };
}
