import { OrthographicCamera, PerspectiveCamera } from 'three';

import type { Vec3 } from '../sun';
import { outlineReach, outlineRect } from './outline-rect';

describe('outlineReach', () => {
  it.each([
    [1, 6],
    [1.5, 8],
    [2, 10],
    [3, 15],
    [4, 16],
  ])('should reach %s → %s pixels', (ratio, reach) => {
    expect(outlineReach(ratio)).toBe(reach);
  });
});

describe('outlineRect', () => {
  // Looking straight down at 10 drawing pixels per unit, the world's origin in the middle.
  const camera = new OrthographicCamera(-10, 10, 10, -10, 0.1, 100);
  camera.position.set(0, 0, 10);
  camera.updateMatrixWorld();
  const box = (min: Vec3, max: Vec3) => ({ min, max });

  it.each([
    ['grown by reach + 1', [box([-1, -1, 0], [1, 2, 0])], { x: 83, y: 83, width: 34, height: 44 }],
    [
      'the union of the boxes',
      [box([-1, -1, 0], [0, 0, 0]), box([1, 1, 0], [2, 3, 0])],
      { x: 83, y: 83, width: 44, height: 54 },
    ],
    [
      'clamped to the view',
      [box([9, -12, 0], [12, -9, 0])],
      { x: 183, y: 0, width: 17, height: 17 },
    ],
    ['nothing off screen', [box([20, 20, 0], [21, 21, 0])], null],
    ['nothing without targets', [], null],
  ] as const)('should give %s', (_, boxes, expected) => {
    expect(outlineRect(boxes, camera, 200, 200, 6)).toEqual(expected);
  });

  it('should give the whole view when a corner lies behind the camera', () => {
    const eye = new PerspectiveCamera(50, 1, 0.1, 100);
    eye.position.set(0, 0, 0);
    eye.updateMatrixWorld();
    expect(outlineRect([box([-1, -1, -5], [1, 1, 5])], eye, 300, 200, 10)).toEqual({
      x: 0,
      y: 0,
      width: 300,
      height: 200,
    });
    // The same box wholly in front of it fits inside.
    const rect = outlineRect([box([-1, -1, -15], [1, 1, -5])], eye, 300, 200, 10)!;
    expect(rect.width).toBeLessThan(300);
  });
});
