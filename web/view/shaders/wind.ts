/** The wind waves of the animated water, as plain numbers. */

export const WIND_HEADING = 1.891;
export const WIND_PACE = 0.2;
const GRAVITY = 9.81;

export interface WindWaveSpec {
  readonly length: number;
  readonly turn: number;
  readonly steepness: number;
}

export const windWaveSpecs: readonly WindWaveSpec[] = Object.freeze([
  { length: 5, turn: 0, steepness: 0.24 },
  { length: 3.3, turn: 0.38, steepness: 0.18 },
  { length: 2.2, turn: -0.45, steepness: 0.13 },
  { length: 1.4, turn: 0.75, steepness: 0.09 },
]);

/** A wave as (k cos θ, k sin θ, its angular speed, steepness), with k = 2π / length. */
export function windWave(wave: WindWaveSpec): [number, number, number, number] {
  const k = (2 * Math.PI) / wave.length;
  const theta = WIND_HEADING + wave.turn;
  return [
    k * Math.cos(theta),
    k * Math.sin(theta),
    Math.sqrt(GRAVITY * k) * WIND_PACE,
    wave.steepness,
  ];
}
