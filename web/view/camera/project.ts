/** A world point's place on the view, in the host's CSS pixels. */
import { Vector3, type Camera } from 'three';

import type { Vec3 } from '../sun';

/**
 * The CSS pixel of the host (from its top left) where `point` shows, for a
 * view of `size` CSS pixels: the drawing buffer's pixel ratio plays no part.
 */
export function project(
  camera: Camera,
  point: Vec3,
  size: { readonly width: number; readonly height: number },
): { x: number; y: number } {
  camera.updateMatrixWorld();
  const ndc = new Vector3(...point).project(camera);
  return { x: ((ndc.x + 1) / 2) * size.width, y: ((1 - ndc.y) / 2) * size.height };
}
