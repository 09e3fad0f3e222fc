/** The palette's tile columns: how many, and how a splitter drag changes them. */
export const MIN_COLUMNS = 1;
export const MAX_COLUMNS = 5;
export const FIRST_COLUMNS = 2;
/** One tile of 80 pixels and its gap of 2. */
export const COLUMN_TRAVEL = 82;

const clamp = (n: number) => Math.min(MAX_COLUMNS, Math.max(MIN_COLUMNS, n));

/** The columns after a drag of `travel` pixels from a press at `start` columns: one per 82 pixels. */
export function columnsAfterDrag(start: number, travel: number): number {
  return clamp(start + Math.trunc(travel / COLUMN_TRAVEL));
}

/** The columns after a step of the arrow keys. */
export function columnsAfterStep(columns: number, step: number): number {
  return clamp(columns + step);
}
