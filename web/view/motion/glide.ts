/** A world offset gliding from one value to another in `GLIDE_MS` with ease-out. */
import type { WorldPoint } from '../carry/drag-plane';
import { GLIDE_MS, easeOut } from './timing';

export interface Glide {
  readonly from: WorldPoint;
  readonly to: WorldPoint;
  /** The frame time at which it began. */
  readonly start: number;
}

export const ORIGIN: WorldPoint = Object.freeze({ x: 0, y: 0, z: 0 });

export function samePoint(a: WorldPoint, b: WorldPoint): boolean {
  return a.x === b.x && a.y === b.y && a.z === b.z;
}

export function addPoints(a: WorldPoint, b: WorldPoint): WorldPoint {
  return { x: a.x + b.x + 0, y: a.y + b.y + 0, z: a.z + b.z + 0 };
}

export function subtractPoints(a: WorldPoint, b: WorldPoint): WorldPoint {
  return { x: a.x - b.x + 0, y: a.y - b.y + 0, z: a.z - b.z + 0 };
}

/** A glide that has already ended at `at`. */
export function standing(at: WorldPoint, now: number): Glide {
  return { from: at, to: at, start: now - GLIDE_MS };
}

/** Where the glide shows its value at `now`; exactly `to` once it ended. */
export function glideAt(glide: Glide, now: number): WorldPoint {
  const k = (now - glide.start) / GLIDE_MS;
  if (k >= 1) return glide.to;
  const e = easeOut(k);
  const { from, to } = glide;
  return {
    x: from.x + (to.x - from.x) * e + 0,
    y: from.y + (to.y - from.y) * e + 0,
    z: from.z + (to.z - from.z) * e + 0,
  };
}

export function glideDone(glide: Glide, now: number): boolean {
  return now - glide.start >= GLIDE_MS || samePoint(glide.from, glide.to);
}

/**
 * The glide toward `target`: the same one when it already heads there,
 * else a new one from what is shown now (or from `from` when nothing
 * glides yet). Under reduced motion the value jumps.
 */
export function glideToward(
  glide: Glide | null,
  target: WorldPoint,
  now: number,
  reduced: boolean,
  from: WorldPoint = target,
): Glide {
  if (reduced) return standing(target, now);
  if (glide !== null && samePoint(glide.to, target)) return glide;
  const shown = glide === null ? from : glideAt(glide, now);
  return samePoint(shown, target) ? standing(target, now) : { from: shown, to: target, start: now };
}
