import { PerspectiveCamera } from 'three';

import type { LevelBounds } from '../level-bounds';
import { fitPose } from './fit';
import { ownFar, placeCamera } from './place-camera';
import { project } from './project';

describe('project', () => {
  const level: LevelBounds = { xMin: -0.5, xMax: 9.5, yMin: -9.5, yMax: 0.5, zMin: 0, zMax: 2 };

  it.each([
    [640, 400],
    [300, 900],
  ])('should answer CSS pixels of a %s × %s host from its top left', (width, height) => {
    const camera = new PerspectiveCamera();
    const pose = { yaw: 20, pitch: 40, zoom: 1, pan: [0, 0] as const };
    placeCamera(camera, level, 50, pose, width / height, ownFar);
    const target = fitPose(level, 50, pose, width / height, 0.95).target;
    const middle = project(camera, target, { width, height });
    expect(middle.x).toBeCloseTo(width / 2, 9);
    expect(middle.y).toBeCloseTo(height / 2, 9);
    // Higher up shows higher on the screen, that is nearer its top.
    expect(project(camera, [target[0], target[1], 3], { width, height }).y).toBeLessThan(
      height / 2,
    );
  });

  it('should put the fitted box inside the margin of the view', () => {
    const camera = new PerspectiveCamera();
    placeCamera(camera, level, 50, { yaw: 0, pitch: 50, zoom: 1, pan: [0, 0] }, 2, ownFar);
    const xs: number[] = [];
    const ys: number[] = [];
    for (const x of [level.xMin, level.xMax])
      for (const y of [level.yMin, level.yMax])
        for (const z of [-1, level.zMax]) {
          const p = project(camera, [x, y, z], { width: 800, height: 400 });
          xs.push(p.x);
          ys.push(p.y);
        }
    for (const x of xs) expect(Math.abs(x - 400)).toBeLessThanOrEqual(0.95 * 400 + 1e-6);
    for (const y of ys) expect(Math.abs(y - 200)).toBeLessThanOrEqual(0.95 * 200 + 1e-6);
    expect(
      Math.max(
        ...xs.map((x) => Math.abs(x - 400) / 400),
        ...ys.map((y) => Math.abs(y - 200) / 200),
      ),
    ).toBeCloseTo(0.95, 9);
  });
});
