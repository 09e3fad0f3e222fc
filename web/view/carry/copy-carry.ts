/**
 * Carrying a copy of the selection (the key D and the item menu's
 * Duplicate): where it starts, what it carries, and what putting it down
 * emits. A copy follows any pointer with no button held, so it is a carry
 * of its own beside the pointer's gestures; a left press puts it down.
 */
import { spotOf, type Draft, type Spot } from '../../editor/document/public-api';
import { sectionCells, type GroupMember, type SectionBlock } from '../../editor/edits/public-api';
import type { LevelObject } from '../../levels/rules';
import type { Speech } from '../keys/speech';
import type { ViewOutput } from '../keys/outputs';
import { shiftSelection, type Selection } from '../keys/selection';
import { sectionAt } from '../keys/sections';
import { itemsDuplicated } from '../keys/texts';
import {
  ZERO_VECTOR,
  type CellVector,
  type ObjectCarry,
  type PagePoint,
  type WallCarry,
} from './carry-records';
import { groupCarry, objectCarry, sectionCarry } from './carry-start';
import { carryTarget, dropSpot, type CarryRules } from './carry-target';
import { copyDrag, copySourcePoint, type CopySource } from './copy-start';
import type { Ray } from './drag-plane';
import { wallDropVector } from './wall-by';
import type { MotionShown } from '../motion/shown';
import type { Vec3 } from '../sun';

const ORIGIN: Vec3 = [0, 0, 0];

/** A copy being carried: an object's, or a section's or group's blocks and objects. */
export type CopyCarry = ObjectCarry | WallCarry;

/**
 * What a copy of the selection is made of; none for nothing, a cells
 * selection, or a selection that no longer resolves. A group copies only
 * when every member still resolves (`actingGroup`), passed in as `members`.
 */
export function copySourceOf(
  draft: Draft,
  selection: Selection,
  members: readonly GroupMember[] | null,
): CopySource | null {
  switch (selection.kind) {
    case 'object': {
      const object = draft.objects.find((o) => sameSpot(spotOf(o), selection.spot));
      return object === undefined ? null : { kind: 'object', object };
    }
    case 'section': {
      const section = sectionAt(draft, selection.cell, selection.top);
      return section === null ? null : { kind: 'section', cells: section.cells, top: section.top };
    }
    case 'group': {
      if (members === null) return null;
      const sections = members.flatMap((m) =>
        m.kind === 'section' ? [{ cells: sectionCells(draft, m.cell, m.top), top: m.top }] : [],
      );
      const objects = members.flatMap((m) => {
        if (m.kind !== 'object') return [];
        const o = draft.objects.find((p) => sameSpot(spotOf(p), m.spot));
        return o === undefined ? [] : [o];
      });
      return { kind: 'group', sections, objects };
    }
    default:
      return null;
  }
}

function sameSpot(a: Spot, b: Spot): boolean {
  return a.x === b.x && a.y === b.y && a.z === b.z && a.layer === b.layer;
}

/**
 * The carry of a copy started at a canvas point whose ray is `ray`: its
 * offset puts the copy under that point. The drag plane is the height the
 * start point was taken at (`copySourcePoint`), measured from the source's
 * own place there, so a copy started off the view starts on its source.
 */
export function startCopy(
  draft: Draft,
  selection: Selection,
  source: CopySource,
  ray: Ray | null,
  page: PagePoint,
): CopyCarry | null {
  const place = copySourcePoint(source, draft.area);
  if (place === null) return null;
  const from = { x: place[0], y: place[1] };
  const drag = copyDrag(from, place[2], ray, page);
  switch (source.kind) {
    case 'object':
      return objectCarry(drag, source.object, true);
    case 'section': {
      if (selection.kind !== 'section') return null;
      return sectionCarry(drag, draft, selection.cell, selection.top, true);
    }
    case 'group': {
      if (selection.kind !== 'group') return null;
      // Pressed at the rounded middle of the group's box, at the plane's height.
      const cell = {
        x: Math.round(from.x - draft.area.x) + 0,
        y: Math.round(-from.y - draft.area.y) + 0,
      };
      return groupCarry(drag, draft, selection.members, { cell, top: place[2] }, null, true);
    }
  }
}

/** What putting a copy down asks of the view. */
export interface PutDown {
  readonly emit: ViewOutput;
  /** The copy, selected. */
  readonly selection: Selection;
  /** Said once the editor hands back the copy. */
  readonly speech: Speech;
  /** Object copies drawn at once, at their new places (`holdCopies`). */
  readonly copies: readonly LevelObject[];
  /** The copied blocks at their new places, for the landing animation; none for an object. */
  readonly blocks: readonly SectionBlock[];
  readonly by: CellVector;
}

