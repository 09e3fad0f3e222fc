import { describe, expect, it } from 'vitest';

import {
  addBox,
  addDome,
  addDomedPost,
  addFace,
  addFrustum,
  addPrism,
  bushModel,
  dragonModel,
  goblinModel,
  lilyPadModel,
  modelBounds,
  modelSize,
  modelSizes,
  newModel,
  pebbleModel,
  type Model,
  type Vec3,
} from './models';
import { roundedSquare, sparkleOutline } from './outlines';

const sub = (a: Vec3, b: Vec3): Vec3 => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const cross = (a: Vec3, b: Vec3): Vec3 => [
  a[1] * b[2] - a[2] * b[1],
  a[2] * b[0] - a[0] * b[2],
  a[0] * b[1] - a[1] * b[0],
];

function primitive(make: (m: ReturnType<typeof newModel>) => void): Model {
  const m = newModel();
  make(m);
  return m.faces;
}

const models: [string, Model][] = [
  ['bush', bushModel],
  ['lily pad', lilyPadModel],
  ['pebble', pebbleModel],
  ['dragon', dragonModel],
  ['goblin', goblinModel],
  ['frustum', primitive((m) => addFrustum(m, [0, 0, 0], [0, 0, 1], 0.5, 0.3, 7, 0.3, 'side'))],
  ['cone', primitive((m) => addFrustum(m, [0, 0, 0], [0.4, 0.2, 1], 0.5, 0, 6, 0, 'top'))],
  [
    'tilted prism',
    primitive((m) => addFrustum(m, [0, -1, 0.5], [0, 1, 0.5], 0.2, 0.2, 5, 1, 'top')),
  ],
  ['domed post', primitive((m) => addDomedPost(m, [0.1, 0.2], 0.2, 0.9, 8, 3, 'side', 'top'))],
  ['dome', primitive((m) => addDome(m, [0, 0, 0.5], [0.5, 0.3, 0.5], 10, 5, 'top', 'side', 0.5))],
  ['box', primitive((m) => addBox(m, [1, 2, 3], [0.2, 0.4, 0.6], 'front'))],
  [
    'prism',
    primitive((m) =>
      addPrism(
        m,
        [
          [0, 0],
          [1, 0],
          [1.2, 1],
          [0, 1],
        ],
        0,
        0.3,
        'top',
        'side',
      ),
    ),
  ],
];

describe('models and primitives', () => {
  it.each(models)(
    'should wind every face of the %s with its unit normal and none degenerate',
    (_name, model) => {
      expect(model.length).toBeGreaterThan(0);
      for (const face of model) {
        expect(face.points).toHaveLength(3);
        const [a, b, c] = face.points;
        const n = cross(sub(b, a), sub(c, a));
        const area = Math.hypot(...n);
        expect(area).toBeGreaterThan(1e-9);
        expect(Math.hypot(...face.normal)).toBeCloseTo(1, 9);
        for (let i = 0; i < 3; i++) expect(n[i] / area).toBeCloseTo(face.normal[i], 9);
      }
    },
  );

  it('should turn faces away from the centre it is given and skip degenerate ones', () => {
    const m = newModel();
    addFace(
      m,
      [
        [0, 0, 0],
        [0, 1, 0],
        [1, 0, 0],
      ],
      'top',
      [0, 0, -1],
    );
    addFace(
      m,
      [
        [0, 0, 0],
        [0, 0, 0],
        [1, 0, 0],
      ],
      'top',
      [0, 0, -1],
    );
    expect(m.faces).toHaveLength(1);
    expect(m.faces[0].normal.map((v) => v + 0)).toEqual([0, 0, 1]);
  });

  it('should give closed convex primitives outward normals', () => {
    const box = models.find(([name]) => name === 'box')![1];
    for (const face of box) {
      const mid = face.points.reduce(
        (s, p) => [s[0] + p[0] / 3, s[1] + p[1] / 3, s[2] + p[2] / 3],
        [0, 0, 0],
      );
      const out = sub(mid as unknown as Vec3, [1, 2, 3]);
      expect(
        out[0] * face.normal[0] + out[1] * face.normal[1] + out[2] * face.normal[2],
      ).toBeGreaterThan(0);
    }
  });

  it('should size the models by their widths and the goblin by its height', () => {
    expect(modelSizes.bush[0]).toBeCloseTo(0.84);
    expect(modelSizes.lily[0]).toBeCloseTo(0.84);
    expect(modelSizes.pebble[0]).toBeCloseTo(1);
    expect(modelSizes.pebble[2]).toBeCloseTo(0.5);
    expect(modelSizes.dragon[0]).toBeCloseTo(0.84);
    expect(modelSizes.goblin[2]).toBeCloseTo(1.05);
    const bounds = modelBounds(pebbleModel);
    expect(bounds.zMin).toBeCloseTo(0);
    expect(bounds.zMax).toBeCloseTo(0.5);
    expect(modelSize(pebbleModel, 'z', 1)[0]).toBeCloseTo(2);
    // The bush stands on the ground, its tallest post 1.15 high.
    expect(modelBounds(bushModel).zMax).toBeCloseTo(1.15);
    expect(new Set(bushModel.map((f) => f.part)).size).toBe(4);
    expect(new Set(lilyPadModel.map((f) => f.part)).size).toBe(22);
  });
});

describe('outlines', () => {
  it('should bow a rounded square inwards from its corners', () => {
    const square = roundedSquare(1);
    expect(square).toHaveLength(32);
    expect(square[0]).toEqual([-1, -1]);
    const mid = square[4];
    expect(mid[0]).toBeCloseTo(0);
    expect(mid[1]).toBeCloseTo(-1 + 0.12);
  });

  it('should draw a four-pointed star of unit radius', () => {
    const star = sparkleOutline(4, 2);
    expect(star).toHaveLength(24);
    expect(star[0]).toEqual([0.07, 0.88]);
    expect(Math.max(...star.map((p) => Math.hypot(p[0], p[1])))).toBeLessThanOrEqual(1);
    expect(star[6][0]).toBeCloseTo(-0.88);
    expect(star[6][1]).toBeCloseTo(0.07);
  });
});
