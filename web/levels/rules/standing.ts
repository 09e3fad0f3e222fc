/**
 * The standing rules: where each object may be, given the blocks and the
 * other objects. The editor asks them on every change of levels with
 * thousands of objects, so blocks and objects are looked up in an index made
 * once per check, never by scanning a list per object.
 */
import { isHero, isRock, isWaterOnlyKind } from './objects';
import { lookAt, slabsByTop } from './slabs';
import { MAX_OBJECT_Z } from './tables';
import type { LevelObject, Slab } from './types';

/** The blocks by top and the spots of the objects that others may rest on. */
export interface StandingIndex {
  readonly slabs: ReadonlyMap<number, Slab>;
  /** Spots ("x,y,z") holding a boulder or a crystal. */
  readonly rocks: ReadonlySet<string>;
  /** Spots holding a lily pad. */
  readonly lilyPads: ReadonlySet<string>;
}

const spot = (x: number, y: number, z: number) => `${x},${y},${z}`;

export function standingIndex(
  slabs: readonly Slab[],
  objects: readonly LevelObject[],
): StandingIndex {
  const rocks = new Set<string>();
  const lilyPads = new Set<string>();
  for (const o of objects) {
    if (isRock(o.kind)) rocks.add(spot(o.x, o.y, o.z));
    else if (o.kind === 'lily-pad') lilyPads.add(spot(o.x, o.y, o.z));
  }
  return { slabs: slabsByTop(slabs), rocks, lilyPads };
}

function blockIn(index: StandingIndex, x: number, y: number, top: number): boolean {
  return lookAt(index.slabs, x, y, top) !== null;
}

function indexOf(slabs: readonly Slab[], index: StandingIndex | undefined): StandingIndex {
  return index ?? { slabs: slabsByTop(slabs), rocks: new Set(), lilyPads: new Set() };
}

/** A block of any look at (x, y, top) and none right above it. */
export function isExposedTop(
  slabs: readonly Slab[],
  x: number,
  y: number,
  top: number,
  index?: StandingIndex,
): boolean {
  const i = indexOf(slabs, index);
  return blockIn(i, x, y, top) && !blockIn(i, x, y, top + 1);
}

/** Height 0 with no block at tops 0 and 1. */
export function isOpenWater(
  slabs: readonly Slab[],
  x: number,
  y: number,
  z: number,
  index?: StandingIndex,
): boolean {
  const i = indexOf(slabs, index);
  return z === 0 && !blockIn(i, x, y, 0) && !blockIn(i, x, y, 1);
}

/**
 * Whether the object stands where it is: a lily pad or a current on open
 * water; anything else at most at height 35 on an exposed top, or a rock, a
 * crystal or a skipping stone on open water, or a skipping stone in the air
 * on a rock or crystal, or a hero on a lily pad. Whether it lies inside the
 * level is the caller's test.
 */
export function objectStands(
  slabs: readonly Slab[],
  objects: readonly LevelObject[],
  object: LevelObject,
  index: StandingIndex = standingIndex(slabs, objects),
): boolean {
  const { kind, x, y, z } = object;
  const openWater = isOpenWater(slabs, x, y, z, index);
  if (isWaterOnlyKind(kind)) return openWater;
  if (z > MAX_OBJECT_Z) return false;
  const here = blockIn(index, x, y, z);
  const above = blockIn(index, x, y, z + 1);
  if (here && !above) return true;
  if ((isRock(kind) || kind === 'skip-stone') && openWater) return true;
  if (kind === 'skip-stone' && z >= 1 && !here && !above && index.rocks.has(spot(x, y, z - 1)))
    return true;
  return isHero(kind) && openWater && index.lilyPads.has(spot(x, y, z));
}

const BEACH_CODES = /[sgtw]/;

/**
 * Whether the level needs the water look: a beach block, a lily pad or a
 * current, or a boulder, crystal or skipping stone on open water.
 */
export function needsWater(slabs: readonly Slab[], objects: readonly LevelObject[]): boolean {
  if (slabs.some((slab) => slab.rows.some((row) => BEACH_CODES.test(row)))) return true;
  const index = standingIndex(slabs, []);
  return objects.some(
    (o) =>
      isWaterOnlyKind(o.kind) ||
      ((isRock(o.kind) || o.kind === 'skip-stone') && isOpenWater(slabs, o.x, o.y, o.z, index)),
  );
}
