/** Wheel clicks as zoom steps: a step per 100 pixels, with the rest kept for the next event. */

/** The pixels of one wheel step. */
export const WHEEL_STEP = 100;
const LINE_PIXELS = WHEEL_STEP / 3;
const PAGE_PIXELS = WHEEL_STEP;

/** A wheel event's vertical delta in pixels, whatever it counts (0 pixels, 1 lines, 2 pages). */
export function wheelPixels(deltaY: number, deltaMode: number): number {
  if (deltaMode === 1) return deltaY * LINE_PIXELS;
  if (deltaMode === 2) return deltaY * PAGE_PIXELS;
  return deltaY;
}

/**
 * Adds a delta to the remainder and answers the whole steps it makes and
 * what is left. A turn the other way starts the remainder afresh, so that
 * changing direction answers at once. Down (positive) zooms out: the
 * steps are negative.
 */
export function wheelStep(remainder: number, pixels: number): { steps: number; remainder: number } {
  let r = remainder !== 0 && Math.sign(pixels) !== Math.sign(remainder) ? 0 : remainder;
  r += pixels;
  const n = Math.trunc(r / WHEEL_STEP);
  if (n !== 0) r -= n * WHEEL_STEP;
  return { steps: n === 0 ? 0 : -n, remainder: r };
}
