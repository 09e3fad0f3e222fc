import { PerspectiveCamera, Vector3 } from 'three';

import type { LevelBounds } from '../level-bounds';
import type { Vec3 } from '../sun';
import { cameraOrientation, fitDistance, fitPose, groundedBox, viewDirection } from './fit';

const box = (x: number, y: number, z: number, zMax: number, dx = 0, dy = 0): LevelBounds => ({
  xMin: dx - x / 2,
  xMax: dx + x / 2,
  yMin: dy - y / 2,
  yMax: dy + y / 2,
  zMin: zMax - z,
  zMax,
});

function corners(b: LevelBounds): Vec3[] {
  const out: Vec3[] = [];
  for (const x of [b.xMin, b.xMax])
    for (const y of [b.yMin, b.yMax]) for (const z of [b.zMin, b.zMax]) out.push([x, y, z]);
  return out;
}

/** A three camera at `position` with the orientation of yaw and pitch. */
function cameraAt(position: Vec3, yaw: number, pitch: number, aspect: number): PerspectiveCamera {
  const camera = new PerspectiveCamera(35, aspect, 0.01, 10000);
  camera.position.set(...position);
  camera.quaternion.copy(cameraOrientation(yaw, pitch));
  camera.updateMatrixWorld();
  camera.updateProjectionMatrix();
  return camera;
}

