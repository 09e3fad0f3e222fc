/**
 * Rays from the camera through canvas points, and where they meet
 * horizontal planes. Every number handed on is finite: a ray that runs
 * parallel to a plane, or meets it behind the camera, meets it nowhere.
 */
import { Vector3, type Camera } from 'three';

import type { Vec3 } from '../sun';

/** A point on the canvas in CSS pixels from its top-left corner. */
export interface CanvasPoint {
  readonly x: number;
  readonly y: number;
}

/** The canvas's size in CSS pixels. */
export interface ViewSize {
  readonly width: number;
  readonly height: number;
}

/** A ray in world coordinates; the direction has length 1. */
export interface Ray {
  readonly origin: Vec3;
  readonly direction: Vec3;
}

/** Below this, a ray's upward part counts as none: it runs along the plane. */
export const FLAT_RAY = 1e-9;

const scratch = new Vector3();
const eye = new Vector3();

/**
 * The ray from the camera through a canvas point: the point's normalised
 * device position at depth 0.5 unprojected, from the camera's position.
 * None for an empty canvas or a camera that gives no direction.
 */
export function castRay(camera: Camera, point: CanvasPoint, size: ViewSize): Ray | null {
  if (!(size.width > 0) || !(size.height > 0)) return null;
  if (!Number.isFinite(point.x) || !Number.isFinite(point.y)) return null;
  camera.updateMatrixWorld();
  eye.setFromMatrixPosition(camera.matrixWorld);
  scratch
    .set((point.x / size.width) * 2 - 1, -(point.y / size.height) * 2 + 1, 0.5)
    .unproject(camera)
    .sub(eye);
  const length = scratch.length();
  if (!(length > 0) || !Number.isFinite(length)) return null;
  scratch.divideScalar(length);
  return {
    origin: [eye.x + 0, eye.y + 0, eye.z + 0],
    direction: [scratch.x + 0, scratch.y + 0, scratch.z + 0],
  };
}

/** The distance along the ray to the horizontal plane at height z, or null when it never gets there. */
export function planeDistance(ray: Ray, z: number): number | null {
  const dz = ray.direction[2];
  if (Math.abs(dz) < FLAT_RAY) return null;
  const t = (z - ray.origin[2]) / dz;
  return t > 0 && Number.isFinite(t) ? t : null;
}

/** The point along the ray at a distance, with no −0 in it. */
export function rayPoint(ray: Ray, t: number): Vec3 {
  const [ox, oy, oz] = ray.origin;
  const [dx, dy, dz] = ray.direction;
  return [ox + dx * t + 0, oy + dy * t + 0, oz + dz * t + 0];
}

/**
 * Where the ray meets the horizontal plane at height z, or null: above the
 * horizon the ray meets the plane behind the camera, and running along it,
 * at infinity or nowhere. Callers keep their last offset then.
 */
export function planePoint(ray: Ray | null, z: number): Vec3 | null {
  if (ray === null) return null;
  const t = planeDistance(ray, z);
  if (t === null) return null;
  const p = rayPoint(ray, t);
  return Number.isFinite(p[0]) && Number.isFinite(p[1]) ? p : null;
}
