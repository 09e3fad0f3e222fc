/** A world offset gliding from one value to another in `GLIDE_MS` with ease-out. */
import type { Vec3 } from '../sun';
import { GLIDE_MS, easeOut } from './timing';

export interface Glide {
  readonly from: Vec3;
  readonly to: Vec3;
  /** The frame time at which it began. */
  readonly start: number;
}

export const ORIGIN: Vec3 = Object.freeze([0, 0, 0] as const);

export function samePoint(a: Vec3, b: Vec3): boolean {
  return a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
}

export function addPoints(a: Vec3, b: Vec3): Vec3 {
  return [a[0] + b[0] + 0, a[1] + b[1] + 0, a[2] + b[2] + 0];
}

export function subtractPoints(a: Vec3, b: Vec3): Vec3 {
  return [a[0] - b[0] + 0, a[1] - b[1] + 0, a[2] - b[2] + 0];
}

/** A glide that has already ended at `at`. */
export function standing(at: Vec3, now: number): Glide {
  return { from: at, to: at, start: now - GLIDE_MS };
}

/** Where the glide shows its value at `now`; exactly `to` once it ended. */
export function glideAt(glide: Glide, now: number): Vec3 {
  const k = (now - glide.start) / GLIDE_MS;
  if (k >= 1) return glide.to;
  const e = easeOut(k);
  const { from, to } = glide;
  return [
    from[0] + (to[0] - from[0]) * e + 0,
    from[1] + (to[1] - from[1]) * e + 0,
    from[2] + (to[2] - from[2]) * e + 0,
  ];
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
  target: Vec3,
  now: number,
  reduced: boolean,
  from: Vec3 = target,
): Glide {
  if (reduced) return standing(target, now);
  if (glide !== null && samePoint(glide.to, target)) return glide;
  const shown = glide === null ? from : glideAt(glide, now);
  return samePoint(shown, target) ? standing(target, now) : { from: shown, to: target, start: now };
}
