import { PerspectiveCamera } from 'three';

import { groundPoint, orbitBy, panFor, pastThreshold, pointerRay } from './drags';

describe('the orbit', () => {
  it('should turn once round for a drag across the whole width', () => {
    expect(orbitBy({ yaw: 0, pitch: 50 }, 640, 0, 640, 400)).toEqual({ yaw: -360, pitch: 50 });
    let orbit = { yaw: 0, pitch: 50 };
    for (let i = 0; i < 64; i++) orbit = orbitBy(orbit, 10, 0, 640, 400);
    expect(orbit.yaw).toBeCloseTo(-360, 9);
  });

  it.each([
    ['down by the whole height tilts by 90°, up to 90°', 0, 400, 90],
    ['down by a fifth tilts by 18°', 30, 80, 48],
    ['up by the whole height stops at 5°', 60, -400, 5],
    ['down from 80° stops at 90°', 80, 100, 90],
  ])('should tilt: %s', (_, pitch, dy, expected) => {
    expect(orbitBy({ yaw: 10, pitch }, 0, dy, 640, 400).pitch).toBeCloseTo(expected, 12);
  });

  it('should do nothing within 4 pixels of the press', () => {
    expect(pastThreshold({ x: 10, y: 10 }, 13, 12)).toBe(false);
    expect(pastThreshold({ x: 10, y: 10 }, 14, 10)).toBe(true);
  });
});

describe('the ground under the pointer', () => {
  it('should meet height 0 below the camera and nothing above the horizon', () => {
    expect(groundPoint({ origin: [1, 2, 5], direction: [0, 0.6, -0.8] })).toEqual([1, 5.75]);
    expect(groundPoint({ origin: [1, 2, 5], direction: [0, 0.6, 0.8] })).toBeNull();
    expect(groundPoint({ origin: [1, 2, 5], direction: [0, 1, 0] })).toBeNull();
  });

  it('should cast through the middle of the view along the camera', () => {
    const camera = new PerspectiveCamera(35, 2, 0.2, 100);
    camera.position.set(0, -10, 10);
    camera.lookAt(0, 0, 0);
    const ray = pointerRay(camera, 200, 100, 400, 200);
    const hit = groundPoint(ray)!;
    expect(hit[0]).toBeCloseTo(0, 9);
    expect(hit[1]).toBeCloseTo(0, 9);
  });

  it('should pan by the opposite of how far the grabbed point moved', () => {
    expect(panFor([1, 1], [4, 6], [3, 3])).toEqual([0, -2]);
  });
});
