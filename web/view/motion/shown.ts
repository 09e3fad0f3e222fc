/** What motion changes in the picture at a frame: blocks drawn apart, objects moved or spun, copies held. */
import type { Rect, Spot } from '../../editor/document/public-api';
import type { Block, SectionBlock } from '../../editor/edits/public-api';
import { layerOf, type LevelObject, type ObjectKind } from '../../levels/rules';
import type { Vec3 } from '../sun';
import { addPoints, glideAt, glideToward, subtractPoints, ORIGIN } from './glide';
import {
  worldOf,
  type LevelInputs,
  type Motion,
  type Origin,
  type RegionHold,
  type Ring,
  type StretchHold,
} from './motion-state';
import { turnOffset } from './turns';

/** A place of a record (in the cells of the area at `origin`) in the cells of `area`. */
export function inAreaOf<T extends { x: number; y: number }>(
  place: T,
  origin: Origin,
  area: Rect,
): T {
  const dx = origin.x - area.x;
  const dy = origin.y - area.y;
  return dx === 0 && dy === 0 ? place : { ...place, x: place.x + dx + 0, y: place.y + dy + 0 };
}

/** The object of the kind at the spot, or none. */
export function findSpot(
  objects: readonly LevelObject[],
  kind: ObjectKind,
  spot: Spot,
): LevelObject | null {
  return (
    objects.find(
      (o) =>
        o.kind === kind &&
        o.x === spot.x &&
        o.y === spot.y &&
        o.z === spot.z &&
        layerOf(o.kind) === spot.layer,
    ) ?? null
  );
}

export interface BlocksShown {
  /** Blocks the level's own drawing leaves out, in the inputs' cells. */
  readonly hidden: readonly Block[];
  /** Blocks drawn apart at `offset`, in the inputs' cells. */
  readonly apart: readonly SectionBlock[];
  /** The world offset of the blocks drawn apart. */
  readonly offset: Vec3;
  /** The selected section's ring, drawn on the moving blocks at `offset`. */
  readonly ring: Ring | null;
}

export interface MotionShown {
  readonly blocks: BlocksShown | null;
  /** Objects of the inputs drawn away from their places, by world offsets. */
  readonly objectOffsets: ReadonlyMap<LevelObject, Vec3>;
  /** Objects of the inputs drawn spun: degrees counter-clockwise added to their facing. */
  readonly objectTurns: ReadonlyMap<LevelObject, number>;
  /** Objects drawn though the inputs don't hold them yet: copies just put down. */
  readonly extraObjects: readonly LevelObject[];
  /** The carried group's offset and the lifted object's, while carrying. */
  readonly carried: Vec3 | null;
  readonly lifted: Vec3 | null;
  readonly regionHold: RegionHold | null;
  readonly stretchHold: StretchHold | null;
}

const placeKey = (x: number, y: number, z: number, kind: ObjectKind) => `${kind},${x},${y},${z}`;

/** What to draw at `now`, read from the motion record and the inputs (call after `motionFrame`). */
export function motionShown(motion: Motion, inputs: LevelInputs, now: number): MotionShown {
  const offsets = new Map<LevelObject, Vec3>();
  const byPlace = new Map<string, LevelObject>();
  for (const o of inputs.objects) byPlace.set(placeKey(o.x, o.y, o.z, o.kind), o);
  const at = (o: { x: number; y: number; z: number; kind: ObjectKind }) =>
    byPlace.get(placeKey(o.x, o.y, o.z, o.kind)) ?? null;

  let blocks: BlocksShown | null = null;
  const apart = motion.blocks;
  if (apart !== null) {
    const offset = glideAt(apart.glide, now);
    const here = <T extends { x: number; y: number }>(p: T) =>
      inAreaOf(p, apart.origin, inputs.area);
    const placed = apart.blocks.map(here);
    blocks = {
      hidden: apart.landed ? placed : apart.from.map(here),
      apart: placed,
      offset,
      ring: apart.ring === null ? null : { cells: apart.ring.cells.map(here), top: apart.ring.top },
    };
    // Until the edit lands the objects still stand at their old places, shown carried.
    const objectOffset = apart.landed ? offset : addPoints(offset, worldOf(apart.by));
    for (const m of apart.objects) {
      const o = at(here(apart.landed ? m.after : m.before));
      if (o !== null) offsets.set(o, objectOffset);
    }
  }

  const settle = motion.settle;
  if (settle !== null) {
    const after = inAreaOf(settle.after, settle.origin, inputs.area);
    const landed = settle.glideStart === null ? null : findSpot(inputs.objects, settle.kind, after);
    if (landed !== null) {
      const step = worldOf({
        x: settle.after.x - settle.before.x,
        y: settle.after.y - settle.before.y,
        z: settle.after.z - settle.before.z,
      });
      const from = subtractPoints(settle.shown, step);
      const glide = glideToward(null, ORIGIN, settle.glideStart!, false, from);
      offsets.set(landed, glideAt(glide, now));
    } else {
      const left = findSpot(
        inputs.objects,
        settle.kind,
        inAreaOf(settle.before, settle.origin, inputs.area),
      );
      if (left !== null) offsets.set(left, settle.shown);
    }
  }

  const turns = new Map<LevelObject, number>();
  for (const t of motion.turns) {
    const o = at(t);
    if (o !== null && o.facing === t.facing) turns.set(o, turnOffset(t, now));
  }

  const hold = motion.copyHold;
  const extraObjects =
    hold === null ? [] : hold.copies.map((c) => inAreaOf(c, hold.origin, inputs.area));

  return {
    blocks,
    objectOffsets: offsets,
    objectTurns: turns,
    extraObjects,
    carried: motion.carried === null ? null : glideAt(motion.carried, now),
    lifted: motion.lifted === null ? null : glideAt(motion.lifted, now),
    regionHold: motion.regionHold,
    stretchHold: motion.stretchHold,
  };
}
