/**
 * One pointer event of a carry: where the pointer is on the carry's planes,
 * the record that follows, whether its place is refused and at which world
 * offset the carried thing is shown (what `carryOffsetTo` or `liftTo` of the
 * motion glide toward).
 */
import type { Cell, Draft } from '../../editor/document/public-api';
import { isVerticalSide, regionMoveBlocked, type Block } from '../../editor/edits/public-api';
import type { Vec3 } from '../sun';
import { stretchCollisions, wallBlocked, wallCollisions } from './blocked';
import {
  beginDrag,
  followPointer,
  type Axis,
  type Carry,
  type Drag,
  type PagePoint,
} from './carry-records';
import { carryTarget, keepLastValid, type CarryRules } from './carry-target';
import { planePoint, verticalPoint, type GroundPoint, type Ray } from './drag-plane';
import { keepLastStretch, stretchBy } from './stretch-by';
import { keepLastVector, regionBy, wallBy } from './wall-by';

/** What a carry reads of the view at an event. */
export interface CarryContext {
  /** The level as the view draws it. */
  readonly draft: Draft;
  readonly rules: CarryRules;
  /** The camera's forward direction, for vertical drags. */
  readonly forward: Vec3;
}

export interface CarryStep {
  readonly carry: Carry;
  /** The place is refused: the cursor shows "not-allowed" and a release falls back. */
  readonly blocked: boolean;
  /** The refused places to mark red: blocks at their heights, cells at the carry's height. */
  readonly marks: readonly Block[];
  /** The world offset at which the carried thing is shown. */
  readonly shown: Vec3;
}

const ORIGIN: Vec3 = [0, 0, 0];

/** The world point of a cell's centre on the ground. */
function cellGround(draft: Draft, cell: Cell): GroundPoint {
  return { x: draft.area.x + cell.x + 0, y: -(draft.area.y + cell.y) + 0 };
}

/** Where a vertical drag of the carry measures its height: the pressed cell, the pivot or the cells' middle. */
export function verticalAnchor(carry: Carry, draft: Draft): GroundPoint | null {
  switch (carry.kind) {
    case 'wall':
      return carry.axis !== 'z' ? null : (carry.pivot ?? cellGround(draft, carry.cell));
    case 'stretch': {
      if (!isVerticalSide(carry.side) || carry.cells.length === 0) return null;
      const xs = carry.cells.map((c) => c.x);
      const ys = carry.cells.map((c) => c.y);
      return cellGround(draft, {
        x: (Math.min(...xs) + Math.max(...xs)) / 2,
        y: (Math.min(...ys) + Math.max(...ys)) / 2,
      });
    }
    default:
      return null;
  }
}

/**
 * A drag starting at a press: the plane point under it at height `z` (the
 * `fallback` ground point when the ray misses the plane) and, for vertical
 * drags, the height under it at `anchor`.
 */
export function startDrag(
  pointer: number,
  page: PagePoint,
  ray: Ray | null,
  z: number,
  axis: Axis,
  fallback: GroundPoint,
  anchor: GroundPoint | null = null,
  forward: Vec3 = [0, 1, 0],
): Drag {
  const start = (ray === null ? null : planePoint(ray, z)) ?? fallback;
  const height = ray === null || anchor === null ? null : verticalPoint(ray, anchor, forward);
  return beginDrag(pointer, page, z, start, height ?? z, axis);
}

/** The carry's state without a move: its blocking and what it shows (at its start, or after a change of the level). */
export function carryState(carry: Carry, ctx: CarryContext): CarryStep {
  switch (carry.kind) {
    case 'object': {
      const target = carryTarget(carry, ctx.rules);
      const next = keepLastValid(carry, target);
      const spot = target.spot ?? next.lastValid;
      const o = carry.object;
      const shown: Vec3 = [spot.x - o.x + 0, -(spot.y - o.y) + 0, spot.z - o.z + 0];
      const inside =
        target.spot !== null &&
        target.spot.x >= 0 &&
        target.spot.y >= 0 &&
        target.spot.x < ctx.draft.area.columns &&
        target.spot.y < ctx.draft.area.rows;
      const marks =
        !target.valid && inside
          ? [{ x: target.spot!.x, y: target.spot!.y, top: target.spot!.z }]
          : [];
      return { carry: next, blocked: !target.valid, marks, shown };
    }
    case 'wall': {
      const by = wallBy(carry);
      const collisions = wallCollisions(ctx.draft, carry, by);
      const blocked = wallBlocked(collisions);
      // The carried blocks and objects that collide, drawn with the carried group.
      const marks = [
        ...collisions.blocks.map((b) => ({ x: b.x, y: b.y, top: b.top })),
        ...collisions.objects.map((o) => ({ x: o.x, y: o.y, top: o.z })),
      ];
      return {
        carry: keepLastVector(carry, blocked),
        blocked,
        marks,
        shown: [by.x, -by.y + 0, by.z],
      };
    }
    case 'region': {
      const by = regionBy(carry);
      const cells =
        by.x === 0 && by.y === 0 ? [] : regionMoveBlocked(ctx.draft, carry.rect, carry.z, by);
      const inside = cells.filter(
        (c) => c.x >= 0 && c.y >= 0 && c.x < ctx.draft.area.columns && c.y < ctx.draft.area.rows,
      );
      const blocked = cells.length > 0;
      return {
        carry,
        blocked,
        marks: inside.map((c) => ({ x: c.x, y: c.y, top: carry.z })),
        shown: blocked ? ORIGIN : [by.x, -by.y + 0, 0],
      };
    }
    case 'stretch': {
      const cells = stretchCollisions(ctx.draft, carry, stretchBy(carry));
      const blocked = cells.length > 0;
      return {
        carry: keepLastStretch(carry, blocked),
        blocked,
        marks: cells.map((c) => ({ x: c.x, y: c.y, top: carry.top })),
        shown: ORIGIN,
      };
    }
  }
}

/**
 * The carry after a pointer move: its offset from the plane at its height
 * (or its rise from the vertical plane, for z drags and up or down
 * stretches); a ray that misses them keeps the last ones.
 */
export function followCarry(
  carry: Carry,
  page: PagePoint,
  ray: Ray | null,
  ctx: CarryContext,
): CarryStep {
  const anchor = verticalAnchor(carry, ctx.draft);
  const onPlane = ray === null || anchor !== null ? null : planePoint(ray, carry.z);
  const height = ray === null || anchor === null ? null : verticalPoint(ray, anchor, ctx.forward);
  return carryState(followPointer(carry, page, onPlane, height), ctx);
}
