/**
 * Block sections as the view lists and names them: the cells of one look at
 * one top joined through their sides, named by their first cell (by row,
 * then column) and their top.
 */
import {
  codeAt,
  gridOfSlabs,
  type BlockGrid,
  type Cell,
  type Draft,
} from '../../editor/document/public-api';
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

/** Every section of the level, by top, then by first cell. */
export function levelSections(
  slabs: readonly Slab[],
  columns: number,
  rows: number,
): ViewSection[] {
  const grid: BlockGrid = gridOfSlabs(slabs, columns, rows);
  const tops = [...new Set(slabs.map((s) => s.top))].sort((a, b) => a - b);
  const out: ViewSection[] = [];
  const seen = new Uint8Array(columns * rows);
  for (const top of tops) {
    seen.fill(0);
    for (let y = 0; y < rows; y++)
      for (let x = 0; x < columns; x++) {
        if (seen[y * columns + x] === 1) continue;
        const code = codeAt(grid, x, y, top);
        if (code === null) continue;
        const look = lookNameOfCode(code);
        // The fill keeps its own stack: a 99 × 99 section is too deep to recurse.
        const cells: Cell[] = [];
        const stack: Cell[] = [{ x, y }];
        seen[y * columns + x] = 1;
        while (stack.length > 0) {
          const c = stack.pop()!;
          cells.push(c);
          for (const [dx, dy] of STEPS) {
            const nx = c.x + dx;
            const ny = c.y + dy;
            if (nx < 0 || ny < 0 || nx >= columns || ny >= rows) continue;
            if (seen[ny * columns + nx] === 1 || codeAt(grid, nx, ny, top) !== code) continue;
            seen[ny * columns + nx] = 1;
            stack.push({ x: nx, y: ny });
          }
        }
        if (look === null) continue;
        cells.sort((a, b) => a.y - b.y || a.x - b.x);
        out.push({ top, look, cells });
      }
  }
  return out;
}

const STEPS: readonly (readonly [number, number])[] = [
  [0, -1],
  [-1, 0],
  [1, 0],
  [0, 1],
];
