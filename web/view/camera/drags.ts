/**
 * The maths of the camera drags: an orbit turns by the share of the view
 * the pointer crossed, and a pan keeps the grabbed ground point under the
 * pointer.
 */
import { Vector3, type Camera } from 'three';

import type { Vec3 } from '../sun';

/** Pixels the pointer must move from its press before a drag does anything. */
export const DRAG_THRESHOLD = 4;
export const MIN_ORBIT_PITCH = 5;
export const MAX_ORBIT_PITCH = 90;

export interface Orbit {
  readonly yaw: number;
  readonly pitch: number;
}

/** Whether the pointer has left the press's neighbourhood. */
export function pastThreshold(start: { x: number; y: number }, x: number, y: number): boolean {
  return Math.hypot(x - start.x, y - start.y) >= DRAG_THRESHOLD;
}

/**
 * The orbit after a move by (dx, dy) CSS pixels in a view of that size: the
 * whole width turns once round (dragging right turns the level with the
 * pointer), the whole height tilts by 90°, between 5° and 90°.
 */
export function orbitBy(from: Orbit, dx: number, dy: number, width: number, height: number): Orbit {
  return {
    yaw: from.yaw - (360 * dx) / width,
    pitch: Math.min(MAX_ORBIT_PITCH, Math.max(MIN_ORBIT_PITCH, from.pitch + (90 * dy) / height)),
  };
}

/** A ray from the camera through a point of the view, in CSS pixels of a view of that size. */
export function pointerRay(
  camera: Camera,
  x: number,
  y: number,
  width: number,
  height: number,
): { origin: Vec3; direction: Vec3 } {
  camera.updateMatrixWorld();
  const origin = new Vector3().setFromMatrixPosition(camera.matrixWorld);
  const through = new Vector3((2 * x) / width - 1, 1 - (2 * y) / height, 0.5).unproject(camera);
  const direction = through.sub(origin).normalize();
  return { origin: origin.toArray(), direction: direction.toArray() };
}

/** Where a ray meets the level plane at `height`, or null when it runs level or away from it. */
export function groundPoint(
  ray: { origin: Vec3; direction: Vec3 },
  height = 0,
): readonly [number, number] | null {
  const dz = ray.direction[2];
  if (Math.abs(dz) < 1e-9) return null;
  const t = (height - ray.origin[2]) / dz;
  if (t <= 0) return null;
  return [ray.origin[0] + ray.direction[0] * t, ray.origin[1] + ray.direction[1] * t];
}

/**
 * The ground point under the pointer as if the camera still had the pan of
 * the drag's start: the ray's origin moves by start pan − shown pan.
 */
export function panGroundPoint(
  ray: { origin: Vec3; direction: Vec3 },
  startPan: readonly [number, number],
  shownPan: readonly [number, number],
): readonly [number, number] | null {
  const o = ray.origin;
  return groundPoint({
    origin: [o[0] + startPan[0] - shownPan[0], o[1] + startPan[1] - shownPan[1], o[2]],
    direction: ray.direction,
  });
}

/** The pan that brings the grabbed `origin` under the pointer, which now looks at `point`. */
export function panFor(
  startPan: readonly [number, number],
  point: readonly [number, number],
  origin: readonly [number, number],
): [number, number] {
  return [startPan[0] - (point[0] - origin[0]), startPan[1] - (point[1] - origin[1])];
}
