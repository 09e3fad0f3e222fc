/**
 * Putting a camera where a pose's fit says, with a far plane that keeps the
 * whole level in view, and the ground and water planes laid out under it.
 */
import type { Object3D, PerspectiveCamera } from 'three';

import type { CameraPose } from '../capture';
import type { LevelBounds } from '../level-bounds';
import { GROUND_HEIGHT } from '../meshes/materials';
import { setBaseFade } from '../shaders/base';
import type { Vec3 } from '../sun';
import { CAMERA_FOV, MIN_DISTANCE, VIEW_MARGIN, fitPose, groundedBox, type FitPose } from './fit';

/**
 * Picks the far plane from the pose's fit. The capture's `FarRule`, which
 * reads the far alone, is one of these.
 */
export type CameraFarRule = (fit: FitPose) => number;

/** The fit's own far plane: the screenshot camera's rule. */
export const ownFar: CameraFarRule = (fit) => fit.far;

/** The water plane lies just under the floors' tops at height 0. */
export const WATER_PLANE_HEIGHT = -0.02;

/** The ground and water planes that follow the view; both are unit squares scaled to their side. */
export interface ViewPlanes {
  readonly base: Object3D;
  readonly water: Object3D;
}

/** Where the camera went and what lies under it. */
export interface CameraPlacement {
  /** The pose's fit (a). */
  readonly fit: FitPose;
  /** The far plane the camera took. */
  readonly far: number;
  /** Where the base grid starts and ends fading into the backdrop. */
  readonly fade: readonly [number, number];
  /** The planes' middle: under the looked-at point. */
  readonly centre: readonly [number, number];
  /** The side of the base plane's square. */
  readonly baseSide: number;
}

/**
 * The fit and the planes for a pose, without touching a camera: the fade
 * runs from 1.5 to 4 times the larger of the zoomed and the plain fit
 * distance, and the base plane reaches past the fade's end.
 */
export function cameraPlacement(
  box: LevelBounds,
  fitAngle: number,
  pose: CameraPose,
  aspect: number,
  farRule: CameraFarRule,
): CameraPlacement {
  const b = groundedBox(box);
  const a = fitPose(b, fitAngle, pose, aspect, VIEW_MARGIN);
  const c = a.fitDistance;
  const u = Math.max(c / pose.zoom, MIN_DISTANCE);
  const reach = 4 * Math.max(u, c);
  return {
    fit: a,
    far: Math.max(farRule(a), u + reach + 1),
    fade: [1.5 * Math.max(u, c), reach],
    centre: [a.target[0], a.target[1]],
    baseSide: 2 * (reach + u + 1),
  };
}

/**
 * The water square's new side for a base plane of `baseSide`: kept while
 * the base fits inside it and is not below a quarter of it, else remade at
 * 1.5 times the base, so small camera moves don't remake it every frame.
 */
export function waterPlaneSide(current: number, baseSide: number): number {
  return baseSide > current || baseSide < current / 4 ? 1.5 * baseSide : current;
}

/** Lays the base and water planes under the placement's target and sets the grid's fade. */
export function placePlanes(planes: ViewPlanes, placement: CameraPlacement): void {
  const [x, y] = placement.centre;
  const { base, water } = planes;
  base.position.set(x, y, GROUND_HEIGHT);
  base.scale.set(placement.baseSide, placement.baseSide, 1);
  const side = waterPlaneSide(water.scale.x, placement.baseSide);
  water.position.set(x, y, WATER_PLANE_HEIGHT);
  water.scale.set(side, side, 1);
  setBaseFade(placement.fade[0], placement.fade[1]);
}

/**
 * Places `camera` to show `box` at the pose, with the given aspect and far
 * rule, and (when given) the planes under it. The projection matrix is
 * brought up to date too.
 */
export function placeCamera(
  camera: PerspectiveCamera,
  box: LevelBounds,
  fitAngle: number,
  pose: CameraPose,
  aspect: number,
  farRule: CameraFarRule,
  planes?: ViewPlanes,
): CameraPlacement {
  const placement = cameraPlacement(box, fitAngle, pose, aspect, farRule);
  const a = placement.fit;
  camera.position.set(...a.position);
  camera.quaternion.copy(a.orientation);
  camera.up.set(0, 0, 1);
  camera.fov = CAMERA_FOV;
  camera.near = a.near;
  camera.far = placement.far;
  camera.aspect = aspect;
  camera.updateProjectionMatrix();
  camera.updateMatrixWorld();
  if (planes) placePlanes(planes, placement);
  return placement;
}

const distanceBetween = (a: Vec3, b: Vec3) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);

export const sameBounds = (a: LevelBounds | null, b: LevelBounds | null): boolean =>
  a === b ||
  (a !== null &&
    b !== null &&
    a.xMin === b.xMin &&
    a.xMax === b.xMax &&
    a.yMin === b.yMin &&
    a.yMax === b.yMax &&
    a.zMin === b.zMin &&
    a.zMax === b.zMax);

/** What the on-screen far rule needs besides the fit. */
export interface OnScreenFar {
  /** The bounds the camera is fitted to (frozen, fitted or current). */
  readonly fitted: LevelBounds;
  /** The level's bounds as they are now. */
  readonly current: LevelBounds;
  readonly fitAngle: number;
  readonly pose: CameraPose;
  readonly aspect: number;
  /** Where the camera stood in the previous frame. */
  readonly previous: Vec3;
}

/**
 * The far rule of the on-screen camera. While the level has grown or shrunk
 * past its fitted box (the camera doesn't move for edits), the far plane
 * also covers a fit to the level as it is now, so nothing of it is cut off.
 */
export function onScreenFar(o: OnScreenFar): CameraFarRule {
  if (sameBounds(o.fitted, o.current)) return ownFar;
  return (fit) => {
    const now = fitPose(o.current, o.fitAngle, o.pose, o.aspect, VIEW_MARGIN);
    return Math.max(fit.far, now.far + distanceBetween(fit.position, o.previous));
  };
}
