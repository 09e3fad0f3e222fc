/**
 * The view's camera state and every operation on it: fits, zooms, easing,
 * the frozen fit of a carry, and the per-frame placement. The component
 * keeps one `CameraView` record; the controller and the toolbar change it
 * through these functions and then ask for a frame.
 */
import type { PerspectiveCamera } from 'three';

import type { LevelBounds } from '../level-bounds';
import type { Vec3 } from '../sun';
import { DEFAULT_ASPECT } from './fit';
import {
  onScreenFar,
  placeCamera,
  sameBounds,
  type CameraPlacement,
  type ViewPlanes,
} from './place-camera';
import { easedPose, samePose, type FittedPose, type Pose, type PoseEase } from './pose-ease';
import type { Orbit } from './drags';

export const MIN_ZOOM_STEPS = -14;
export const MAX_ZOOM_STEPS = 30;
/** Each zoom step scales by this. */
export const ZOOM_FACTOR = 1.1;
/** Steps of the toolbar's zoom buttons. */
export const ZOOM_BUTTON_STEPS = 4;

/** The camera state of one view. */
export interface CameraView {
  /** Yaw and pitch set by the user; null while the view looks from the south at the level's angle. */
  orbit: Orbit | null;
  pan: readonly [number, number];
  zoomSteps: number;
  /** The bounds the camera was last fitted to. */
  fitted: LevelBounds | null;
  /** The bounds from before a carry, while it lasts. */
  frozenFit: LevelBounds | null;
  ease: PoseEase | null;
  /** The pose of the last frame, with the fit angle it was drawn at. */
  shownPose: FittedPose | null;
  /** Wheel pixels short of a whole step. */
  wheelRemainder: number;
  /** Grows at each `unpan`, so that a pan drag under way restarts from the new pan. */
  panEpoch: number;
  /** The camera must be placed again in the next frame. */
  dirty: boolean;
}

/** What the operations read of the view around them. */
export interface CameraContext {
  /** The level's camera angle in degrees. */
  readonly angle: number;
  /** The level's bounds as they are now. */
  readonly bounds: LevelBounds;
  /** The clock of the frames, in milliseconds. */
  readonly now: number;
  /** The reduced-motion preference: the camera jumps. */
  readonly reducedMotion: boolean;
  /** Whether the view has started drawing: before that, nothing eases. */
  readonly started: boolean;
}

/** A new view's camera: fitted to the level's bounds, from the south at its angle. */
export function newCameraView(bounds: LevelBounds): CameraView {
  return {
    orbit: null,
    pan: [0, 0],
    zoomSteps: 0,
    fitted: bounds,
    frozenFit: null,
    ease: null,
    shownPose: null,
    wheelRemainder: 0,
    panEpoch: 0,
    dirty: true,
  };
}

export const zoomOf = (steps: number) => ZOOM_FACTOR ** steps;

/** The pose the state asks for, without easing. */
export function targetPose(view: CameraView, angle: number): Pose {
  return {
    yaw: view.orbit?.yaw ?? 0,
    pitch: view.orbit?.pitch ?? angle,
    zoom: zoomOf(view.zoomSteps),
    pan: view.pan,
  };
}

/** The frozen bounds, else the fitted ones, else the level's. */
export function boundsToFit(view: CameraView, current: LevelBounds): LevelBounds {
  return view.frozenFit ?? view.fitted ?? current;
}

export function stopEasing(view: CameraView): void {
  view.ease = null;
  view.dirty = true;
}

const fitted = (pose: Pose, angle: number): FittedPose => ({
  yaw: pose.yaw,
  pitch: pose.pitch,
  zoom: pose.zoom,
  pan: pose.pan,
  fitAngle: pose.fitAngle ?? angle,
});

/**
 * Starts a 250 ms ease to `target` from the shown pose (or `from`). Under
 * reduced motion or before the view started the camera jumps instead, and
 * an ease to where it already is does nothing.
 */
export function easeTo(view: CameraView, target: Pose, ctx: CameraContext, from?: Pose): void {
  view.dirty = true;
  const start = from ?? view.shownPose;
  if (ctx.reducedMotion || !ctx.started || start == null) {
    view.ease = null;
    return;
  }
  const a = fitted(start, ctx.angle);
  const b = fitted(target, ctx.angle);
  view.ease = samePose(a, b) ? null : { from: a, to: b, start: ctx.now };
}

/**
 * The pose to show now: the eased one while an ease runs, else the target.
 * An ease that has ended is cleared.
 */
