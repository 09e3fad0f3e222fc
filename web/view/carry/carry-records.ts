/**
 * The records of a carry: an object, a block section (alone or with a
 * group), a rectangle of cells, or a stretch. Each follows the pointer on a
 * plane at its own height; `offset` is where the pointer is on that plane
 * now, from where it was at the start, and `rise` the same for vertical drags.
 */
import type { Cell, Rect, Spot } from '../../editor/document/public-api';
import type { GroupMember, SectionBlock, Side } from '../../editor/edits/public-api';
import type { LevelObject } from '../../levels/rules';
import type { GroundPoint } from './drag-plane';

/** The axis a carry is locked to by a handle, or none. */
export type Axis = 'x' | 'y' | 'z' | 'none';

/** A point in page pixels. */
export interface PagePoint {
  readonly x: number;
  readonly y: number;
}

/** The pointer id of a copy, which follows any pointer. */
export const COPY_POINTER = -1;

/** How far in page pixels the pointer goes before a press becomes a drag. */
export const DRAG_THRESHOLD = 4;

/** A move in cells and tops, as the carry shows and emits it. */
export interface CellVector {
  readonly x: number;
  readonly y: number;
  readonly z: number;
}

export const ZERO_VECTOR: CellVector = Object.freeze({ x: 0, y: 0, z: 0 });

/** What every carry shares: the pointer and where the drag stands. */
export interface Drag {
  readonly pointer: number;
  /** Where the press was, in page pixels. */
  readonly startPage: PagePoint;
  /** Set once the pointer went `DRAG_THRESHOLD` pixels from the start; never cleared. */
  readonly moved: boolean;
  /** The height of the horizontal drag plane. */
  readonly z: number;
  /** The point on the drag plane under the pointer at the start. */
  readonly start: GroundPoint;
  /** The pointer's point on the drag plane now, less `start`. */
  readonly offset: GroundPoint;
  /** For vertical drags, the height under the pointer at the start. */
  readonly startZ: number;
  /** For vertical drags, the height under the pointer now, less `startZ`. */
  readonly rise: number;
  readonly axis: Axis;
}

/** An object carried (`carry`); a copy of it when `copy` holds. */
export interface ObjectCarry extends Drag {
  readonly kind: 'object';
  readonly object: LevelObject;
  readonly copy: boolean;
  readonly lastValid: Spot;
}

/** A block section with its stack (`wallCarry`), or a group when `members` is given. */
export interface WallCarry extends Drag {
  readonly kind: 'wall';
  /** The section pressed: one of its cells and its top. */
  readonly cell: Cell;
  readonly top: number;
  /** The blocks moved: the section and its stack, or the group's blocks. */
  readonly blocks: readonly SectionBlock[];
  /** The objects moved with them. */
  readonly objects: readonly LevelObject[];
  /** The group's members, or null for a section. */
  readonly members: readonly GroupMember[] | null;
  /** For a group's vertical drag, the middle of the group's box. */
  readonly pivot: GroundPoint | null;
  readonly copy: boolean;
  readonly lastValid: CellVector;
}

/** The selected rectangle of cells carried at its height (`regionCarry`). */
export interface RegionCarry extends Drag {
  readonly kind: 'region';
  readonly rect: Rect;
  readonly pressed: Cell;
}

/** A section grown or shrunk by one of its scale handles (`stretchDrag`). */
export interface StretchDrag extends Drag {
  readonly kind: 'stretch';
  readonly cell: Cell;
  readonly top: number;
  /** The section's cells at the start. */
  readonly cells: readonly Cell[];
  readonly side: Side;
  readonly lastValid: number;
}

export type Carry = ObjectCarry | WallCarry | RegionCarry | StretchDrag;

/** A drag at its start: nothing moved yet. */
export function beginDrag(
  pointer: number,
  startPage: PagePoint,
  z: number,
  start: GroundPoint,
  startZ: number,
  axis: Axis,
): Drag {
  return {
    pointer,
    startPage: { x: startPage.x + 0, y: startPage.y + 0 },
    moved: pointer === COPY_POINTER,
    z: z + 0,
    start: { x: start.x + 0, y: start.y + 0 },
    offset: { x: 0, y: 0 },
    startZ: startZ + 0,
    rise: 0,
    axis,
  };
}

/**
 * The drag after a pointer move: `moved` once the pointer is far enough, the
 * offset from the plane point and the rise from the vertical height. A point
 * that is none (the ray missed the plane) keeps the last offset or rise.
 */
export function followPointer<T extends Drag>(
  drag: T,
  page: PagePoint,
  onPlane: GroundPoint | null,
  height: number | null,
): T {
  const far = Math.hypot(page.x - drag.startPage.x, page.y - drag.startPage.y) >= DRAG_THRESHOLD;
  const offset =
    onPlane !== null && Number.isFinite(onPlane.x) && Number.isFinite(onPlane.y)
      ? { x: onPlane.x - drag.start.x + 0, y: onPlane.y - drag.start.y + 0 }
      : drag.offset;
  const rise = height !== null && Number.isFinite(height) ? height - drag.startZ + 0 : drag.rise;
  return { ...drag, moved: drag.moved || far, offset, rise };
}
