/**
 * What the carrying code calls: the glides of what it carries, and at each
 * drop the settle or hold that keeps the picture where it was shown until
 * the editor hands back the edit (at most `LAND_MS`). Under reduced motion
 * nothing glides or waits: things are drawn where the inputs have them.
 */
import { spotOf, type Spot } from '../../editor/document/public-api';
import type { Block, SectionBlock, Side } from '../../editor/edits/public-api';
import type { LevelObject } from '../../levels/rules';
import type { CellVector } from '../carry/carry-records';
import type { Vec3 } from '../sun';
import { ORIGIN, glideAt, glideToward, samePoint, standing, subtractPoints } from './glide';
import { worldOf, type LevelInputs, type Motion, type Origin, type Ring } from './motion-state';
import type { MovedObject } from './object-shift';

/** The carried group's offset glides toward `target` (a world offset from the blocks' own places). */
export function carryOffsetTo(motion: Motion, target: Vec3, now: number, reduced: boolean): Motion {
  const carried = glideToward(motion.carried, target, now, reduced, ORIGIN);
  return carried === motion.carried ? motion : { ...motion, carried };
}

/**
 * The lifted object's offset from its own place glides toward `target`: at
 * the first move from its own place, for a copy from the target itself.
 */
export function liftTo(
  motion: Motion,
  target: Vec3,
  now: number,
  reduced: boolean,
  copy = false,
): Motion {
  const lifted = glideToward(motion.lifted, target, now, reduced, copy ? target : ORIGIN);
  return lifted === motion.lifted ? motion : { ...motion, lifted };
}

/** The carried group's offset shown at `now`, or none while nothing is carried. */
export function carriedOffset(motion: Motion, now: number): Vec3 | null {
  return motion.carried === null ? null : glideAt(motion.carried, now);
}

/** The lifted object's offset shown at `now`, or none. */
export function liftedOffset(motion: Motion, now: number): Vec3 | null {
  return motion.lifted === null ? null : glideAt(motion.lifted, now);
}

/** A carry ended without an edit (lost pointer, Escape, a new pick): nothing lifted stays shown. */
export function endCarry(motion: Motion): Motion {
  return motion.carried === null && motion.lifted === null
    ? motion
    : { ...motion, carried: null, lifted: null };
}

export interface BlocksDrop {
  /** The carried blocks at their new places (their places moved by `by`). */
  readonly blocks: readonly SectionBlock[];
  /** Their places before. */
  readonly from: readonly Block[];
  readonly by: CellVector;
  /** The corner of the area the cells count from: the inputs' at the drop. */
  readonly origin: Origin;
  /** The objects carried along, before and after. */
  readonly objects?: readonly MovedObject[];
  /** The selected section among the blocks, at its new place. */
  readonly ring?: Ring | null;
}

/**
 * A section, group or region dropped (its landing animation): the carried
 * blocks stay drawn where they were shown, waiting for the block layers to
 * change. A zero vector waits for nothing and glides straight back.
 */
export function dropBlocks(
  motion: Motion,
  drop: BlocksDrop,
  inputs: LevelInputs,
  now: number,
  reduced: boolean,
): Motion {
  const shown = motion.carried === null ? worldOf(drop.by) : glideAt(motion.carried, now);
  const ended = { ...motion, carried: null, lifted: null };
  if (reduced || drop.blocks.length + (drop.objects?.length ?? 0) === 0) return ended;
  const offset = subtractPoints(shown, worldOf(drop.by));
  const still = drop.by.x === 0 && drop.by.y === 0 && drop.by.z === 0;
  if (still && samePoint(offset, ORIGIN)) return ended;
  return {
    ...ended,
    blocks: {
      cause: 'drop',
      blocks: drop.blocks,
      from: drop.from,
      origin: { x: drop.origin.x, y: drop.origin.y },
      objects: drop.objects ?? [],
      by: drop.by,
      ring: drop.ring ?? null,
      time: now,
      slabs: inputs.slabs,
      landed: still,
      glide: still ? glideToward(null, ORIGIN, now, false, offset) : standing(offset, now),
    },
  };
}

/**
 * An object dropped (`dropCarry`) at `to`: the object found at its old spot
 * stays drawn where it was shown until the input holds it at `to`, then
 * glides there.
 */
export function dropObject(
  motion: Motion,
  object: LevelObject,
  to: Spot,
  origin: Origin,
  now: number,
  reduced: boolean,
): Motion {
  const shown = motion.lifted === null ? ORIGIN : glideAt(motion.lifted, now);
  const ended = { ...motion, carried: null, lifted: null };
  const before = spotOf(object);
  const home = before.x === to.x && before.y === to.y && before.z === to.z;
  if (reduced || (home && samePoint(shown, ORIGIN))) return ended;
  return {
    ...ended,
    settle: {
      kind: object.kind,
      before,
      after: { x: to.x + 0, y: to.y + 0, z: to.z + 0, layer: to.layer },
      origin: { x: origin.x, y: origin.y },
      shown,
      time: now,
      glideStart: null,
    },
  };
}

/** A region moved (`moveRegion`): the moved blocks stay drawn until the block layers change. */
export function holdRegion(
  motion: Motion,
  hold: { rect: LevelInputs['area']; z: number; by: { x: number; y: number } },
  inputs: LevelInputs,
  now: number,
  reduced: boolean,
): Motion {
  const ended = { ...motion, carried: null, lifted: null };
  if (reduced) return ended;
  return {
    ...ended,
    regionHold: { rect: hold.rect, z: hold.z, by: hold.by, time: now, slabs: inputs.slabs },
  };
}

/** A section stretched (`stretchBlocks`): the stretched section stays drawn until the block layers change. */
export function holdStretch(
  motion: Motion,
  hold: { cell: { x: number; y: number }; top: number; side: Side; by: number },
  inputs: LevelInputs,
  now: number,
  reduced: boolean,
): Motion {
  if (reduced) return motion;
  return {
    ...motion,
    stretchHold: { ...hold, cell: { ...hold.cell }, time: now, slabs: inputs.slabs },
  };
}

/** Object copies put down (`holdCopies`): drawn at once, until the objects input changes. */
export function holdCopies(
  motion: Motion,
  copies: readonly LevelObject[],
  inputs: LevelInputs,
  now: number,
  reduced: boolean,
): Motion {
  const ended = { ...motion, carried: null, lifted: null };
  if (reduced || copies.length === 0) return ended;
  return {
    ...ended,
    copyHold: {
      copies,
      origin: { x: inputs.area.x, y: inputs.area.y },
      objects: inputs.objects,
      time: now,
    },
  };
}
