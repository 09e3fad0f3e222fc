import { PerspectiveCamera } from 'three';

import type { LevelBounds } from '../level-bounds';
import {
  angleChanged,
  canZoomIn,
  canZoomOut,
  fit,
  frameCamera,
  freezeFit,
  newCameraView,
  poseNow,
  refit,
  thawFit,
  zoomBy,
  zoomIn,
  zoomOut,
  type CameraContext,
  type CameraView,
} from './view-camera';
import { wheelStep } from './wheel';

const level: LevelBounds = { xMin: -0.5, xMax: 9.5, yMin: -9.5, yMax: 0.5, zMin: 0, zMax: 2 };
const grown: LevelBounds = { ...level, xMax: 98.5, zMax: 30 };

function setup(reducedMotion = false) {
  const view = newCameraView(level);
  const camera = new PerspectiveCamera();
  const ctx = { angle: 50, bounds: level, now: 0, reducedMotion, started: true };
  const frame = (c: Partial<CameraContext> = {}) =>
    frameCamera(view, camera, { ...ctx, ...c, size: { width: 640, height: 400 } });
  frame();
  return { view, camera, ctx, frame };
}

/** Orbits, pans and zooms the way the drags and the wheel leave the state. */
function moveAway(view: CameraView) {
  view.orbit = { yaw: 120, pitch: 20 };
  view.pan = [3, -2];
  view.zoomSteps = 6;
  view.wheelRemainder = 40;
}

describe('fit', () => {
  it('should ease back to the standard pose in 250 ms', () => {
    const { view, camera, ctx, frame } = setup();
    moveAway(view);
    frame();
    const away = camera.position.clone();
    fit(view, { ...ctx, now: 1000 });
    expect([view.orbit, view.pan, view.zoomSteps, view.wheelRemainder]).toEqual([
      null,
      [0, 0],
      0,
      0,
    ]);
    expect(frame({ now: 1000 }).easing).toBe(true);
    expect(camera.position.distanceTo(away)).toBeLessThan(1e-9);
    const half = frame({ now: 1125 });
    expect(half.easing).toBe(true);
    // The short way back from 120°.
    expect(view.shownPose!.yaw).toBeGreaterThan(0);
    expect(view.shownPose!.yaw).toBeLessThan(120);
    expect(frame({ now: 1250 }).easing).toBe(false);
    expect(view.shownPose).toEqual({ yaw: 0, pitch: 50, zoom: 1, pan: [0, 0], fitAngle: 50 });
    expect(view.ease).toBeNull();
  });

  it('should jump under reduced motion and before the view started', () => {
    for (const c of [{ reducedMotion: true }, { started: false }]) {
      const { view, ctx, frame } = setup();
      moveAway(view);
      frame();
      fit(view, { ...ctx, ...c });
      expect(view.ease).toBeNull();
      expect(frame().easing).toBe(false);
      expect(view.shownPose).toEqual({ yaw: 0, pitch: 50, zoom: 1, pan: [0, 0], fitAngle: 50 });
    }
  });

  it('should not ease when the camera already shows the standard pose', () => {
    const { view, ctx } = setup();
    fit(view, ctx);
    expect(view.ease).toBeNull();
  });

  it('should refit to the grown level, but the frozen bounds during a carry', () => {
    const { view, ctx } = setup();
    refit(view, grown);
    expect(view.fitted).toBe(grown);
    view.dirty = false;
    refit(view, { ...grown });
    expect([view.fitted, view.dirty]).toEqual([grown, false]);

    const other = setup();
    freezeFit(other.view, level);
    fit(other.view, { ...other.ctx, bounds: grown });
    expect(other.view.fitted).toEqual(level);
    other.view.dirty = false;
    thawFit(other.view);
    expect([other.view.frozenFit, other.view.dirty]).toEqual([null, true]);
    fit(other.view, { ...other.ctx, bounds: grown });
    expect(other.view.fitted).toBe(grown);
  });

  it("shouldn't move the camera when an edit grows the level", () => {
    const { camera, frame } = setup();
    const before = camera.position.clone();
    const far = frame().placement.far;
    const grownFar = frame({ bounds: grown }).placement.far;
    expect(camera.position.equals(before)).toBe(true);
    expect(grownFar).toBeGreaterThan(far);
  });
});

describe('a change of the angle', () => {
  it('should ease the pitch and the fit angle from 50 to 70 and reset orbit, pan and zoom', () => {
    const { view, ctx, frame } = setup();
    view.pan = [1, 1];
    view.zoomSteps = 3;
    view.wheelRemainder = 70;
    frame();
    const shown = view.shownPose!;
    angleChanged(view, { ...ctx, angle: 70, now: 500 });
    expect([view.orbit, view.pan, view.zoomSteps, view.wheelRemainder]).toEqual([
      null,
      [0, 0],
      0,
      0,
    ]);
    expect(view.ease!.from).toEqual(shown);
    const mid = poseNow(view, { angle: 70, now: 600 });
    expect(mid.pitch).toBeGreaterThan(50);
    expect(mid.pitch).toBeLessThan(70);
    expect(mid.fitAngle).toBeCloseTo(mid.pitch, 12);
    frame({ angle: 70, now: 750 });
    expect(view.shownPose).toEqual({ yaw: 0, pitch: 70, zoom: 1, pan: [0, 0], fitAngle: 70 });
  });

  it('should ease from the fit angle last shown when it changes again mid-way', () => {
    const { view, ctx, frame } = setup();
    angleChanged(view, { ...ctx, angle: 70, now: 0 });
    frame({ angle: 70, now: 100 });
    const between = view.shownPose!.fitAngle;
    expect(between).toBeGreaterThan(50);
    angleChanged(view, { ...ctx, angle: 80, now: 100 });
    expect(view.ease!.from.fitAngle).toBe(between);
    expect(view.ease!.to.fitAngle).toBe(80);
  });
});

describe('the zoom', () => {
  it('should stop at −14 after 30 wheel clicks down', () => {
    const { view, ctx } = setup();
    for (let i = 0; i < 30; i++) {
      const { steps, remainder } = wheelStep(view.wheelRemainder, 100);
      view.wheelRemainder = remainder;
      zoomBy(view, steps, ctx, false);
    }
    expect(view.zoomSteps).toBe(-14);
    expect(canZoomOut(view)).toBe(false);
    zoomOut(view, ctx);
    expect(view.zoomSteps).toBe(-14);
  });

  it('should zoom in by four steps, eased, up to 30', () => {
    const { view, ctx, frame } = setup();
    zoomIn(view, { ...ctx, now: 10 });
    expect(view.zoomSteps).toBe(4);
    expect(view.ease!.to.zoom).toBeCloseTo(1.1 ** 4, 12);
    frame({ now: 260 });
    expect(view.shownPose!.zoom).toBeCloseTo(1.1 ** 4, 12);
    for (let i = 0; i < 10; i++) zoomIn(view, ctx);
    expect(view.zoomSteps).toBe(30);
    expect(canZoomIn(view)).toBe(false);
  });

  it('should zoom without easing when told so, and stop an ease under way', () => {
    const { view, ctx } = setup();
    zoomIn(view, { ...ctx, now: 0 });
    zoomBy(view, 1, ctx, false);
    expect(view.ease).toBeNull();
    expect(poseNow(view, { angle: 50, now: 1 }).zoom).toBeCloseTo(1.1 ** 5, 12);
  });
});
