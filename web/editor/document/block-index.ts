/**
 * A read-only index of a slab list's blocks for the 3D view, which asks about
 * single cells many times per frame. Looks sit in one typed array by top,
 * row and column; the block list and the columns are made when first asked.
 */
import { LOOKS, lookOfCode, type LookName, type Slab } from '../../levels/rules';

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

/** One top's looks: see `BlockIndex.layer`. */
export interface LayerLooks {
  readonly columns: number;
  readonly rows: number;
  readonly looks: Uint8Array;
}

/** A code's look as its place in LOOKS plus one; 0 is no block. */
const LOOK_NUMBER = new Map<string, number>();
for (let c = 0; c < 128; c++) {
  const look = lookOfCode(String.fromCharCode(c));
  if (look) LOOK_NUMBER.set(String.fromCharCode(c), LOOKS.indexOf(look) + 1);
}

const NO_TOPS: readonly number[] = Object.freeze([]);

export class BlockIndex {
  /** The tops holding blocks, ascending. */
  readonly tops: readonly number[];
  /** The number of blocks. */
  readonly size: number;
  /** The bounds of every block, or null without blocks. */
  readonly bounds: BlockBounds | null;
  private readonly columns: number;
  private readonly rows: number;
  /** The look numbers by layer index, then row, then column. */
  private readonly cells: Uint8Array;
  /** Layer index of each top, -1 for a top without blocks. */
  private readonly layerOfTop: Int16Array;
  private blockList: IndexedBlock[] | null = null;
  private readonly columnCache = new Map<number, readonly number[]>();

  constructor(slabs: readonly Slab[]) {
    let columns = 0;
    let rows = 0;
    let maxTop = -1;
    for (const slab of slabs) {
      rows = Math.max(rows, slab.rows.length);
      for (const row of slab.rows) columns = Math.max(columns, row.length);
      maxTop = Math.max(maxTop, slab.top);
    }
    const sorted = [...slabs].filter((s) => s.top >= 0).sort((a, b) => a.top - b.top);
    const distinct = [...new Set(sorted.map((s) => s.top))];
    this.columns = columns;
    this.rows = rows;
    this.cells = new Uint8Array(distinct.length * rows * columns);
    this.layerOfTop = new Int16Array(maxTop + 1).fill(-1);
    distinct.forEach((top, i) => (this.layerOfTop[top] = i));
    const tops: number[] = [];
    let size = 0;
    let xMin = Infinity;
    let xMax = -Infinity;
    let yMin = Infinity;
    let yMax = -Infinity;
    for (const slab of sorted) {
      const base = this.layerOfTop[slab.top] * rows * columns;
      let any = false;
      slab.rows.forEach((row, y) => {
        for (let x = 0; x < row.length; x++) {
          const look = LOOK_NUMBER.get(row[x]);
          const at = base + y * columns + x;
          if (look === undefined || this.cells[at] !== 0) continue;
          this.cells[at] = look;
          any = true;
          size++;
          if (x < xMin) xMin = x;
          if (x > xMax) xMax = x;
          if (y < yMin) yMin = y;
          if (y > yMax) yMax = y;
        }
      });
      if (any && tops[tops.length - 1] !== slab.top) tops.push(slab.top);
    }
    this.tops = tops;
    this.size = size;
    this.bounds =
      size === 0
        ? null
        : { xMin, xMax, yMin, yMax, topMin: tops[0], topMax: tops[tops.length - 1] };
  }

  private number(x: number, y: number, top: number): number {
    if (x < 0 || y < 0 || x >= this.columns || y >= this.rows) return 0;
    if (top < 0 || top >= this.layerOfTop.length) return 0;
    const layer = this.layerOfTop[top];
    return layer < 0 ? 0 : this.cells[(layer * this.rows + y) * this.columns + x];
  }

  /**
   * A top's cells row by row, `columns` to a row: each its look's place in
   * LOOKS plus one, 0 for no block; null where no slab has that top. For
   * passes over whole layers, which a call per cell would slow down.
   */
  layer(top: number): LayerLooks | null {
    const layer = top < 0 || top >= this.layerOfTop.length ? -1 : this.layerOfTop[top];
    if (layer < 0) return null;
    const size = this.rows * this.columns;
    return {
      columns: this.columns,
      rows: this.rows,
      looks: this.cells.subarray(layer * size, (layer + 1) * size),
    };
  }

  lookAt(x: number, y: number, top: number): LookName | null {
    const n = this.number(x, y, top);
    return n === 0 ? null : LOOKS[n - 1].name;
  }

  has(x: number, y: number, top: number): boolean {
    return this.number(x, y, top) !== 0;
  }

  /** Every block, by top and then row by row. */
  get blocks(): readonly IndexedBlock[] {
    if (this.blockList === null) {
      const list: IndexedBlock[] = [];
      for (const top of this.tops)
        for (let y = 0; y < this.rows; y++)
          for (let x = 0; x < this.columns; x++) {
            const n = this.number(x, y, top);
            if (n !== 0) list.push({ x, y, top, look: LOOKS[n - 1].name });
          }
      this.blockList = list;
    }
    return this.blockList;
  }

  /** The tops holding a block at the cell, ascending. */
  column(x: number, y: number): readonly number[] {
    if (x < 0 || y < 0 || x >= this.columns || y >= this.rows) return NO_TOPS;
    const key = y * this.columns + x;
    let column = this.columnCache.get(key);
    if (column === undefined) {
      column = this.tops.filter((top) => this.number(x, y, top) !== 0);
      this.columnCache.set(key, column);
    }
    return column;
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
