/** The records of carries at their start, with what each takes along. */
import { spotOf, type Cell, type Draft, type Rect } from '../../editor/document/public-api';
import {
  groupBlocks,
  groupCopySet,
  groupObjects,
  sectionBlocks,
  sectionWithStack,
  type GroupMember,
  type Side,
} from '../../editor/edits/public-api';
import type { LevelObject } from '../../levels/rules';
import {
  ZERO_VECTOR,
  type Drag,
  type ObjectCarry,
  type RegionCarry,
  type StretchDrag,
  type WallCarry,
} from './carry-records';

/** An object carry (`startCarry`), its own spot the first `lastValid`. */
export function objectCarry(drag: Drag, object: LevelObject, copy = false): ObjectCarry {
  return { ...drag, kind: 'object', object, copy, lastValid: spotOf(object) };
}

/**
 * A section carry (`startWallCarry`): the section with its stack and the
 * objects on them; a copy takes the flat section alone.
 */
export function sectionCarry(
  drag: Drag,
  draft: Draft,
  cell: Cell,
  top: number,
  copy = false,
): WallCarry {
  const blocks = copy ? sectionBlocks(draft.slabs, cell, top) : sectionWithStack(draft, cell, top);
  const objects = copy ? [] : groupObjects(draft, [{ kind: 'section', cell, top }]);
  return {
    ...drag,
    kind: 'wall',
    cell: { x: cell.x, y: cell.y },
    top,
    blocks,
    objects,
    members: null,
    pivot: null,
    copy,
    lastValid: ZERO_VECTOR,
  };
}

/** A group carry (`startGroupCarry`); a copy takes `groupCopySet`. */
export function groupCarry(
  drag: Drag,
  draft: Draft,
  members: readonly GroupMember[],
  pressed: { readonly cell: Cell; readonly top: number },
  pivot: { readonly x: number; readonly y: number } | null,
  copy = false,
): WallCarry {
  const set = copy
    ? groupCopySet(draft, members)
    : { blocks: groupBlocks(draft, members), objects: groupObjects(draft, members) };
  return {
    ...drag,
    kind: 'wall',
    cell: { x: pressed.cell.x, y: pressed.cell.y },
    top: pressed.top,
    blocks: set.blocks,
    objects: set.objects,
    members,
    pivot,
    copy,
    lastValid: ZERO_VECTOR,
  };
}

export function regionCarry(drag: Drag, rect: Rect, pressed: Cell): RegionCarry {
  return { ...drag, kind: 'region', rect, pressed: { x: pressed.x, y: pressed.y } };
}

export function stretchDrag(
  drag: Drag,
  cell: Cell,
  top: number,
  cells: readonly Cell[],
  side: Side,
): StretchDrag {
  return {
    ...drag,
    kind: 'stretch',
    cell: { x: cell.x, y: cell.y },
    top,
    cells,
    side,
    lastValid: 0,
  };
}
