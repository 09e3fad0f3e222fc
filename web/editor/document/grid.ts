/**
 * The working block grid that edits write into, the keys that index cells
 * and blocks, and the rectangle helpers. A grid row stays the slab's own text
 * until something writes into it, so building a grid of a full level costs
 * one reference per row, and writing it back compares only the rows touched.
 */
import type { Slab } from '../../levels/rules';
import type { Cell, Draft, Rect } from './draft';

/** A row of single characters: the slab's text until written, then its characters. */
export type GridRow = string | string[];

export interface BlockGrid {
  readonly columns: number;
  readonly rows: number;
  /** Top → one row per area row; a space is no block. */
  readonly layers: Map<number, GridRow[]>;
}

export function blockGrid(draft: Draft): BlockGrid {
  return gridOfSlabs(draft.slabs, draft.area.columns, draft.area.rows);
}

export function gridOfSlabs(slabs: readonly Slab[], columns: number, rows: number): BlockGrid {
  const layers = new Map<number, GridRow[]>();
  for (const slab of slabs) if (!layers.has(slab.top)) layers.set(slab.top, [...slab.rows]);
  return { columns, rows, layers };
}

/** The block code at a cell, or null for a space, a missing layer or a cell outside. */
export function codeAt(grid: BlockGrid, x: number, y: number, top: number): string | null {
  const row = grid.layers.get(top)?.[y];
  if (row === undefined || x < 0 || x >= grid.columns) return null;
  const code = row[x];
  return code === undefined || code === ' ' ? null : code;
}

export function hasBlockAt(grid: BlockGrid, x: number, y: number, top: number): boolean {
  return codeAt(grid, x, y, top) !== null;
}

/** Writes one cell (a space clears it); cells outside the grid are ignored. */
export function setCodeAt(grid: BlockGrid, x: number, y: number, top: number, code: string): void {
  if (x < 0 || y < 0 || x >= grid.columns || y >= grid.rows) return;
  let layer = grid.layers.get(top);
  if (layer === undefined) {
    if (code === ' ') return;
    layer = Array.from({ length: grid.rows }, () => ' '.repeat(grid.columns));
    grid.layers.set(top, layer);
  }
  let row = layer[y];
  if (row[x] === code) return;
  if (typeof row === 'string') {
    row = row.split('');
    layer[y] = row;
  }
  row[x] = code;
}

/** The tops holding a block at a cell, ascending. */
export function columnTops(grid: BlockGrid, x: number, y: number): number[] {
  const tops: number[] = [];
  for (const [top, layer] of grid.layers) {
    const code = layer[y]?.[x];
    if (code !== undefined && code !== ' ') tops.push(top);
  }
  return tops.sort((a, b) => a - b);
}

export function rowText(row: GridRow): string {
  return typeof row === 'string' ? row : row.join('');
}

export function cellKey(x: number, y: number): string {
  return `${x},${y}`;
}

export function blockKey(x: number, y: number, top: number): string {
  return `${x},${y},${top}`;
}

export function insideArea(draft: Draft, cell: Cell): boolean {
  return cell.x >= 0 && cell.y >= 0 && cell.x < draft.area.columns && cell.y < draft.area.rows;
}

/** The part of the rectangle inside the area (area-relative), or null. */
export function clipToArea(draft: Draft, rect: Rect): Rect | null {
  const x = Math.max(0, rect.x);
  const y = Math.max(0, rect.y);
  const right = Math.min(draft.area.columns, rect.x + rect.columns);
  const bottom = Math.min(draft.area.rows, rect.y + rect.rows);
  return right > x && bottom > y ? { x, y, columns: right - x, rows: bottom - y } : null;
}

/** The rectangle's cells row by row. */
export function rectCells(rect: Rect): Cell[] {
  const cells: Cell[] = [];
  for (let y = rect.y; y < rect.y + rect.rows; y++)
    for (let x = rect.x; x < rect.x + rect.columns; x++) cells.push({ x, y });
  return cells;
}

export function inRect(rect: Rect, cell: Cell): boolean {
  return (
    cell.x >= rect.x &&
    cell.y >= rect.y &&
    cell.x < rect.x + rect.columns &&
    cell.y < rect.y + rect.rows
  );
}
