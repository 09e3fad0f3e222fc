/** The clock of the view's motion: one easing and three durations, all in milliseconds of the frame's time. */

/** A glide of something carried, dropped or moved into place. */
export const GLIDE_MS = 120;
/** A turned object's spin. */
export const TURN_MS = 180;
/** The longest wait for an emitted edit to come back as new inputs. */
export const LAND_MS = 4 * GLIDE_MS;

/** Ease-out cubic over k from 0 to 1 (clamped). */
export function easeOut(k: number): number {
  const t = Math.min(1, Math.max(0, k));
  return 1 - (1 - t) ** 3;
}
