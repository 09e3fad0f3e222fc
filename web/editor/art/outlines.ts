/** Outlines shared by the thumbnails and the 3D view. */
import type { Vec2 } from './models';

function quadratic(p0: Vec2, c: Vec2, p1: Vec2, t: number): Vec2 {
  const u = 1 - t;
  return [
    u * u * p0[0] + 2 * u * t * c[0] + t * t * p1[0],
    u * u * p0[1] + 2 * u * t * c[1] + t * t * p1[1],
  ];
}

function cubic(p0: Vec2, c0: Vec2, c1: Vec2, p1: Vec2, t: number): Vec2 {
  const u = 1 - t;
  const a = u * u * u;
  const b = 3 * u * u * t;
  const c = 3 * u * t * t;
  const d = t * t * t;
  return [
    a * p0[0] + b * c0[0] + c * c1[0] + d * p1[0],
    a * p0[1] + b * c0[1] + c * c1[1] + d * p1[1],
  ];
}

/**
 * The square (±h, ±h) with sides bowed inwards: each side a quadratic curve
 * from corner to corner through a control point 0.24 h inside its midpoint;
 * n samples per side, each side starting at its corner.
 */
export function roundedSquare(h: number, n = 8): Vec2[] {
  const corners: Vec2[] = [
    [-h, -h],
    [h, -h],
    [h, h],
    [-h, h],
  ];
  const points: Vec2[] = [];
  for (let s = 0; s < 4; s++) {
    const a = corners[s];
    const b = corners[(s + 1) % 4];
    const mid: Vec2 = [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2];
    const control: Vec2 = [mid[0] * (1 - 0.24), mid[1] * (1 - 0.24)];
    for (let i = 0; i < n; i++) points.push(quadratic(a, control, b, i / n));
  }
  return points;
}

const rotate = (p: Vec2, quarter: number): Vec2 => {
  const a = (quarter * Math.PI) / 2;
  return [p[0] * Math.cos(a) - p[1] * Math.sin(a), p[0] * Math.sin(a) + p[1] * Math.cos(a)];
};

/** A four-pointed star of unit radius: per quarter turn a rounded tip and a concave flank. */
export function sparkleOutline(cubicSamples: number, quadraticSamples: number): Vec2[] {
  const points: Vec2[] = [];
  for (let q = 0; q < 4; q++) {
    for (let i = 0; i < quadraticSamples; i++)
      points.push(rotate(quadratic([0.07, 0.88], [0, 1], [-0.07, 0.88], i / quadraticSamples), q));
    for (let i = 0; i < cubicSamples; i++)
      points.push(
        rotate(cubic([-0.07, 0.88], [-0.1, 0.4], [-0.4, 0.1], [-0.88, 0.07], i / cubicSamples), q),
      );
  }
  return points;
}
