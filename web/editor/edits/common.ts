/** What every edit shares: vectors, numbered blocks, object lookups by cell, and how an edit ends. */
import { MAX_SLAB_TOP, compareObjects, type LevelObject } from '../../levels/rules';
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

/**
 * A set of blocks inside an area, one byte per block position: sections of a
 * full level hold hundreds of thousands of blocks, too many for a Set.
 */
export class BlockSet {
  private readonly bytes: Uint8Array;
  constructor(
    private readonly columns: number,
    private readonly rows: number,
  ) {
    this.bytes = new Uint8Array((MAX_SLAB_TOP + 1) * rows * columns);
  }
  private at(x: number, y: number, top: number): number {
    if (x < 0 || y < 0 || x >= this.columns || y >= this.rows || top < 0 || top > MAX_SLAB_TOP)
      return -1;
    return (top * this.rows + y) * this.columns + x;
  }
  has(x: number, y: number, top: number): boolean {
    const i = this.at(x, y, top);
    return i >= 0 && this.bytes[i] === 1;
  }
  /** Adds the block; false when it was there already or lies outside. */
  add(x: number, y: number, top: number): boolean {
    const i = this.at(x, y, top);
    if (i < 0 || this.bytes[i] === 1) return false;
    this.bytes[i] = 1;
    return true;
  }
}

/**
 * The objects in level order: `kept` already is, `added` joins it. Sorting
 * only the few added and merging keeps an edit of one object of thousands cheap.
 */
export function mergeObjects(
  kept: readonly LevelObject[],
  added: readonly LevelObject[],
): LevelObject[] {
  if (added.length === 0) return [...kept];
  const extra = [...added].sort(compareObjects);
  const out: LevelObject[] = [];
  let i = 0;
  let j = 0;
  while (i < kept.length || j < extra.length) {
    if (j >= extra.length || (i < kept.length && compareObjects(kept[i], extra[j]) <= 0))
      out.push(kept[i++]);
    else out.push(extra[j++]);
  }
  return out;
}