function moved<T extends { x: number; y: number }>(p: T, by: CellVector): T {
  return { ...p, x: p.x + by.x + 0, y: p.y + by.y + 0 };
}

/**
 * Putting the copy down (`putDownCopy`): an object at its valid target, else
 * at the last valid spot; a section or group by its vector, the last
 * unblocked one when blocked. Nothing when the copy would land on its
 * source (a copy put down where it started adds nothing).
 */
export function putDownCopy(carry: CopyCarry, blocked: boolean, rules: CarryRules): PutDown | null {
  if (carry.kind === 'object') {
    const source = carry.object;
    const to = dropSpot(carry, carryTarget(carry, rules));
    if (sameSpot(to, spotOf(source))) return null;
    const copy: LevelObject = { ...source, x: to.x + 0, y: to.y + 0, z: to.z + 0 };
    return {
      emit: { name: 'duplicate', event: copy },
      selection: { kind: 'object', spot: spotOf(copy) },
      speech: { kind: 'object', spot: spotOf(copy) },
      copies: [copy],
      blocks: [],
      by: ZERO_VECTOR,
    };
  }
  const by = wallDropVector(carry, blocked);
  if (by.x === 0 && by.y === 0 && by.z === 0) return null;
  const blocks = carry.blocks.map((b) => ({ ...moved(b, by), top: b.top + by.z }));
  const copies = carry.objects.map((o) => ({ ...moved(o, by), z: o.z + by.z }));
  if (carry.members === null) {
    const cell = moved(carry.cell, by);
    const top = carry.top + by.z;
    return {
      emit: { name: 'duplicateBlocks', event: { cell: carry.cell, top: carry.top, by } },
      selection: { kind: 'section', cell, top },
      speech: { kind: 'section', cell, top },
      copies: [],
      blocks,
      by,
    };
  }
  const members = carry.members;
  return {
    emit: { name: 'groupEdit', event: { members, edit: { kind: 'duplicate', by } } },
    selection: shiftSelection({ kind: 'group', members }, by.x, by.y, by.z),
    speech: { kind: 'text', text: itemsDuplicated(members.length) },
    copies,
    blocks,
    by,
  };
}

/** What the frame draws of a carried copy: at its source's places, shown at an offset. */
export interface CopyShown {
  readonly blocks: readonly SectionBlock[];
  readonly objects: readonly LevelObject[];
  /** An object copy rides the lifted offset; blocks and a group's objects the carried one. */
  readonly lifted: boolean;
}

export function copyShown(carry: CopyCarry): CopyShown {
  return carry.kind === 'object'
    ? { blocks: [], objects: [carry.object], lifted: true }
    : { blocks: carry.blocks, objects: carry.objects, lifted: false };
}

/** What the frame draws at a frame besides the level: object offsets, extra objects, copied blocks. */
export interface CopyDrawing {
  /** The motion's object offsets, with the carried copies' added. */
  readonly offsets: ReadonlyMap<LevelObject, Vec3>;
  /** Objects drawn beside the level's: copies just put down, then the carried ones. */
  readonly extra: readonly LevelObject[];
  /** The carried copy's blocks at their source places, drawn at `blockOffset`. */
  readonly blocks: readonly SectionBlock[];
  readonly blockOffset: Vec3;
}

/**
 * How a carried copy is drawn at a frame: its objects as objects of their
 * own (so the sources keep their places) at the lifted offset for an
 * object's copy, else at the carried offset with the blocks.
 */
export function copyDrawing(
  copy: CopyShown | null,
  shown: Pick<MotionShown, 'objectOffsets' | 'extraObjects' | 'carried' | 'lifted'>,
): CopyDrawing {
  if (copy === null)
    return {
      offsets: shown.objectOffsets,
      extra: shown.extraObjects,
      blocks: [],
      blockOffset: ORIGIN,
    };
  const at = (copy.lifted ? shown.lifted : shown.carried) ?? ORIGIN;
  const copies = copy.objects.map((o) => ({ ...o }));
  const offsets = new Map(shown.objectOffsets);
  for (const c of copies) offsets.set(c, at);
  return {
    offsets,
    extra: [...shown.extraObjects, ...copies],
    blocks: copy.blocks,
    blockOffset: shown.carried ?? ORIGIN,
  };
}
