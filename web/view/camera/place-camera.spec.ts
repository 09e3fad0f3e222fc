import { Mesh, PerspectiveCamera, PlaneGeometry, Vector3 } from 'three';

import type { LevelBounds } from '../level-bounds';
import { baseUniforms } from '../shaders/base';
import type { Vec3 } from '../sun';
import { fitDistance, fitPose, groundedBox } from './fit';
import { cameraPlacement, onScreenFar, ownFar, placeCamera, waterPlaneSide } from './place-camera';

const level: LevelBounds = { xMin: -0.5, xMax: 9.5, yMin: -9.5, yMax: 0.5, zMin: 0, zMax: 2 };
const standard = { yaw: 0, pitch: 50, zoom: 1, pan: [0, 0] as const };

function corners(b: LevelBounds): Vec3[] {
  const out: Vec3[] = [];
  for (const x of [b.xMin, b.xMax])
    for (const y of [b.yMin, b.yMax]) for (const z of [b.zMin, b.zMax]) out.push([x, y, z]);
  return out;
}

describe('cameraPlacement', () => {
  it.each([
    ['unzoomed', 1],
    ['zoomed in eight steps', 1.1 ** 8],
    ['zoomed out fourteen steps', 1.1 ** -14],
  ])('should fade the grid and size the base plane from the larger distance, %s', (_, zoom) => {
    const pose = { ...standard, zoom, pan: [2, -1] as const };
    const p = cameraPlacement(level, 50, pose, 16 / 9, ownFar);
    const c = fitDistance(groundedBox(level), 50, [4.5, -4.5, 0], 35, 16 / 9, 0.95);
    const u = Math.max(c / zoom, 0.4);
    const reach = 4 * Math.max(u, c);
    expect(p.fit.fitDistance).toBeCloseTo(c, 12);
    expect(p.fade[0]).toBeCloseTo(1.5 * Math.max(u, c), 12);
    expect(p.fade[1]).toBeCloseTo(reach, 12);
    expect(p.baseSide).toBeCloseTo(2 * (reach + u + 1), 12);
    expect(p.centre).toEqual([6.5, -5.5]);
    expect(p.far).toBeCloseTo(Math.max(p.fit.far, u + reach + 1), 12);
  });

  it('should give a far plane at least past the fade', () => {
    const p = cameraPlacement(level, 50, standard, 16 / 9, () => 1);
    expect(p.far).toBeGreaterThan(p.fade[1]);
  });
});

describe('waterPlaneSide', () => {
  // the water square now, the base plane's side, the water square then
  it.each([
    [0, 10, 15],
    [15, 12, 15],
    [15, 15, 15],
    [15, 16, 24],
    [15, 3.75, 15],
    [15, 3.7, 5.55],
  ])('should keep or remake a %s square for a base of %s: %s', (current, base, side) => {
    expect(waterPlaneSide(current, base)).toBeCloseTo(side, 12);
  });
});

describe('placeCamera', () => {
  it('should put the camera at the fit and the planes under its target', () => {
    const camera = new PerspectiveCamera();
    const base = new Mesh(new PlaneGeometry(1, 1));
    const water = new Mesh(new PlaneGeometry(1, 1));
    const pose = { yaw: 30, pitch: 60, zoom: 1.5, pan: [1, 2] as const };
    const p = placeCamera(camera, level, 50, pose, 2, ownFar, { base, water });
    const a = fitPose(level, 50, pose, 2, 0.95);
    camera.position.toArray().forEach((v, i) => expect(v).toBeCloseTo(a.position[i], 12));
    expect(camera.quaternion.angleTo(a.orientation)).toBeCloseTo(0, 9);
    expect([camera.fov, camera.near, camera.aspect, camera.far]).toEqual([35, 0.2, 2, p.far]);
    expect(camera.up.toArray()).toEqual([0, 0, 1]);
    // The projection is up to date: the target lies in the middle of the view.
    const middle = new Vector3(...a.target).project(camera);
    expect(middle.x).toBeCloseTo(0, 9);
    expect(middle.y).toBeCloseTo(0, 9);
    expect(base.position.toArray()).toEqual([a.target[0], a.target[1], -1]);
    expect(base.scale.x).toBeCloseTo(p.baseSide, 12);
    expect(water.position.toArray()).toEqual([a.target[0], a.target[1], -0.02]);
    expect(water.scale.x).toBeCloseTo(1.5 * p.baseSide, 12);
    expect([baseUniforms.baseFadeStart.value, baseUniforms.baseFadeEnd.value]).toEqual([...p.fade]);
    // Zooming in a little leaves the water square as it is.
    const side = water.scale.x;
    placeCamera(camera, level, 50, { ...pose, zoom: 1.6 }, 2, ownFar, { base, water });
    expect(water.scale.x).toBe(side);
  });
});

describe('the on-screen far rule', () => {
  const camera = new PerspectiveCamera();

  it("should be the fit's own far while the level keeps its fitted bounds", () => {
    placeCamera(camera, level, 50, standard, 16 / 9, ownFar);
    const previous = camera.position.toArray() as Vec3;
    const rule = onScreenFar({
      fitted: level,
      current: { ...level },
      fitAngle: 50,
      pose: standard,
      aspect: 16 / 9,
      previous,
    });
    expect(cameraPlacement(level, 50, standard, 16 / 9, rule).far).toBe(
      cameraPlacement(level, 50, standard, 16 / 9, ownFar).far,
    );
  });

  // The level grown under an unmoved camera: far to the north, high, or wide.
  const grown: [string, LevelBounds][] = [
    ['98 rows to the north', { ...level, yMax: 88.5 }],
    ['37 high', { ...level, zMax: 37 }],
    ['99 columns to the west and up', { ...level, xMin: -89.5, zMax: 20 }],
  ];
  const poses = [
    standard,
    { yaw: 180, pitch: 10, zoom: 1, pan: [0, 0] as const },
    { yaw: 0, pitch: 50, zoom: 1.1 ** 30, pan: [0, 0] as const },
    { yaw: 45, pitch: 5, zoom: 1.1 ** -14, pan: [6, -3] as const },
  ];
  it.each(grown)('should keep a level grown %s in front of the far plane', (_, current) => {
    for (const pose of poses) {
      placeCamera(camera, level, 50, pose, 16 / 9, ownFar);
      const previous = camera.position.toArray() as Vec3;
      const rule = onScreenFar({
        fitted: level,
        current,
        fitAngle: 50,
        pose,
        aspect: 16 / 9,
        previous,
      });
      placeCamera(camera, level, 50, pose, 16 / 9, rule);
      camera.updateMatrixWorld();
      for (const c of corners(groundedBox(current))) {
        const depth = -new Vector3(...c).applyMatrix4(camera.matrixWorldInverse).z;
        expect(depth).toBeLessThan(camera.far);
      }
    }
  });
});
