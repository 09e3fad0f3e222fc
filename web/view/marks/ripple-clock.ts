/**
 * The undo ripple's clock as plain values: a start, an optional hold and the
 * frames' times give its strength, with no renderer involved.
 */

/** How long an unheld ripple stays at full strength after its first frame. */
export const RIPPLE_HOLD_MS = 110;
/** How long its fade lasts. */
export const RIPPLE_FADE_MS = 225;

export interface RippleClock {
  /** The time of its first frame; null until that frame. */
  readonly start: number | null;
  /** Stays at full strength until released. */
  readonly held: boolean;
  /** When the fade begins; null while held, or until the frame that fixes it. */
  readonly fadeFrom: number | null;
  /** Released and waiting for its next frame to begin fading. */
  readonly released: boolean;
}

/** A new ripple, or a running one held or let go again; a running one keeps its start. */
export function startRipple(clock: RippleClock | null, held: boolean): RippleClock {
  return { start: clock?.start ?? null, held, fadeFrom: null, released: false };
}

/** A held ripple fades from its next frame; anything else stays as it is. */
export function releaseRipple(clock: RippleClock | null): RippleClock | null {
  if (clock === null || !clock.held) return clock;
  return { ...clock, held: false, released: true };
}

/** The strength at a moment of the fade: 1 before it, easing to 0, null once over. */
export function rippleStrength(fadeFrom: number | null, now: number): number | null {
  if (fadeFrom === null) return 1;
  const k = now - fadeFrom;
  if (k <= 0) return 1;
  if (k >= RIPPLE_FADE_MS) return null;
  const e = k / RIPPLE_FADE_MS;
  return 1 - e * e * (3 - 2 * e);
}

/** One frame: the clock with its times fixed and the strength, or null when the ripple has ended. */
export function rippleFrame(
  clock: RippleClock,
  now: number,
): { clock: RippleClock; strength: number } | null {
  const start = clock.start ?? now;
  let fadeFrom = clock.fadeFrom;
  if (!clock.held && fadeFrom === null) fadeFrom = clock.released ? now : start + RIPPLE_HOLD_MS;
  const strength = clock.held ? 1 : rippleStrength(fadeFrom, now);
  if (strength === null) return null;
  return { clock: { start, held: clock.held, fadeFrom, released: false }, strength };
}
