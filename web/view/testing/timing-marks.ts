/**
 * Performance measures of the view's passes, in the test build only, where
 * the editor-page tests and benches read them back with
 * `performance.getEntriesByName(name)` and clear what they have read: the
 * page keeps every measure until then. Elsewhere the passes run untimed.
 */
import { buildSettings } from '../../core/build-settings';
import type { FrameClock } from '../frame/frame-loop';

/** The measure of one drawn frame of the view. */
export const FRAME_MEASURE = 'view-frame';
/** The measure of one placing pass of the accessible buttons. */
export const BUTTONS_MEASURE = 'view-buttons';

/** Runs `pass`, in the test build as a measure named `name`. */
export function measured<T>(name: string, pass: () => T, on = buildSettings.testSeams): T {
  if (!on) return pass();
  const start = performance.now();
  try {
    return pass();
  } finally {
    performance.measure(name, { start, end: performance.now() });
  }
}

/** The clock with each frame it runs measured, in the test build. */
export function measuredFrames(clock: FrameClock, on = buildSettings.testSeams): FrameClock {
  if (!on) return clock;
  const frame = (run: () => void) => () => measured(FRAME_MEASURE, run, true);
  return {
    ...clock,
    frame: (run) => clock.frame(frame(run)),
    frameNow: (run) => clock.frameNow(frame(run)),
  };
}
