/**
 * A read-only index of a slab list's blocks for the 3D view, which asks about
 * single cells many times per frame: looks by one number per block, columns
 * by one number per cell.
 */
import { lookOfCode, type LookName, type Slab } from '../../levels/rules';

export interface IndexedBlock {
  readonly x: number;
  readonly y: number;
  readonly top: number;
  readonly look: LookName;
}

/** A run of consecutive tops of one wall look in a column. */
export interface WallRun {
  readonly look: LookName;
  readonly bottomTop: number;
  readonly topTop: number;
}

export interface BlockBounds {
  readonly xMin: number;
  readonly xMax: number;
  readonly yMin: number;
  readonly yMax: number;
  readonly topMin: number;
  readonly topMax: number;
}

const SIDE = 4096;
const cellOf = (x: number, y: number) => y * SIDE + x;
const NO_TOPS: readonly number[] = Object.freeze([]);

export class BlockIndex {
  /** The tops holding blocks, ascending. */
  readonly tops: readonly number[];
  /** Every block, by top and then row by row. */
  readonly blocks: readonly IndexedBlock[];
  /** The bounds of every block, or null without blocks. */
  readonly bounds: BlockBounds | null;
  private readonly looks = new Map<number, Map<number, LookName>>();
  private readonly columns = new Map<number, number[]>();

  constructor(slabs: readonly Slab[]) {
    const blocks: IndexedBlock[] = [];
    const tops: number[] = [];
    const sorted = [...slabs].sort((a, b) => a.top - b.top);
    for (const slab of sorted) {
      let layer = this.looks.get(slab.top);
      const before = blocks.length;
      slab.rows.forEach((row, y) => {
        for (let x = 0; x < row.length; x++) {
          const look = lookOfCode(row[x]);
          if (look === null) continue;
          layer ??= new Map();
          const cell = cellOf(x, y);
          if (layer.has(cell)) continue;
          layer.set(cell, look.name);
          blocks.push({ x, y, top: slab.top, look: look.name });
          const column = this.columns.get(cell);
          if (column) column.push(slab.top);
          else this.columns.set(cell, [slab.top]);
        }
      });
      if (layer !== undefined && !this.looks.has(slab.top)) this.looks.set(slab.top, layer);
      if (blocks.length > before && !tops.includes(slab.top)) tops.push(slab.top);
    }
    this.tops = tops;
    this.blocks = blocks;
    this.bounds = boundsOf(blocks);
  }

  /** The number of blocks. */
  get size(): number {
    return this.blocks.length;
  }

  lookAt(x: number, y: number, top: number): LookName | null {
    return this.looks.get(top)?.get(cellOf(x, y)) ?? null;
  }

  has(x: number, y: number, top: number): boolean {
    return this.lookAt(x, y, top) !== null;
  }

  /** The tops holding a block at the cell, ascending. */
  column(x: number, y: number): readonly number[] {
    if (x < 0 || y < 0 || x >= SIDE) return NO_TOPS;
    return this.columns.get(cellOf(x, y)) ?? NO_TOPS;
  }

  /** The tops of the cell with no block directly above. */
  exposedTops(x: number, y: number): number[] {
    const column = this.column(x, y);
    return column.filter((top, i) => column[i + 1] !== top + 1);
  }

  highestTop(x: number, y: number): number | null {
    const column = this.column(x, y);
    return column.length > 0 ? column[column.length - 1] : null;
  }

  /** The cell's wall blocks (floors and beaches skipped) in runs of one look, bottom first. */
  wallRuns(x: number, y: number): WallRun[] {
    const runs: { look: LookName; bottomTop: number; topTop: number }[] = [];
    for (const top of this.column(x, y)) {
      const look = this.lookAt(x, y, top)!;
      if (look === 'cobblestone' || look === 'marble' || look === 'parquet') continue;
      if (look === 'beach' || look.startsWith('beach-')) continue;
      const last = runs[runs.length - 1];
      if (last !== undefined && last.look === look && last.topTop === top - 1) last.topTop = top;
      else runs.push({ look, bottomTop: top, topTop: top });
    }
    return runs;
  }
}

function boundsOf(blocks: readonly IndexedBlock[]): BlockBounds | null {
  if (blocks.length === 0) return null;
  let xMin = Infinity;
  let xMax = -Infinity;
  let yMin = Infinity;
  let yMax = -Infinity;
  let topMin = Infinity;
  let topMax = -Infinity;
  for (const b of blocks) {
    if (b.x < xMin) xMin = b.x;
    if (b.x > xMax) xMax = b.x;
    if (b.y < yMin) yMin = b.y;
    if (b.y > yMax) yMax = b.y;
    if (b.top < topMin) topMin = b.top;
    if (b.top > topMax) topMax = b.top;
  }
  return { xMin, xMax, yMin, yMax, topMin, topMax };
}
