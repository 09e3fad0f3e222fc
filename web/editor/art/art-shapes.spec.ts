import { describe, expect, it } from 'vitest';

import { artShapes } from './art-shapes';
import { artKinds, elementLook, type ArtKind } from './looks';
import { boxProjection, fitProjection, pathData, pathNumber } from './projection';
import { colorChoices, colorKinds, type ColorKind } from './swatches';

const pointsOf = (d: string) =>
  [...d.matchAll(/[ML](-?[\d.]+) (-?[\d.]+)/g)].map((m) => [Number(m[1]), Number(m[2])]);

function everyLook(): [string, ArtKind, string | undefined][] {
  const out: [string, ArtKind, string | undefined][] = [];
  for (const kind of artKinds) {
    out.push([kind, kind, undefined]);
    if ((colorKinds as readonly string[]).includes(kind))
      for (const c of colorChoices(kind as ColorKind)) out.push([`${kind} ${c}`, kind, c]);
  }
  return out;
}

describe('path data', () => {
  it.each([
    [1.005, '1'],
    [2.5, '2.5'],
    [-0.004, '0'],
    [-1.239, '-1.24'],
    [12, '12'],
    [0.1 + 0.2, '0.3'],
  ])('should write %d as %s', (value, text) => {
    expect(pathNumber(value)).toBe(text);
  });

  it('should write a golden path', () => {
    expect(
      pathData([
        [1, 2.345],
        [-0.001, 7.1],
        [3.999, 0],
      ]),
    ).toBe('M1 2.35 L0 7.1 L4 0 Z');
    expect(
      pathData(
        [
          [1, 2],
          [3, 4],
        ],
        false,
      ),
    ).toBe('M1 2 L3 4');
  });
});

describe('projections', () => {
  it('should fit a box to 56 pixels in its limiting direction, centred', () => {
    for (const size of [
      [1, 1, 1],
      [0.8, 0.2, 1],
      [1, 1, 0.04],
      [0.5, 0.5, 1.1],
    ] as const) {
      const project = boxProjection(size);
      const pts = [];
      for (const x of [0, size[0]])
        for (const y of [0, size[1]]) for (const z of [0, size[2]]) pts.push(project([x, y, z]));
      const xs = pts.map((p) => p[0]);
      const ys = pts.map((p) => p[1]);
      const width = Math.max(...xs) - Math.min(...xs);
      const height = Math.max(...ys) - Math.min(...ys);
      expect(Math.max(width, height)).toBeCloseTo(56);
      expect((Math.max(...xs) + Math.min(...xs)) / 2).toBeCloseTo(32);
      expect((Math.max(...ys) + Math.min(...ys)) / 2).toBeCloseTo(32);
    }
  });

  it.each([1, 0.85])('should fit points to 56 × %d', (factor) => {
    const points = [
      [0, 0, 0],
      [1, 0, 0.3],
      [0.2, 2, 1],
    ] as const;
    const project = fitProjection(points, factor);
    const pts = points.map(project);
    const width = Math.max(...pts.map((p) => p[0])) - Math.min(...pts.map((p) => p[0]));
    const height = Math.max(...pts.map((p) => p[1])) - Math.min(...pts.map((p) => p[1]));
    expect(Math.max(width, height)).toBeCloseTo(56 * factor);
  });
});

describe('artShapes', () => {
  it.each(everyLook())('should draw %s inside the view box', (_name, kind, color) => {
    const shapes = artShapes(elementLook(kind, { hue: 190, color }));
    expect(shapes.length).toBeGreaterThan(0);
    for (const s of shapes)
      for (const [x, y] of pointsOf(s.d)) {
        expect(x).toBeGreaterThanOrEqual(0);
        expect(x).toBeLessThanOrEqual(64);
        expect(y).toBeGreaterThanOrEqual(0);
        expect(y).toBeLessThanOrEqual(64);
      }
  });

  it('should draw the empty tile as nine dashed edges and no fill', () => {
    const shapes = artShapes(elementLook('empty'));
    expect(shapes).toHaveLength(9);
    expect(shapes.every((s) => s.dashed && s.fill === 'none')).toBe(true);
  });

  it('should show a mirror with its long glass face east in a gradient', () => {
    const shapes = artShapes(elementLook('magic-mirror'));
    const glass = shapes.find((s) => s.gradient !== null)!;
    expect(glass.gradient).toEqual({ top: '#ffd92e', bottom: '#4aa3f7' });
    const [a, , , d] = pointsOf(glass.d);
    // The east face runs along y: its lower edge climbs from the south-east corner to the north-east one.
    expect(Math.abs(a[0] - d[0])).toBeLessThan(1);
    const plain = artShapes(elementLook('plain-mirror'));
    expect(plain.some((s) => s.fill === '#9da2a6')).toBe(true);
  });

  it('should draw a model over its silhouette', () => {
    const shapes = artShapes(elementLook('goblin'));
    expect(shapes[0]).toMatchObject({ fill: '#262626', width: 2.5 });
    expect(shapes.slice(1).every((s) => s.width === 0.9)).toBe(true);
  });
});
