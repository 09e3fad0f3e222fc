/**
 * The sun of an hour and the ground fog of a fog value. The table is the
 * repository's one copy, shared with the game-side conversion.
 */
import table from '../../src/game/sun/sun.json';
import { SUN_MAX, SUN_MIN } from '../levels/rules';
import type { Rgb } from './colors';

export type Vec3 = readonly [number, number, number];

export interface SunKey {
  readonly hour: number;
  /** Linear RGB. */
  readonly color: Rgb;
  readonly exposure: number;
  readonly softness: number;
  /** Linear RGB. */
  readonly fog: Rgb;
}

export const sunTable: readonly SunKey[] = Object.freeze(table as unknown as SunKey[]);

/** A sun whose blended exposure is this lights at the lights' base intensities. */
export const REFERENCE_EXPOSURE = 4.46;
const LOW_ELEVATION = (32.5 * Math.PI) / 180;
const HIGH_ELEVATION = (80.5 * Math.PI) / 180;
const FOG_LOW = 0.0022;
const FOG_HIGH = 0.08;

export interface SunKeys {
  readonly from: SunKey;
  readonly to: SunKey;
  /** 0 at `from`, 1 at `to`. */
  readonly blend: number;
}

const clampHour = (hour: number) => Math.min(SUN_MAX, Math.max(SUN_MIN, hour));
const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

/** The two keys around an hour and how far the hour lies between them. */
export function sunKeysAt(hour: number): SunKeys {
  const h = clampHour(hour);
  let n = sunTable.findIndex((key) => key.hour > h);
  if (n < 0) n = sunTable.length - 1;
  n = Math.max(n, 1);
  const from = sunTable[n - 1];
  const to = sunTable[n];
  return { from, to, blend: clamp01((h - from.hour) / (to.hour - from.hour)) };
}

export interface Sun {
  /** Unit vector from the level toward the sun. */
  readonly direction: Vec3;
  /** Linear RGB. */
  readonly color: Rgb;
  /** Blended exposure minus the reference exposure. */
  readonly stops: number;
  readonly shadowSoftness: number;
  /** Linear RGB. */
  readonly fog: Rgb;
}

const mix = (a: number, b: number, t: number) => a + (b - a) * t;
const mixRgb = (a: Rgb, b: Rgb, t: number): Rgb => [
  mix(a[0], b[0], t),
  mix(a[1], b[1], t),
  mix(a[2], b[2], t),
];

/** The sun of an hour: it rises in the east, stands north at noon and sets in the west. */
export function sunForHour(hour: number): Sun {
  const h = clampHour(hour);
  const r = (h - SUN_MIN) / (SUN_MAX - SUN_MIN);
  const e = LOW_ELEVATION + (HIGH_ELEVATION - LOW_ELEVATION) * Math.sin(Math.PI * r);
  const a = Math.PI * r;
  const { from, to, blend } = sunKeysAt(h);
  return {
    direction: [Math.cos(e) * Math.cos(a), Math.cos(e) * Math.sin(a), Math.sin(e)],
    color: mixRgb(from.color, to.color, blend),
    stops: mix(from.exposure, to.exposure, blend) - REFERENCE_EXPOSURE,
    shadowSoftness: mix(from.softness, to.softness, blend),
    fog: mixRgb(from.fog, to.fog, blend),
  };
}

export interface Fog {
  readonly density: number;
  /** Linear RGB. */
  readonly color: Rgb;
}

/** The ground fog of a fog value (0 to 100) at an hour; none at 0 or below. */
export function fogFor(fog: number, hour: number): Fog | null {
  if (!(fog > 0)) return null;
  return {
    density: FOG_LOW * Math.pow(FOG_HIGH / FOG_LOW, fog / 100),
    color: sunForHour(hour).fog,
  };
}
