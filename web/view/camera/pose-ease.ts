/** The camera's glide from one pose to another over a quarter second. */
import type { CameraPose } from '../capture';

/** A camera pose, optionally with the pitch at which its fit distance is taken. */
export interface Pose extends CameraPose {
  readonly fitAngle?: number;
}

/** A pose whose fit angle is known. */
export interface FittedPose extends CameraPose {
  readonly fitAngle: number;
}

export const EASE_MS = 250;

/** An ease under way: both ends carry their fit angle, so it glides too. */
export interface PoseEase {
  readonly from: FittedPose;
  readonly to: FittedPose;
  /** When it began, on the clock of the frames (milliseconds). */
  readonly start: number;
}

/** Degrees wrapped into [−180, 180): the short way round. */
export function wrapDegrees(d: number): number {
  return d - 360 * Math.floor((d + 180) / 360);
}

/** Whether two poses show the same: yaw, pitch, zoom, pan and fit angle alike. */
export function samePose(a: FittedPose, b: FittedPose): boolean {
  return (
    a.yaw === b.yaw &&
    a.pitch === b.pitch &&
    a.zoom === b.zoom &&
    a.pan[0] === b.pan[0] &&
    a.pan[1] === b.pan[1] &&
    a.fitAngle === b.fitAngle
  );
}

/**
 * The eased pose at `now` and whether the ease has ended. It starts fast
 * and settles (a cubic ease-out); the yaw turns the short way round, the
 * zoom changes by equal factors, and the end is exactly the target.
 */
export function easedPose(ease: PoseEase, now: number): { pose: FittedPose; done: boolean } {
  const k = Math.min(1, Math.max(0, (now - ease.start) / EASE_MS));
  if (k >= 1) return { pose: ease.to, done: true };
  const e = 1 - (1 - k) ** 3;
  const { from, to } = ease;
  const mix = (a: number, b: number) => a + (b - a) * e;
  return {
    pose: {
      yaw: from.yaw + wrapDegrees(to.yaw - from.yaw) * e,
      pitch: mix(from.pitch, to.pitch),
      zoom: from.zoom * (to.zoom / from.zoom) ** e,
      pan: [mix(from.pan[0], to.pan[0]), mix(from.pan[1], to.pan[1])],
      fitAngle: mix(from.fitAngle, to.fitAngle),
    },
    done: false,
  };
}
