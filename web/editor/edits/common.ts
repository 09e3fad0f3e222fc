/** What every edit shares: vectors, numbered blocks, object lookups by cell, and how an edit ends. */
import type { LevelObject } from '../../levels/rules';
import {
  applyBlockGrid,
  cellNumber,
  objectsByCell,
  sameDraft,
  settleDraft,
  type BlockGrid,
  type Draft,
} from '../document/public-api';

/** A move in cells; `z` counts tops and is 0 when absent. */
export interface Vector {
  readonly x: number;
  readonly y: number;
  readonly z?: number;
}

export function deltaZ(by: Vector): number {
  return by.z ?? 0;
}

export function isZero(by: Vector): boolean {
  return by.x === 0 && by.y === 0 && deltaZ(by) === 0;
}

/** One block as the edits handle it. */
export interface Block {
  readonly x: number;
  readonly y: number;
  readonly top: number;
}

/**
 * A number for a block, unique for cells within 256 of the area's corner and
 * tops of -8 to 55 (every target an edit tries lies within that), so hot loops
 * index blocks without building texts.
 */
export function blockNumber(x: number, y: number, top: number): number {
  return (top + 8) * 262144 + (y + 256) * 512 + (x + 256);
}

/** The input itself when the answer doesn't differ from it. */
export function unchangedIf(input: Draft, answer: Draft): Draft {
  return answer === input || sameDraft(input, answer) ? input : answer;
}

/**
 * Writes the grid into `draft` (the input, perhaps grown and with its objects
 * changed) and settles. A draft that was only grown and then left alone
 * answers the input.
 */
export function applyAndSettle(input: Draft, draft: Draft, grid: BlockGrid): Draft {
  const out = applyBlockGrid(draft, grid, input);
  if (out !== draft) return unchangedIf(input, out);
  return unchangedIf(input, settleDraft(draft));
}

/** The objects of each cell, for edits that look at many cells. */
export class ObjectCells {
  private readonly byCell: Map<number, LevelObject[]>;
  constructor(objects: readonly LevelObject[]) {
    this.byCell = objectsByCell(objects);
  }
  at(x: number, y: number): readonly LevelObject[] {
    return this.byCell.get(cellNumber(x, y)) ?? [];
  }
}

export function moved(o: LevelObject, dx: number, dy: number, dz = 0): LevelObject {
  return dx === 0 && dy === 0 && dz === 0 ? o : { ...o, x: o.x + dx, y: o.y + dy, z: o.z + dz };
}
