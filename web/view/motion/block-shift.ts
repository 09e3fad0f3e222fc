/**
 * Finding one shift that explains a change of the block layers, so that the
 * blocks an arrow key, an undo or a redo moved can glide from their old places.
 */
import type { BlockIndex, IndexedBlock } from '../../editor/document/public-api';
import type { LookName } from '../../levels/rules';
import type { CellVector } from '../carry/carry-records';

/** The block layers with the corner of the area their cells count from. */
export interface BlockLayers {
  readonly index: BlockIndex;
  readonly area: { readonly x: number; readonly y: number };
}

export interface BlockShift {
  /** Columns, rows and tops. */
  readonly by: CellVector;
  /** Every block that moved, at its new place in the new area's cells, by top, row, column. */
  readonly moved: readonly IndexedBlock[];
}

/** How many appeared blocks nearest the first disappeared one give candidates. */
const NEAREST = 256;
/** How many of the shortest candidates are tried. */
const TRIED = 64;
/** A chain can't be longer than the level is wide or tall. */
const LONGEST_CHAIN = 256;

const key = (x: number, y: number, top: number) => `${x},${y},${top}`;

/** The vector and every whole fraction of it: v / k for each k dividing all components. */
export function wholeFractions(v: CellVector): CellVector[] {
  const largest = Math.max(Math.abs(v.x), Math.abs(v.y), Math.abs(v.z));
  const out: CellVector[] = [];
  for (let k = 1; k <= largest; k++)
    if (v.x % k === 0 && v.y % k === 0 && v.z % k === 0)
      out.push({ x: v.x / k + 0, y: v.y / k + 0, z: v.z / k + 0 });
  return out;
}

const lengthOf = (v: CellVector) => v.x * v.x + v.y * v.y + v.z * v.z;

/**
 * The shift carrying every disappeared block onto an appeared block of the
 * same look, or none. A block may move into a place another moved block
 * left; such chains are followed, so a row moved one cell along shows only
 * its two ends changed and is still found.
 */
export function findBlockShift(before: BlockLayers, after: BlockLayers): BlockShift | null {
  const ox = before.area.x - after.area.x;
  const oy = before.area.y - after.area.y;
  const oldLook = (x: number, y: number, top: number) => before.index.lookAt(x - ox, y - oy, top);
  const newLook = (x: number, y: number, top: number) => after.index.lookAt(x, y, top);
  const gone: IndexedBlock[] = [];
  for (const b of before.index.blocks) {
    const x = b.x + ox;
    const y = b.y + oy;
    if (newLook(x, y, b.top) !== b.look) gone.push({ x, y, top: b.top, look: b.look });
  }
  if (gone.length === 0) return null;
  const came: IndexedBlock[] = [];
  for (const b of after.index.blocks)
    if (oldLook(b.x, b.y, b.top) !== b.look) {
      came.push(b);
      if (came.length > gone.length) return null;
    }
  if (came.length !== gone.length) return null;
  const first = gone[0];
  const distance = (b: IndexedBlock) =>
    lengthOf({ x: b.x - first.x, y: b.y - first.y, z: b.top - first.top });
  const nearest = [...came].sort((a, b) => distance(a) - distance(b)).slice(0, NEAREST);
  const candidates = new Map<string, CellVector>();
  for (const b of nearest) {
    const v = { x: b.x - first.x, y: b.y - first.y, z: b.top - first.top };
    if (lengthOf(v) === 0) continue;
    for (const f of wholeFractions(v)) candidates.set(key(f.x, f.y, f.z), f);
  }
  const tried = [...candidates.values()]
    .sort((a, b) => lengthOf(a) - lengthOf(b) || a.z - b.z || a.y - b.y || a.x - b.x)
    .slice(0, TRIED);
  const cameAt = new Map<string, LookName>(came.map((b) => [key(b.x, b.y, b.top), b.look]));
  for (const by of tried) {
    const moved = followChains(gone, by, cameAt, oldLook, newLook);
    if (moved !== null)
      return { by, moved: moved.sort((a, b) => a.top - b.top || a.y - b.y || a.x - b.x) };
  }
  return null;
}

function followChains(
  gone: readonly IndexedBlock[],
  by: CellVector,
  cameAt: ReadonlyMap<string, LookName>,
  oldLook: (x: number, y: number, top: number) => LookName | null,
  newLook: (x: number, y: number, top: number) => LookName | null,
): IndexedBlock[] | null {
  const reached = new Set<string>();
  const moved: IndexedBlock[] = [];
  for (const block of gone) {
    let { x, y, top } = block;
    for (let step = 0; ; step++) {
      if (step === LONGEST_CHAIN) return null;
      x += by.x;
      y += by.y;
      top += by.z;
      const k = key(x, y, top);
      const look = cameAt.get(k);
      if (look !== undefined) {
        // Each appeared block is reached once, by a block of its own look.
        if (look !== block.look || reached.has(k)) return null;
        reached.add(k);
        moved.push({ x, y, top, look });
        break;
      }
      // Otherwise the place must have held a block of the same look that moved on in turn.
      if (oldLook(x, y, top) !== block.look || newLook(x, y, top) !== block.look) return null;
      moved.push({ x, y, top, look: block.look });
    }
  }
  return moved;
}
