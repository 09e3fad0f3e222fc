/**
 * Arrow keys in a swatch grid. Material's menu moves on Up and Down and
 * closes submenus on Left and Right, so the grid takes these keys first.
 */

/** Columns of a swatch grid at most. */
export const SWATCH_COLUMNS = 4;

/**
 * The index the key moves to from `index` in a grid of `count` cells and
 * `columns` columns (left and right by one, up and down by a row, all
 * wrapping), or null when the key isn't a grid key or a modifier is held.
 */
export function gridMove(
  event: Pick<KeyboardEvent, 'key' | 'altKey' | 'ctrlKey' | 'metaKey' | 'shiftKey'>,
  index: number,
  count: number,
  columns = SWATCH_COLUMNS,
): number | null {
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey || count === 0) return null;
  const wrap = (n: number) => ((n % count) + count) % count;
  switch (event.key) {
    case 'ArrowLeft':
      return wrap(index - 1);
    case 'ArrowRight':
      return wrap(index + 1);
    case 'ArrowUp':
      return wrap(index - Math.min(columns, count));
    case 'ArrowDown':
      return wrap(index + Math.min(columns, count));
    default:
      return null;
  }
}
