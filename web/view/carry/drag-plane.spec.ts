import { describe, expect, it } from 'vitest';
import { planePoint, verticalPoint, type Ray } from './drag-plane';

const ray = (origin: [number, number, number], direction: [number, number, number]): Ray => ({
  origin,
  direction,
});

describe('planePoint', () => {
  it('should meet the plane below the camera', () => {
    expect(planePoint(ray([1, -10, 10], [0, 1, -1]), 2)).toEqual({ x: 1, y: -2 });
  });

  it.each([
    ['above the horizon: the plane lies behind', ray([0, -10, 10], [0, 1, 0.2]), 0],
    ['a plane above a camera that looks down', ray([0, -10, 10], [0, 1, -1]), 12],
    ['parallel to the plane', ray([0, -10, 10], [0, 1, 0]), 0],
    ['almost parallel, whose point would not be finite', ray([0, 0, 1], [1, 0, -1e-320]), 0],
    ['a ray of NaN', ray([0, 0, 1], [NaN, 0, -1]), 0],
    ['on the plane itself', ray([0, 0, 3], [0, 1, -1]), 3],
  ])('should answer none %s', (_, r, z) => {
    expect(planePoint(r, z)).toBeNull();
  });

  it('should answer a finite point or none for every ray swept across the horizon', () => {
    // From a camera at height 8, pitches from 30° below the horizon to 30° above, in tiny steps near it.
    const pitches = [-30, -5, -1, -1e-3, -1e-9, -1e-12, 0, 1e-12, 1e-6, 1, 30];
    for (const pitch of pitches)
      for (const z of [-1, 0, 5]) {
        const p = (pitch * Math.PI) / 180;
        const point = planePoint(ray([2, -20, 8], [0, Math.cos(p), Math.sin(p)]), z);
        if (point !== null) expect(Number.isFinite(point.x) && Number.isFinite(point.y)).toBe(true);
        // Looking up, or level, never meets a plane below the camera.
        if (pitch >= 0) expect(point).toBeNull();
      }
  });

  it('should never answer -0', () => {
    const p = planePoint(ray([-0, -0, 5], [-0, -0, -1]), 0)!;
    expect(Object.is(p.x, 0) && Object.is(p.y, 0)).toBe(true);
  });
});

describe('verticalPoint', () => {
  const forward = [0, 1, -0.5] as const;

  it('should give the height where the ray crosses the plane through the cell facing the camera', () => {
    // Camera 10 south of the cell at height 5, looking level: height 5; tilted down by 1 in 10: 4.
    expect(verticalPoint(ray([3, -10, 5], [0, 1, 0]), { x: 3, y: 0 }, forward)).toBeCloseTo(5);
    expect(verticalPoint(ray([3, -10, 5], [0.2, 1, -0.1]), { x: 3, y: 0 }, forward)).toBeCloseTo(4);
  });

  it.each([
    ['the camera looks straight down', ray([0, 0, 9], [0, 0.1, -1]), [0, 0, -1] as const],
    ['the point lies behind the camera', ray([0, 5, 9], [0, 1, 0]), forward],
    ['the ray runs along the plane', ray([0, -5, 9], [1, 0, 0]), forward],
  ])('should answer none when %s', (_, r, f) => {
    expect(verticalPoint(r, { x: 0, y: 0 }, f)).toBeNull();
  });
});
