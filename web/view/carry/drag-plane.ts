/**
 * Where the ray under the pointer meets the plane a carry is dragged on.
 * Both answer none rather than a point at infinity: at a low pitch the top
 * of the view looks above the horizon, where the ray meets a horizontal plane
 * behind the camera or, running parallel, nowhere, and a NaN cell would pass
 * every check written as "outside when below 0 or past the size".
 */

import type { Vec3 } from '../sun';

/** A point on the ground in world units. */
export interface GroundPoint {
  readonly x: number;
  readonly y: number;
}

/** A ray from the camera through a canvas point, as the picking casts it. */
export interface Ray {
  readonly origin: Vec3;
  readonly direction: Vec3;
}

/** Directions closer to a plane than this count as parallel to it. */
const PARALLEL = 1e-9;

/** The world x, y where the ray meets the horizontal plane at height `z`; none behind the camera or when parallel. */
export function planePoint(ray: Ray, z: number): GroundPoint | null {
  const [ox, oy, oz] = ray.origin;
  const [dx, dy, dz] = ray.direction;
  if (!(Math.abs(dz) >= PARALLEL)) return null;
  const t = (z - oz) / dz;
  if (!(t > 0)) return null;
  const x = ox + t * dx;
  const y = oy + t * dy;
  if (!Number.isFinite(x) || !Number.isFinite(y)) return null;
  return { x: x + 0, y: y + 0 };
}

/**
 * The height where the ray meets the vertical plane through `at` (a cell's
 * centre) that faces the camera: its normal is the camera's `forward` laid
 * flat. None when the camera looks straight down, the ray runs along the
 * plane, or the point lies behind the camera.
 */
export function verticalPoint(ray: Ray, at: GroundPoint, forward: Vec3): number | null {
  const length = Math.hypot(forward[0], forward[1]);
  if (!(length >= PARALLEL)) return null;
  const nx = forward[0] / length;
  const ny = forward[1] / length;
  const [ox, oy, oz] = ray.origin;
  const [dx, dy, dz] = ray.direction;
  const facing = dx * nx + dy * ny;
  if (!(Math.abs(facing) >= PARALLEL)) return null;
  const t = ((at.x - ox) * nx + (at.y - oy) * ny) / facing;
  if (!(t > 0)) return null;
  const z = oz + t * dz;
  return Number.isFinite(z) ? z + 0 : null;
}
