/** What keeps a carried section, group or stretch from its place: the collisions the edits would refuse. */
import type { Cell, Draft } from '../../editor/document/public-api';
import {
  groupCopyBlocked,
  groupMoveBlocked,
  isVerticalSide,
  sectionCopyBlocked,
  sectionMoveBlocked,
  stretchBlockedCells,
  stretchCells,
  verticalStretchBlocked,
  type Block,
} from '../../editor/edits/public-api';
import type { LevelObject } from '../../levels/rules';
import type { CellVector, StretchDrag, WallCarry } from './carry-records';

export interface Collisions {
  readonly blocks: readonly Block[];
  readonly objects: readonly LevelObject[];
}

const NONE: Collisions = Object.freeze({ blocks: [], objects: [] });

/** The collisions of a section or group carry moved by `by` (`wallBlocked` when not empty); marked red at their heights. */
export function wallCollisions(draft: Draft, carry: WallCarry, by: CellVector): Collisions {
  if (by.x === 0 && by.y === 0 && by.z === 0) return NONE;
  if (carry.members !== null)
    return carry.copy
      ? groupCopyBlocked(draft, carry.members, by)
      : groupMoveBlocked(draft, carry.members, by);
  const blocks = carry.copy
    ? sectionCopyBlocked(draft, carry.blocks, by)
    : sectionMoveBlocked(draft, carry.blocks, by);
  return blocks.length === 0 ? NONE : { blocks, objects: [] };
}

export function wallBlocked(collisions: Collisions): boolean {
  return collisions.blocks.length > 0 || collisions.objects.length > 0;
}

/**
 * The cells that keep a section from stretching by `by` (`stretchBlockedCells`
 * sideways, or its vertical counterpart); shrinking is never blocked, as
 * `stretchBy` already keeps one line.
 */
export function stretchCollisions(draft: Draft, drag: StretchDrag, by: number): Cell[] {
  if (by === 0) return [];
  if (isVerticalSide(drag.side))
    return verticalStretchBlocked(draft, drag.cells, drag.top, drag.side, by);
  if (by < 0) return [];
  return stretchBlockedCells(draft, stretchCells(drag.cells, drag.side, by).gained, drag.top);
}
