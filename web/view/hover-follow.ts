/**
 * The hit under the pointer is worked out on pointer events; a wheel zoom
 * or a camera key moves the picture under a pointer that stands still, so
 * a frame that moved the camera works the hover out once more.
 */
import type { PointerState } from './pointer';

/** Whether the camera version `version` (the frame loop's `viewVersion`) asks for the hover again, after `seen`. */
export function hoverFollowsCamera(
  seen: number,
  version: number,
  state: Pick<PointerState, 'point' | 'gesture'>,
): boolean {
  // The first frame has no hover to follow yet; a drag works its own out on every move.
  return version !== seen && version > 0 && state.point !== null && state.gesture === null;
}
