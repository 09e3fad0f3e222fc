/** How far a carried section, group or cell rectangle has been moved, in whole cells and tops. */
import { MAX_OBJECT_Z, MAX_SLAB_TOP } from '../../levels/rules';
import { ZERO_VECTOR, type CellVector, type RegionCarry, type WallCarry } from './carry-records';

/** The vector of a section or group carry (`wallBy`). */
export function wallBy(carry: WallCarry | null): CellVector {
  if (carry === null || !carry.moved) return ZERO_VECTOR;
  if (carry.blocks.length === 0 && carry.objects.length === 0) return ZERO_VECTOR;
  if (carry.axis === 'z') {
    let low = Infinity;
    let high = Infinity;
    for (const b of carry.blocks) {
      low = Math.min(low, b.top);
      high = Math.min(high, MAX_SLAB_TOP - b.top);
    }
    for (const o of carry.objects) {
      low = Math.min(low, o.z);
      high = Math.min(high, MAX_OBJECT_Z - o.z);
    }
    const dz = Math.max(-low, Math.min(high, Math.round(carry.rise)));
    return { x: 0, y: 0, z: dz + 0 };
  }
  // World y runs against rows.
  return {
    x: carry.axis === 'y' ? 0 : Math.round(carry.offset.x) + 0,
    y: carry.axis === 'x' ? 0 : -Math.round(carry.offset.y) + 0,
    z: 0,
  };
}

function sameVector(a: CellVector, b: CellVector): boolean {
  return a.x === b.x && a.y === b.y && a.z === b.z;
}

/** The carry after a move: an unblocked vector that differs becomes `lastValid`. */
export function keepLastVector(carry: WallCarry, blocked: boolean): WallCarry {
  if (blocked) return carry;
  const by = wallBy(carry);
  return sameVector(by, carry.lastValid) ? carry : { ...carry, lastValid: by };
}

/** Where a release puts the carried blocks (`dropWallCarry`): `lastValid` when blocked, else `wallBy`. */
export function wallDropVector(carry: WallCarry, blocked: boolean): CellVector {
  return blocked ? carry.lastValid : wallBy(carry);
}

/** The vector of a region carry (`regionBy`): columns and rows. */
export function regionBy(carry: RegionCarry | null): { readonly x: number; readonly y: number } {
  if (carry === null || !carry.moved) return { x: 0, y: 0 };
  return { x: Math.round(carry.offset.x) + 0, y: -Math.round(carry.offset.y) + 0 };
}
