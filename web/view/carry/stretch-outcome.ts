/**
 * What a stretch put down comes to: the section's top or cells afterwards,
 * counted in the area after the stretch (which may have grown), and where
 * the selection goes. The announcement's numbers come from here.
 */
import type { Cell, Draft } from '../../editor/document/public-api';
import {
  cellsBounds,
  isVerticalSide,
  sectionCells,
  stretchCells,
  stretchSectionBy,
  type Side,
} from '../../editor/edits/public-api';

export type StretchOutcome =
  | {
      readonly kind: 'vertical';
      readonly side: 'up' | 'down';
      /** The section's top moved by the amount: "stretched up to top {top}". */
      readonly top: number;
    }
  | {
      readonly kind: 'sideways';
      /** The selected cell, or the first of the new cells when it was lost; in the area after. */
      readonly selected: Cell;
      readonly columns: number;
      readonly rows: number;
      /** The new cells' first column and row, counted from 1 in the area after. */
      readonly column: number;
      readonly row: number;
    };

/** The outcome of stretching the section at `cell` and `top` by `by`, or none when the stretch changes nothing. */
export function stretchOutcome(
  draft: Draft,
  cell: Cell,
  top: number,
  side: Side,
  by: number,
): StretchOutcome | null {
  if (by === 0) return null;
  const after = stretchSectionBy(draft, cell, top, side, by);
  if (after === draft) return null;
  if (isVerticalSide(side))
    return {
      kind: 'vertical',
      side: side as 'up' | 'down',
      top: side === 'up' ? top + by : top - by,
    };
  const cells = sectionCells(draft, cell, top);
  const { gained, lost } = stretchCells(cells, side, by);
  const gone = new Set(lost.map((c) => `${c.x},${c.y}`));
  const dx = draft.area.x - after.area.x;
  const dy = draft.area.y - after.area.y;
  const now = [...cells.filter((c) => !gone.has(`${c.x},${c.y}`)), ...gained]
    .map((c) => ({ x: c.x + dx + 0, y: c.y + dy + 0 }))
    .sort((a, b) => a.y - b.y || a.x - b.x);
  const b = cellsBounds(now);
  const selected = gone.has(`${cell.x},${cell.y}`)
    ? now[0]
    : { x: cell.x + dx + 0, y: cell.y + dy + 0 };
  return {
    kind: 'sideways',
    selected,
    columns: b.right - b.left,
    rows: b.bottom - b.top,
    column: b.left + 1,
    row: b.top + 1,
  };
}
