/**
 * The outline's reach and the part of the screen its passes draw: plain
 * functions of the pixel ratio, the targets' boxes and the camera.
 */
import { Vector4, type Camera } from 'three';

import type { GuideBox } from './guides';

/** How far the outline search looks, in drawing pixels: the band and rim with a pixel to spare. */
export function outlineReach(pixelRatio: number): number {
  return Math.min(16, Math.ceil(4.5 * pixelRatio) + 1);
}

/** A rectangle of drawing pixels, y counted from the bottom as WebGL's scissor counts it. */
export interface PixelRect {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

const corner = new Vector4();

/**
 * The boxes' screen rectangle grown by reach + 1 and clamped to the view; the
 * whole view when a corner lies behind the camera; null without boxes or when
 * nothing of it is on screen.
 */
export function outlineRect(
  boxes: readonly GuideBox[],
  camera: Camera,
  width: number,
  height: number,
  reach: number,
): PixelRect | null {
  if (boxes.length === 0 || width <= 0 || height <= 0) return null;
  camera.updateMatrixWorld();
  let xMin = Infinity;
  let xMax = -Infinity;
  let yMin = Infinity;
  let yMax = -Infinity;
  for (const box of boxes)
    for (let i = 0; i < 8; i++) {
      corner
        .set(
          i & 1 ? box.max[0] : box.min[0],
          i & 2 ? box.max[1] : box.min[1],
          i & 4 ? box.max[2] : box.min[2],
          1,
        )
        .applyMatrix4(camera.matrixWorldInverse)
        .applyMatrix4(camera.projectionMatrix);
      if (corner.w <= 0) return { x: 0, y: 0, width, height };
      const x = ((corner.x / corner.w + 1) / 2) * width;
      const y = ((corner.y / corner.w + 1) / 2) * height;
      xMin = Math.min(xMin, x);
      xMax = Math.max(xMax, x);
      yMin = Math.min(yMin, y);
      yMax = Math.max(yMax, y);
    }
  const grow = reach + 1;
  // A hair of slack, so that a corner on a pixel border doesn't claim the next pixel.
  const e = 1e-6;
  const x0 = Math.max(0, Math.floor(xMin + e) - grow);
  const x1 = Math.min(width, Math.ceil(xMax - e) + grow);
  const y0 = Math.max(0, Math.floor(yMin + e) - grow);
  const y1 = Math.min(height, Math.ceil(yMax - e) + grow);
  if (x1 <= x0 || y1 <= y0) return null;
  return { x: x0, y: y0, width: x1 - x0, height: y1 - y0 };
}
