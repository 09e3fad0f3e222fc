/** Where a carried object would land, and which place it falls back to. */
import type { Cell, Rect, Spot } from '../../editor/document/public-api';
import { isRock, isWaterOnlyKind, layerOf, type LevelObject } from '../../levels/rules';
import type { ObjectCarry } from './carry-records';

/**
 * The standing rules a carry asks, passed in so the view's own readings
 * (over its shared block index) are the ones used.
 */
export interface CarryRules {
  readonly area: Rect;
  /** The height at which the object stepped onto the cell lands, or none. */
  readonly landingOn: (cell: Cell, object: LevelObject) => number | null;
  /** Whether the object may stand at the spot. */
  readonly canStand: (spot: Spot, object: LevelObject) => boolean;
  /** Whether the cell is open water. */
  readonly openWaterAt: (cell: Cell) => boolean;
}

export interface CarryTarget {
  /** The spot the object would land on, or none. */
  readonly spot: Spot | null;
  readonly valid: boolean;
}

function ownSpot(object: LevelObject): Spot {
  return { x: object.x, y: object.y, z: object.z, layer: layerOf(object.kind) };
}

function inside(area: Rect, cell: Cell): boolean {
  return cell.x >= 0 && cell.y >= 0 && cell.x < area.columns && cell.y < area.rows;
}

/** The target of an object carry (`carryTarget`). */
export function carryTarget(carry: ObjectCarry, rules: CarryRules): CarryTarget {
  const object = carry.object;
  if (!carry.moved) return { spot: ownSpot(object), valid: true };
  // World y runs against rows.
  const dx = carry.axis === 'y' ? 0 : Math.round(carry.offset.x);
  const dy = carry.axis === 'x' ? 0 : -Math.round(carry.offset.y);
  const cell = { x: object.x + dx + 0, y: object.y + dy + 0 };
  if (!carry.copy && cell.x === object.x && cell.y === object.y)
    return { spot: ownSpot(object), valid: true };
  const layer = layerOf(object.kind);
  const free =
    carry.axis === 'none' ||
    isWaterOnlyKind(object.kind) ||
    (isRock(object.kind) && rules.openWaterAt(cell));
  let z: number | null;
  if (free) {
    z = rules.landingOn(cell, object);
    if (z === null && inside(rules.area, cell)) z = object.z;
  } else z = object.z;
  if (z === null) return { spot: null, valid: false };
  const spot: Spot = { x: cell.x, y: cell.y, z: z + 0, layer };
  return { spot, valid: rules.canStand(spot, object) };
}

function sameSpot(a: Spot, b: Spot): boolean {
  return a.x === b.x && a.y === b.y && a.z === b.z && a.layer === b.layer;
}

/** The carry after its target was found: a valid target that differs becomes `lastValid`. */
export function keepLastValid(carry: ObjectCarry, target: CarryTarget): ObjectCarry {
  if (!target.valid || target.spot === null || sameSpot(target.spot, carry.lastValid)) return carry;
  return { ...carry, lastValid: target.spot };
}

/** Where a release puts the object (`dropCarry`): the valid target, else `lastValid`. */
export function dropSpot(carry: ObjectCarry, target: CarryTarget): Spot {
  return target.valid && target.spot !== null ? target.spot : carry.lastValid;
}
