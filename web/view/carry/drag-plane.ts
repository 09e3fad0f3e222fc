/**
 * Where the ray under the pointer meets the plane a carry is dragged on.
 * Both answer none rather than a point at infinity: at a low pitch the top
 * of the view looks above the horizon, where the ray meets a horizontal plane
 * behind the camera or, running parallel, nowhere, and a NaN cell would pass
 * every check written as "outside when below 0 or past the size".
 */

/** A point or direction in world units (z up). */
export interface WorldPoint {
  readonly x: number;
  readonly y: number;
  readonly z: number;
}

/** A point on the ground in world units. */
export interface GroundPoint {
  readonly x: number;
  readonly y: number;
}

/** A ray from the camera through a canvas point. */
export interface Ray {
  readonly origin: WorldPoint;
  readonly direction: WorldPoint;
}

/** Directions closer to a plane than this count as parallel to it. */
const PARALLEL = 1e-9;

/** The world x, y where the ray meets the horizontal plane at height `z`; none behind the camera or when parallel. */
export function planePoint(ray: Ray, z: number): GroundPoint | null {
  const { origin: o, direction: d } = ray;
  if (!(Math.abs(d.z) >= PARALLEL)) return null;
  const t = (z - o.z) / d.z;
  if (!(t > 0)) return null;
  const x = o.x + t * d.x;
  const y = o.y + t * d.y;
  if (!Number.isFinite(x) || !Number.isFinite(y)) return null;
  return { x: x + 0, y: y + 0 };
}

/**
 * The height where the ray meets the vertical plane through `at` (a cell's
 * centre) that faces the camera: its normal is the camera's `forward` laid
 * flat. None when the camera looks straight down, the ray runs along the
 * plane, or the point lies behind the camera.
 */
export function verticalPoint(ray: Ray, at: GroundPoint, forward: WorldPoint): number | null {
  const length = Math.hypot(forward.x, forward.y);
  if (!(length >= PARALLEL)) return null;
  const nx = forward.x / length;
  const ny = forward.y / length;
  const { origin: o, direction: d } = ray;
  const facing = d.x * nx + d.y * ny;
  if (!(Math.abs(facing) >= PARALLEL)) return null;
  const t = ((at.x - o.x) * nx + (at.y - o.y) * ny) / facing;
  if (!(t > 0)) return null;
  const z = o.z + t * d.z;
  return Number.isFinite(z) ? z + 0 : null;
}