export function poseNow(view: CameraView, ctx: Pick<CameraContext, 'angle' | 'now'>): Pose {
  if (view.ease !== null) {
    const { pose, done } = easedPose(view.ease, ctx.now);
    if (!done) return pose;
    view.ease = null;
  }
  return targetPose(view, ctx.angle);
}

/** The fitted bounds become the frozen bounds or the level's own. */
export function refit(view: CameraView, current: LevelBounds): void {
  const next = view.frozenFit ?? current;
  if (sameBounds(view.fitted, next)) return;
  view.fitted = next;
  view.dirty = true;
}

export function unpan(view: CameraView): void {
  view.pan = [0, 0];
  view.panEpoch++;
  view.dirty = true;
}

/** Back to the standard view: from the south at the level's angle, unzoomed, unpanned. */
export function fit(view: CameraView, ctx: CameraContext): void {
  view.wheelRemainder = 0;
  refit(view, ctx.bounds);
  easeTo(view, { yaw: 0, pitch: ctx.angle, zoom: 1, pan: [0, 0] }, ctx);
  view.zoomSteps = 0;
  view.orbit = null;
  unpan(view);
}

/**
 * The level's angle changed (the camera slider moves): glide from the pose
 * shown, with the fit angle it was drawn at, to the standard view at the
 * new angle, fitted at it.
 */
export function angleChanged(view: CameraView, ctx: CameraContext): void {
  easeTo(view, { yaw: 0, pitch: ctx.angle, zoom: 1, pan: [0, 0], fitAngle: ctx.angle }, ctx);
  view.orbit = null;
  unpan(view);
  view.zoomSteps = 0;
  view.wheelRemainder = 0;
  refit(view, ctx.bounds);
}

/** Zooms by whole steps within −14 … 30, eased unless told otherwise. */
export function zoomBy(view: CameraView, by: number, ctx: CameraContext, eased = true): void {
  const steps = Math.min(MAX_ZOOM_STEPS, Math.max(MIN_ZOOM_STEPS, view.zoomSteps + by));
  if (eased) easeTo(view, { ...targetPose(view, ctx.angle), zoom: zoomOf(steps) }, ctx);
  else stopEasing(view);
  view.zoomSteps = steps;
  view.dirty = true;
}

export const canZoomIn = (view: CameraView) => view.zoomSteps < MAX_ZOOM_STEPS;
export const canZoomOut = (view: CameraView) => view.zoomSteps > MIN_ZOOM_STEPS;

/** The toolbar's Zoom in: four steps, eased. */
export function zoomIn(view: CameraView, ctx: CameraContext): void {
  if (canZoomIn(view)) zoomBy(view, ZOOM_BUTTON_STEPS, ctx);
}

export function zoomOut(view: CameraView, ctx: CameraContext): void {
  if (canZoomOut(view)) zoomBy(view, -ZOOM_BUTTON_STEPS, ctx);
}

/** At the start of a carry: keep fitting to the bounds from before it. */
export function freezeFit(view: CameraView, current: LevelBounds): void {
  view.frozenFit = view.fitted ?? current;
}

export function thawFit(view: CameraView): void {
  view.frozenFit = null;
  view.dirty = true;
}

/** What one frame's camera step needs. */
export interface CameraFrame extends CameraContext {
  /** The host's size in CSS pixels; null before it has one. */
  readonly size: { readonly width: number; readonly height: number } | null;
  readonly planes?: ViewPlanes;
}

/**
 * The frame's camera step: the pose now, placed with the bounds to fit and
 * the on-screen far rule, remembered as the shown pose. Answers the
 * placement and whether an ease still runs (the frame loop then asks for
 * another frame).
 */
export function frameCamera(
  view: CameraView,
  camera: PerspectiveCamera,
  frame: CameraFrame,
): { placement: CameraPlacement; easing: boolean } {
  const pose = poseNow(view, frame);
  const fitAngle = pose.fitAngle ?? frame.angle;
  const size = frame.size;
  const aspect =
    size && size.width > 0 && size.height > 0 ? size.width / size.height : DEFAULT_ASPECT;
  const box = boundsToFit(view, frame.bounds);
  const previous: Vec3 = [camera.position.x, camera.position.y, camera.position.z];
  const far = onScreenFar({ fitted: box, current: frame.bounds, fitAngle, pose, aspect, previous });
  const placement = placeCamera(camera, box, fitAngle, pose, aspect, far, frame.planes);
  view.shownPose = fitted(pose, fitAngle);
  view.dirty = false;
  return { placement, easing: view.ease !== null };
}
