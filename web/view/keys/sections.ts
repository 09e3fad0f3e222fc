/**
 * Block sections as the view lists and names them: the cells of one look at
 * one top joined through their sides, named by their first cell (by row,
 * then column) and their top.
 */
import type { Cell, Draft } from '../../editor/document/public-api';
import { sectionCells } from '../../editor/edits/public-api';
import { lookNameOfCode, type LookName, type Slab } from '../../levels/rules';

export interface ViewSection {
  readonly top: number;
  readonly look: LookName;
  /** Sorted by row, then column; the first is the section's name. */
  readonly cells: readonly Cell[];
}

export function sectionKey(first: Cell, top: number): string {
  return `${first.x},${first.y},${top}`;
}

/** The section at the top holding the cell, or null without a block there. */
export function sectionAt(draft: Draft, cell: Cell, top: number): ViewSection | null {
  const cells = sectionCells(draft, cell, top);
  if (cells.length === 0) return null;
  const slab = draft.slabs.find((s) => s.top === top);
  const look = lookNameOfCode(slab?.rows[cell.y]?.[cell.x] ?? ' ');
  return look === null ? null : { top, look, cells };
}

/** The tile a look is painted with and the colour it carries. */
export function tileOfLook(look: LookName): { tile: string; color: string | null } {
  if (look === 'tech' || look.startsWith('tech-'))
    return { tile: 'tech', color: look === 'tech' ? 'copper' : look.slice(5) };
  if (look === 'beach' || look.startsWith('beach-'))
    return { tile: 'beach', color: look === 'beach' ? 'sand' : look.slice(6) };
  return { tile: look, color: null };
}

/**
 * Every section of the level, by top, then by first cell. A full level of
 * one-cell sections has 362,637 of them, so this walks the slab rows
 * directly, with its own stack of cell numbers (a 99 × 99 section is too deep
 * to recurse). Of several slabs at one top the first is taken.
 */
export function levelSections(
  slabs: readonly Slab[],
  columns: number,
  rows: number,
): ViewSection[] {
  const out: ViewSection[] = [];
  for (const slab of slabsByTop(slabs)) out.push(...slabSections(slab, columns, rows));
  return out;
}

/** The slabs by top, the first of several at one top only. */
export function slabsByTop(slabs: readonly Slab[]): Slab[] {
  const byTop = [...slabs].sort((a, b) => a.top - b.top);
  return byTop.filter((slab, i) => i === 0 || byTop[i - 1].top !== slab.top);
}

/** The sections of one slab, by first cell: they depend on its rows only. */
export function slabSections(slab: Slab, columns: number, rows: number): ViewSection[] {
  const out: ViewSection[] = [];
  const size = columns * rows;
  const seen = new Uint8Array(size);
  const stack = new Int32Array(size);
  const found = new Int32Array(size);
  const codes = new Uint16Array(size);
  for (let y = 0; y < rows; y++) {
    const row = slab.rows[y] ?? '';
    const n = Math.min(row.length, columns);
    for (let x = 0; x < n; x++) codes[y * columns + x] = row.charCodeAt(x);
  }
  for (let start = 0; start < size; start++) {
    const code = codes[start];
    if (seen[start] === 1 || code === 0 || code === SPACE) continue;
    seen[start] = 1;
    let top = 0;
    let count = 0;
    stack[top++] = start;
    while (top > 0) {
      const c = stack[--top];
      found[count++] = c;
      const x = c % columns;
      if (c >= columns) top = visit(c - columns, code, codes, seen, stack, top);
      if (x > 0) top = visit(c - 1, code, codes, seen, stack, top);
      if (x < columns - 1) top = visit(c + 1, code, codes, seen, stack, top);
      if (c + columns < size) top = visit(c + columns, code, codes, seen, stack, top);
    }
    const look = lookNameOfCode(String.fromCharCode(code));
    if (look === null) continue;
    // Cell numbers run row by row, so numeric order is by row, then column.
    const numbers =
      count === 1 ? [found[0]] : Array.from(found.subarray(0, count)).sort((a, b) => a - b);
    const cells = numbers.map((n) => ({ x: n % columns, y: (n - (n % columns)) / columns }));
    out.push({ top: slab.top, look, cells });
  }
  return out;
}

const SPACE = 32;

function visit(
  c: number,
  code: number,
  codes: Uint16Array,
  seen: Uint8Array,
  stack: Int32Array,
  top: number,
): number {
  if (seen[c] === 1 || codes[c] !== code) return top;
  seen[c] = 1;
  stack[top] = c;
  return top + 1;
}
