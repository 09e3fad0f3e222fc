/**
 * The view's camera until the user moves it: the level fitted from the south
 * at its own angle, zoomed by steps. Fits jump; orbit, pan and easing belong
 * to the camera controller, which takes this one's place.
 */
import { Quaternion, Vector3, type PerspectiveCamera } from 'three';

import type { LevelBounds } from '../level-bounds';
import type { CameraPlacement, FrameCamera } from './frame-loop';

export const FOV = 35;
export const NEAR = 0.2;
export const MARGIN = 0.95;
export const ZOOM_MIN = -14;
export const ZOOM_MAX = 30;
const MIN_DISTANCE = 0.4;
const PAD = 12;
const rad = (deg: number) => (deg * Math.PI) / 180;

/** How far from the centre every corner of the box lies inside the margin, seen at the fit angle. */
export function standardDistance(box: LevelBounds, fitAngle: number, aspect: number): number {
  const f = rad(fitAngle);
  const v = [0, Math.cos(f), -Math.sin(f)];
  const u = [0, Math.sin(f), Math.cos(f)];
  const tv = Math.tan(rad(FOV) / 2) * MARGIN;
  const th = tv * aspect;
  const cx = (box.xMin + box.xMax) / 2;
  const cy = (box.yMin + box.yMax) / 2;
  let d = 1;
  for (const x of [box.xMin, box.xMax])
    for (const y of [box.yMin, box.yMax])
      for (const z of [box.zMin, box.zMax]) {
        const m = [x - cx, y - cy, z];
        const mv = m[0] * v[0] + m[1] * v[1] + m[2] * v[2];
        const mu = m[0] * u[0] + m[1] * u[1] + m[2] * u[2];
        d = Math.max(d, Math.abs(mu) / tv - mv, Math.abs(m[0]) / th - mv);
      }
  return d;
}

export class StandardCamera implements FrameCamera {
  zoomSteps = 0;

  place(
    camera: PerspectiveCamera,
    bounds: LevelBounds,
    angle: number,
    aspect: number,
  ): CameraPlacement {
    const box = { ...bounds, zMin: Math.min(bounds.zMin, -1) };
    const c = standardDistance(box, angle, aspect);
    const zoom = 1.1 ** this.zoomSteps;
    const distance = Math.max(c / zoom, MIN_DISTANCE);
    const x = (box.xMin + box.xMax) / 2;
    const y = (box.yMin + box.yMax) / 2;
    const p = rad(angle);
    const direction = new Vector3(0, Math.cos(p), -Math.sin(p));
    // Turned from three's camera (looking down −z, up +y) by rotations, never by
    // lookAt: straight down, lookAt would take its roll from rounding.
    camera.quaternion.copy(
      new Quaternion().setFromAxisAngle(new Vector3(1, 0, 0), Math.PI / 2 - p),
    );
    camera.position.set(x, y, 0).addScaledVector(direction, -distance);
    const reach = 4 * Math.max(distance, c);
    const far =
      distance +
      Math.hypot(
        box.xMax - box.xMin + 2 * PAD,
        box.yMax - box.yMin + 2 * PAD,
        box.zMax - box.zMin,
      ) +
      1;
    camera.fov = FOV;
    camera.near = NEAR;
    camera.far = Math.max(far, distance + reach + 1);
    camera.aspect = aspect;
    camera.updateMatrixWorld();
    return {
      easing: false,
      planes: {
        x,
        y,
        side: 2 * (reach + distance + 1),
        fadeStart: 1.5 * Math.max(distance, c),
        fadeEnd: reach,
      },
    };
  }

  /** Zooms by steps within the limits; answers whether it changed. */
  zoomBy(steps: number): boolean {
    const next = Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, this.zoomSteps + steps));
    const changed = next !== this.zoomSteps;
    this.zoomSteps = next;
    return changed;
  }

  fit(): void {
    this.zoomSteps = 0;
  }

  angleChanged(): void {
    this.zoomSteps = 0;
  }
}
