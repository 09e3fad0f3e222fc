/** Where the sun and fill lights stand for a level's box, as plain numbers. */
import type { LevelBounds } from '../level-bounds';
import type { Sun, Vec3 } from '../sun';

/** The sun light's intensity when the sun's stops are 0. */
export const SUN_INTENSITY = 2.5;
/** The fill light's share of the sun's base intensity. */
export const FILL_SHARE = 0.45;
export const SHADOW_MAP_SIZE = 2048;
const FILL_TILT = (15 * Math.PI) / 180;

/** How far the lights stand from the level's middle: enough to see all of it. */
export function lightReach(b: LevelBounds): number {
  return 0.5 * Math.hypot(b.xMax - b.xMin, b.yMax - b.yMin) + (b.zMax - b.zMin) + 2;
}

/** The middle of the box on the ground, which both lights aim at. */
export function lightCentre(b: LevelBounds): Vec3 {
  return [(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 0];
}

export interface SunAim {
  readonly position: Vec3;
  readonly target: Vec3;
  readonly intensity: number;
  /** The orthographic shadow box: −extent … extent sideways and upwards. */
  readonly extent: number;
  readonly near: number;
  readonly far: number;
  readonly normalBias: number;
  readonly radius: number;
}

export function sunAim(sun: Sun, b: LevelBounds): SunAim {
  const r = lightReach(b);
  const c = lightCentre(b);
  const d = sun.direction;
  return {
    position: [c[0] + d[0] * 2 * r, c[1] + d[1] * 2 * r, c[2] + d[2] * 2 * r],
    target: c,
    intensity: SUN_INTENSITY * Math.pow(2, sun.stops),
    extent: r,
    near: r,
    far: 3 * r + 1,
    normalBias: Math.max(0.02, ((2 * r) / SHADOW_MAP_SIZE) * 1.5),
    radius: 1 + 8 * sun.shadowSoftness,
  };
}

export interface FillAim {
  readonly position: Vec3;
  readonly target: Vec3;
  readonly intensity: number;
  /** The unit direction from the target toward the light. */
  readonly direction: Vec3;
}

const normalise2 = (x: number, y: number): [number, number] => {
  const l = Math.hypot(x, y);
  return l < 1e-6 ? [0, 0] : [x / l, y / l];
};

/**
 * The fill comes from between the side turned away from the sun and the
 * south, the side the view looks from by default, 15° above the horizon.
 */
export function fillAim(sun: Sun, b: LevelBounds): FillAim {
  const r = lightReach(b);
  const c = lightCentre(b);
  const [ax, ay] = normalise2(sun.direction[0], sun.direction[1]);
  const [hx, hy] = normalise2(-ax, -ay - 1);
  const d: Vec3 = [hx * Math.cos(FILL_TILT), hy * Math.cos(FILL_TILT), Math.sin(FILL_TILT)];
  return {
    position: [c[0] + d[0] * 2 * r, c[1] + d[1] * 2 * r, c[2] + d[2] * 2 * r],
    target: c,
    intensity: SUN_INTENSITY * FILL_SHARE * Math.pow(2, sun.stops),
    direction: d,
  };
}
