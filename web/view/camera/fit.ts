/**
 * The camera's fit: how far from the level the camera stands so that the
 * whole box shows with a margin, and where it stands and looks for a pose.
 * Angles come in degrees; radians live only inside these functions.
 */
import { Quaternion, Vector3 } from 'three';

import type { LevelBounds } from '../level-bounds';
import type { Vec3 } from '../sun';

/** Vertical field of view of every view camera, in degrees. */
export const CAMERA_FOV = 35;
export const CAMERA_NEAR = 0.2;
/** Twice the near plane, so that nothing at the target is ever clipped. */
export const MIN_DISTANCE = 0.4;
/** Share of the view's half-height and half-width that the level may fill. */
export const VIEW_MARGIN = 0.95;
/** The margin where a caller gives none. */
export const DEFAULT_MARGIN = 0.88;
/** The aspect while the view has no size yet. */
export const DEFAULT_ASPECT = 16 / 9;
/** World units around the area that the far plane keeps in view. */
export const FAR_PAD = 12;

const RAD = Math.PI / 180;

/** The box with its floor at −1 at the highest, so that the ground under a flat level counts. */
export function groundedBox(box: LevelBounds): LevelBounds {
  return box.zMin <= -1 ? box : { ...box, zMin: -1 };
}

function corners(box: LevelBounds): Vec3[] {
  const out: Vec3[] = [];
  for (const x of [box.xMin, box.xMax])
    for (const y of [box.yMin, box.yMax]) for (const z of [box.zMin, box.zMax]) out.push([x, y, z]);
  return out;
}

/**
 * The distance from `centre` at which every corner of the box lies inside
 * the margin of the view seen at the fit angle from yaw 0; at least 1.
 */
export function fitDistance(
  box: LevelBounds,
  fitAngle: number,
  centre: Vec3,
  fov: number = CAMERA_FOV,
  aspect: number = DEFAULT_ASPECT,
  margin: number = DEFAULT_MARGIN,
): number {
  const f = fitAngle * RAD;
  const [vy, vz] = [Math.cos(f), -Math.sin(f)];
  const [uy, uz] = [Math.sin(f), Math.cos(f)];
  const tv = Math.tan((fov * RAD) / 2) * margin;
  const th = tv * aspect;
  let d = 1;
  for (const c of corners(box)) {
    const m = [c[0] - centre[0], c[1] - centre[1], c[2] - centre[2]];
    const along = m[1] * vy + m[2] * vz;
    const up = m[1] * uy + m[2] * uz;
    d = Math.max(d, Math.abs(up) / tv - along, Math.abs(m[0]) / th - along);
  }
  return d;
}

/** The way the camera looks at yaw and pitch (degrees): yaw 0 north, yaw 90 west; pitch below the horizon. */
export function viewDirection(yaw: number, pitch: number): Vec3 {
  const y = yaw * RAD;
  const p = pitch * RAD;
  return [-Math.cos(p) * Math.sin(y), Math.cos(p) * Math.cos(y), -Math.sin(p)];
}

const X_AXIS = new Vector3(1, 0, 0);
const Z_AXIS = new Vector3(0, 0, 1);

/**
 * The camera's orientation, built by rotations rather than by looking at a
 * point with +z up: straight down (pitch 90) a look-at has no horizon to
 * level, and its roll would come from rounding. A three camera looks along
 * its −z with +y up; tipping it about x by 90° − pitch makes it look north
 * and down with the horizon level, and turning that about z by the yaw
 * swings it round. At pitch 90 the screen's up is thus the yaw's north.
 */
export function cameraOrientation(yaw: number, pitch: number): Quaternion {
  const tilt = new Quaternion().setFromAxisAngle(X_AXIS, (90 - pitch) * RAD);
  return new Quaternion().setFromAxisAngle(Z_AXIS, yaw * RAD).multiply(tilt);
}

/** Where a fitted camera stands and how it looks. */
export interface FitPose {
  readonly position: Vec3;
  readonly orientation: Quaternion;
  readonly fov: number;
  readonly near: number;
  readonly far: number;
  /** The looked-at point: the box's middle at height 0, moved by the pan. */
  readonly target: Vec3;
  readonly direction: Vec3;
  readonly distance: number;
  /** The plain fit distance, before the zoom. */
  readonly fitDistance: number;
}

/** What `fitPose` needs of a pose. */
export interface PoseAngles {
  readonly yaw: number;
  readonly pitch: number;
  readonly zoom: number;
  readonly pan: readonly [number, number];
}

/**
 * The camera for a pose: at the fit distance of the fit angle divided by
 * the zoom from the box's middle (moved by the pan), looking along yaw and
 * pitch. Orbiting never changes the distance; only the fit angle and the
 * zoom do.
 */
export function fitPose(
  box: LevelBounds,
  fitAngle: number,
  pose: PoseAngles,
  aspect: number = DEFAULT_ASPECT,
  margin: number = DEFAULT_MARGIN,
): FitPose {
  const b = groundedBox(box);
  const centre: Vec3 = [(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 0];
  const d = fitDistance(b, fitAngle, centre, CAMERA_FOV, aspect, margin);
  const target: Vec3 = [centre[0] + pose.pan[0], centre[1] + pose.pan[1], 0];
  const direction = viewDirection(pose.yaw, pose.pitch);
  const distance = Math.max(d / pose.zoom, MIN_DISTANCE);
  const far =
    distance +
    Math.hypot(b.xMax - b.xMin + 2 * FAR_PAD, b.yMax - b.yMin + 2 * FAR_PAD, b.zMax - b.zMin) +
    Math.hypot(pose.pan[0], pose.pan[1]) +
    1;
  return {
    position: [
      target[0] - direction[0] * distance,
      target[1] - direction[1] * distance,
      target[2] - direction[2] * distance,
    ],
    orientation: cameraOrientation(pose.yaw, pose.pitch),
    fov: CAMERA_FOV,
    near: CAMERA_NEAR,
    far,
    target,
    direction,
    distance,
    fitDistance: d,
  };
}