describe('fitDistance', () => {
  // box, fit angle, aspect, margin
  const cases: [string, LevelBounds, number, number, number][] = [
    ['a 10 × 10 floor', box(10, 10, 1, 0), 50, 16 / 9, 0.95],
    ['a tall narrow level', box(3, 20, 9, 8), 30, 1, 0.95],
    ['a wide flat level off the origin', box(60, 8, 2, 1, 20, -7), 70, 2.5, 0.88],
    ['a level seen from above', box(12, 30, 5, 4), 90, 0.6, 0.95],
    ['a low angle', box(15, 15, 37, 36), 5, 16 / 9, 0.95],
  ];
  it.each(cases)(
    'should keep every corner of %s inside the margin, one on it',
    (_, b, angle, aspect, margin) => {
      const centre: Vec3 = [(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 0];
      const d = fitDistance(b, angle, centre, 35, aspect, margin);
      expect(d).toBeGreaterThan(1);
      const v = viewDirection(0, angle);
      const camera = cameraAt(
        [centre[0] - v[0] * d, centre[1] - v[1] * d, -v[2] * d],
        0,
        angle,
        aspect,
      );
      const reach = corners(b).map((c) => {
        const ndc = new Vector3(...c).project(camera);
        return Math.max(Math.abs(ndc.x), Math.abs(ndc.y));
      });
      for (const r of reach) expect(r).toBeLessThanOrEqual(margin + 1e-9);
      expect(Math.max(...reach)).toBeCloseTo(margin, 9);
    },
  );

  it('should not come nearer than 1 for a tiny box', () => {
    const tiny = box(0.1, 0.1, 0.1, 0.05);
    expect(fitDistance(tiny, 50, [0, 0, 0], 35, 16 / 9, 0.95)).toBe(1);
  });

  it('should take 0.88 of the view and a 16/9 aspect where none are given', () => {
    const b = box(10, 10, 1, 0);
    expect(fitDistance(b, 50, [0, 0, 0])).toBe(fitDistance(b, 50, [0, 0, 0], 35, 16 / 9, 0.88));
  });
});

describe('the camera orientation', () => {
  const close = (a: Vector3, b: Vec3) =>
    a.toArray().forEach((c, i) => expect(c).toBeCloseTo(b[i], 12));
  // yaw, the compass direction the camera looks along on the ground
  it.each([
    [0, 'north', [0, 1]],
    [90, 'west', [-1, 0]],
    [180, 'south', [0, -1]],
    [270, 'east', [1, 0]],
  ] as const)('should look along yaw %s to the %s, with the horizon level', (yaw, _, [x, y]) => {
    for (const pitch of [5, 50, 89]) {
      const camera = cameraAt([0, 0, 0], yaw, pitch, 1);
      const c = Math.cos((pitch * Math.PI) / 180);
      const s = Math.sin((pitch * Math.PI) / 180);
      close(camera.getWorldDirection(new Vector3()), [x * c, y * c, -s]);
      viewDirection(yaw, pitch).forEach((v, i) => expect(v).toBeCloseTo([x * c, y * c, -s][i], 12));
      // The screen's right runs level: no roll.
      expect(new Vector3(1, 0, 0).applyQuaternion(camera.quaternion).z).toBeCloseTo(0, 12);
      expect(new Vector3(0, 1, 0).applyQuaternion(camera.quaternion).z).toBeGreaterThan(0);
    }
  });

  it.each([
    [0, [0, 1, 0]],
    [90, [-1, 0, 0]],
    [180, [0, -1, 0]],
  ] as const)(
    'should, looking straight down at yaw %s, have the screen up toward %j',
    (yaw, up) => {
      const camera = cameraAt([0, 0, 10], yaw, 90, 1);
      close(camera.getWorldDirection(new Vector3()), [0, 0, -1]);
      close(new Vector3(0, 1, 0).applyQuaternion(camera.quaternion), up);
    },
  );
});

describe('fitPose', () => {
  const level = box(10, 8, 3, 3, 4.5, -3.5);

  it('should look at the middle of the box at height 0, moved by the pan, from the fit distance', () => {
    const pose = fitPose(level, 50, { yaw: 30, pitch: 60, zoom: 2, pan: [3, -4] });
    const d = fitDistance(groundedBox(level), 50, [4.5, -3.5, 0]);
    expect(pose.fitDistance).toBe(d);
    expect(pose.target).toEqual([7.5, -7.5, 0]);
    expect(pose.distance).toBeCloseTo(d / 2, 12);
    const dir = viewDirection(30, 60);
    pose.position.forEach((p, i) => expect(p).toBeCloseTo(pose.target[i] - dir[i] * (d / 2), 12));
    expect([pose.fov, pose.near]).toEqual([35, 0.2]);
  });

  it('should take the floor of a flat level at −1 at the highest', () => {
    expect(groundedBox(box(4, 4, 0, 0)).zMin).toBe(-1);
    expect(groundedBox(box(4, 4, 3, 1)).zMin).toBe(-2);
    const flat = fitPose(box(4, 4, 0, 0), 50, { yaw: 0, pitch: 50, zoom: 1, pan: [0, 0] });
    const floored = fitPose(box(4, 4, 1, 0), 50, { yaw: 0, pitch: 50, zoom: 1, pan: [0, 0] });
    expect(flat.fitDistance).toBe(floored.fitDistance);
  });

  it('should keep the same distance whatever the yaw and pitch', () => {
    const distances = [0, 90, 200].flatMap((yaw) =>
      [5, 45, 90].map((pitch) => fitPose(level, 50, { yaw, pitch, zoom: 1, pan: [0, 0] }).distance),
    );
    expect(new Set(distances).size).toBe(1);
  });

  it('should come no nearer than 0.4 however far it zooms in', () => {
    const cell = box(1, 1, 1, 1);
    const pose = fitPose(cell, 50, { yaw: 0, pitch: 50, zoom: 1.1 ** 30, pan: [0, 0] });
    expect(pose.fitDistance / 1.1 ** 30).toBeLessThan(0.4);
    expect(pose.distance).toBe(0.4);
    expect(Math.hypot(...pose.position.map((p, i) => p - pose.target[i]))).toBeCloseTo(0.4, 12);
  });

  it('should set the far plane past the padded box and the pan', () => {
    const pose = fitPose(level, 50, { yaw: 0, pitch: 50, zoom: 1, pan: [3, 4] });
    // 10 + 24 wide, 8 + 24 deep, from −1 to 3 high; the pan is 5 long.
    expect(pose.far).toBeCloseTo(pose.distance + Math.hypot(34, 32, 4) + 5 + 1, 12);
  });
});
