/**
 * The view's motion as one record: what was sent, what glides, settles,
 * turns or is held. Every function over it answers a new record; the view
 * keeps the latest one and reads what to draw from it at each frame.
 */
import type { Cell, Rect, Spot } from '../../editor/document/public-api';
import type { Block, SectionBlock, Side } from '../../editor/edits/public-api';
import type { LevelObject, ObjectKind, Slab } from '../../levels/rules';
import type { CellVector } from '../carry/carry-records';
import type { Vec3 } from '../sun';
import type { Glide } from './glide';
import type { MovedObject } from './object-shift';
import { LAND_MS } from './timing';
import type { Turn } from './turns';

/** The inputs of the view that motion compares by identity. */
export interface LevelInputs {
  readonly slabs: readonly Slab[];
  readonly objects: readonly LevelObject[];
  readonly area: Rect;
}

/** A corner of an area: the cells of records count from it. */
export interface Origin {
  readonly x: number;
  readonly y: number;
}

/** The inputs at the moment an edit was emitted (`sent`). */
export interface Sent {
  readonly slabs: readonly Slab[];
  readonly objects: readonly LevelObject[];
  readonly time: number;
}

/** A selected section, by its cells and top. */
export interface Ring {
  readonly cells: readonly Cell[];
  readonly top: number;
}

/**
 * Blocks drawn apart from the level (`sectionSettle`, or blocks that an
 * arrow key, undo or redo moved): at their new places, shown at an offset
 * that glides to nothing once the edit landed.
 */
export interface BlocksApart {
  /** A drop waiting for its edit, or blocks found moved by a change of the inputs. */
  readonly cause: 'drop' | 'shift';
  /** The blocks at their new places, in the cells of the area at `origin`. */
  readonly blocks: readonly SectionBlock[];
  /** Their old places, which the level still holds until the edit lands. */
  readonly from: readonly Block[];
  readonly origin: Origin;
  /** The objects moved with them, before and after, in the same cells. */
  readonly objects: readonly MovedObject[];
  /** From the old places to the new: columns, rows and tops. */
  readonly by: CellVector;
  /** The selected section among them, whose ring moves with the blocks. */
  readonly ring: Ring | null;
  readonly time: number;
  /** The block layers at the drop; the edit landed once they change. */
  readonly slabs: readonly Slab[];
  readonly landed: boolean;
  /** The world offset of the blocks at their new places. */
  readonly glide: Glide;
}

/** A dropped or moved object waiting for the input and gliding into place (`settle`). */
export interface ObjectSettle {
  readonly kind: ObjectKind;
  readonly before: Spot;
  readonly after: Spot;
  readonly origin: Origin;
  /** Where it was shown at the drop: a world offset from its place before. */
  readonly shown: Vec3;
  readonly time: number;
  /** The frame at which the input first held it at its new place. */
  readonly glideStart: number | null;
}

/** A moved rectangle of cells kept drawn until the blocks change. */
export interface RegionHold {
  readonly rect: Rect;
  readonly z: number;
  readonly by: { readonly x: number; readonly y: number };
  readonly time: number;
  readonly slabs: readonly Slab[];
}

/** A stretched section kept drawn until the blocks change. */
export interface StretchHold {
  readonly cell: Cell;
  readonly top: number;
  readonly side: Side;
  readonly by: number;
  readonly time: number;
  readonly slabs: readonly Slab[];
}

/** Object copies drawn before the input holds them. */
export interface CopyHold {
  readonly copies: readonly LevelObject[];
  readonly origin: Origin;
  readonly objects: readonly LevelObject[];
  readonly time: number;
}

export interface Motion {
  readonly sent: Sent | null;
  /** The offset of the carried blocks and objects while a section, group or region is carried. */
  readonly carried: Glide | null;
  /** The offset of a lifted object from its own place while it is carried. */
  readonly lifted: Glide | null;
  readonly blocks: BlocksApart | null;
  readonly settle: ObjectSettle | null;
  readonly turns: readonly Turn[];
  readonly regionHold: RegionHold | null;
  readonly stretchHold: StretchHold | null;
  readonly copyHold: CopyHold | null;
}

export const NO_MOTION: Motion = Object.freeze({
  sent: null,
  carried: null,
  lifted: null,
  blocks: null,
  settle: null,
  turns: Object.freeze([]) as readonly Turn[],
  regionHold: null,
  stretchHold: null,
  copyHold: null,
});

/** Records the inputs as an edit is emitted (`sending`); called before every emit. */
export function sending(motion: Motion, inputs: LevelInputs, now: number): Motion {
  return { ...motion, sent: { slabs: inputs.slabs, objects: inputs.objects, time: now } };
}

/** Whether the view still waits for an emitted edit: both inputs are the very values sent. */
export function catchingUp(motion: Motion, inputs: LevelInputs, now: number): boolean {
  const sent = motion.sent;
  return (
    sent !== null &&
    now - sent.time < LAND_MS &&
    sent.slabs === inputs.slabs &&
    sent.objects === inputs.objects
  );
}

/** A cell vector as a world offset: rows run against world y. */
export function worldOf(by: CellVector): Vec3 {
  return [by.x + 0, -by.y + 0, by.z + 0];
}
