/**
 * The unit shapes every instance is drawn with. Each fits the unit cube
 * about the origin and carries on every vertex a `faceId` (top 0, bottom 1,
 * north 2, south 3, east 4, west 5; the models' colour roles) and a `faceUv`.
 */
import {
  BufferAttribute,
  BufferGeometry,
  CapsuleGeometry,
  ExtrudeGeometry,
  Path,
  Shape,
  Vector2,
} from 'three';
import { mergeVertices } from 'three/examples/jsm/utils/BufferGeometryUtils.js';

import {
  bushModel,
  dragonModel,
  goblinModel,
  lilyPadModel,
  modelBounds,
  pebbleModel,
  roundedSquare,
  sparkleOutline,
  type Model,
  type Vec2,
} from '../../editor/art/public-api';
import type { PartForm } from './object-parts';

type V3 = readonly [number, number, number];

/** A geometry from a flat list of triangles, its normals one per face. */
function triangles(points: V3[], faceIds: number[], uvs?: [number, number][]): BufferGeometry {
  const n = points.length;
  const position = new Float32Array(n * 3);
  const normal = new Float32Array(n * 3);
  const faceId = new Float32Array(n);
  const faceUv = new Float32Array(n * 2);
  for (let t = 0; t < n; t += 3) {
    const [a, b, c] = [points[t], points[t + 1], points[t + 2]];
    const u = [b[0] - a[0], b[1] - a[1], b[2] - a[2]];
    const v = [c[0] - a[0], c[1] - a[1], c[2] - a[2]];
    const nx = u[1] * v[2] - u[2] * v[1];
    const ny = u[2] * v[0] - u[0] * v[2];
    const nz = u[0] * v[1] - u[1] * v[0];
    const l = Math.hypot(nx, ny, nz) || 1;
    for (let k = 0; k < 3; k++) {
      const p = points[t + k];
      position.set(p, (t + k) * 3);
      normal.set([nx / l, ny / l, nz / l], (t + k) * 3);
    }
  }
  faceIds.forEach((id, i) => (faceId[i] = id));
  if (uvs) uvs.forEach((uv, i) => faceUv.set(uv, i * 2));
  const g = new BufferGeometry();
  g.setAttribute('position', new BufferAttribute(position, 3));
  g.setAttribute('normal', new BufferAttribute(normal, 3));
  g.setAttribute('faceId', new BufferAttribute(faceId, 1));
  g.setAttribute('faceUv', new BufferAttribute(faceUv, 2));
  return g;
}

/** Turns every triangle of a convex solid around the origin to face away from it. */
function outward(points: V3[]): V3[] {
  const out: V3[] = [];
  for (let t = 0; t < points.length; t += 3) {
    const [a, b, c] = [points[t], points[t + 1], points[t + 2]];
    const u = [b[0] - a[0], b[1] - a[1], b[2] - a[2]];
    const v = [c[0] - a[0], c[1] - a[1], c[2] - a[2]];
    const n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
    const m = [(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3];
    if (n[0] * m[0] + n[1] * m[1] + n[2] * m[2] < 0) out.push(a, c, b);
    else out.push(a, b, c);
  }
  return out;
}

/** Adds `faceId` by normal (0 where the normal's z is above 0.5, else 1, or one value) and a zero `faceUv`. */
function withFaceIds(geometry: BufferGeometry, fixed?: number): BufferGeometry {
  const g = geometry.index === null ? geometry : geometry.toNonIndexed();
  if (g !== geometry) geometry.dispose();
  if (!g.getAttribute('normal')) g.computeVertexNormals();
  const normals = g.getAttribute('normal');
  const n = g.getAttribute('position').count;
  const faceId = new Float32Array(n);
  for (let i = 0; i < n; i += 3) {
    // One value per triangle, from its mean normal, so a face never splits.
    const z = (normals.getZ(i) + normals.getZ(i + 1) + normals.getZ(i + 2)) / 3;
    const id = fixed ?? (z > 0.5 ? 0 : 1);
    faceId[i] = faceId[i + 1] = faceId[i + 2] = id;
  }
  g.setAttribute('faceId', new BufferAttribute(faceId, 1));
  g.setAttribute('faceUv', new BufferAttribute(new Float32Array(n * 2), 2));
  for (const name of Object.keys(g.attributes))
    if (!['position', 'normal', 'faceId', 'faceUv'].includes(name)) g.deleteAttribute(name);
  return g;
}

/** The unit box: six faces of four corners with their face numbers and face positions. */
export function unitBox(): BufferGeometry {
  const points: V3[] = [];
  const ids: number[] = [];
  const uvs: [number, number][] = [];
  // Corners in faceUv order (0, 0), (1, 0), (1, 1), (0, 1); on the sides the first runs up.
  const faces: [number, V3[]][] = [
    [
      0,
      [
        [-0.5, -0.5, 0.5],
        [0.5, -0.5, 0.5],
        [0.5, 0.5, 0.5],
        [-0.5, 0.5, 0.5],
      ],
    ],
    [
      1,
      [
        [-0.5, -0.5, -0.5],
        [0.5, -0.5, -0.5],
        [0.5, 0.5, -0.5],
        [-0.5, 0.5, -0.5],
      ],
    ],
    [
      2,
      [
        [0.5, 0.5, -0.5],
        [0.5, 0.5, 0.5],
        [-0.5, 0.5, 0.5],
        [-0.5, 0.5, -0.5],
      ],
    ],
    [
      3,
      [
        [-0.5, -0.5, -0.5],
        [-0.5, -0.5, 0.5],
        [0.5, -0.5, 0.5],
        [0.5, -0.5, -0.5],
      ],
    ],
    [
      4,
      [
        [0.5, -0.5, -0.5],
        [0.5, -0.5, 0.5],
        [0.5, 0.5, 0.5],
        [0.5, 0.5, -0.5],
      ],
    ],
    [
      5,
      [
        [-0.5, 0.5, -0.5],
        [-0.5, 0.5, 0.5],
        [-0.5, -0.5, 0.5],
        [-0.5, -0.5, -0.5],
      ],
    ],
  ];
  const faceUvs: [number, number][] = [
    [0, 0],
    [1, 0],
    [1, 1],
    [0, 1],
  ];
  const outward: V3[] = [
    [0, 0, 1],
    [0, 0, -1],
    [0, 1, 0],
    [0, -1, 0],
    [1, 0, 0],
    [-1, 0, 0],
  ];
  for (const [id, corners] of faces) {
    const [a, b, c] = corners;
    const u = [b[0] - a[0], b[1] - a[1], b[2] - a[2]];
    const v = [c[0] - a[0], c[1] - a[1], c[2] - a[2]];
    const n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
    const o = outward[id];
    const order =
      n[0] * o[0] + n[1] * o[1] + n[2] * o[2] > 0 ? [0, 1, 2, 0, 2, 3] : [0, 2, 1, 0, 3, 2];
    for (const k of order) {
      points.push(corners[k]);
      ids.push(id);
      uvs.push(faceUvs[k]);
    }
  }
  return triangles(points, ids, uvs);
}

export function pillShape(): BufferGeometry {
  const g = new CapsuleGeometry(0.3, 0.7, 8, 20);
  g.rotateX(Math.PI / 2);
  g.scale(1 / 0.6, 1 / 0.6, 1 / 1.3);
  return withFaceIds(g, 1);
}

const shapeOf = (points: readonly Vec2[]) => new Shape(points.map(([x, y]) => new Vector2(x, y)));

export function starShape(): BufferGeometry {
  const outline = sparkleOutline(8, 4).map(([x, y]) => [x / 2, y / 2] as Vec2);
  const g = new ExtrudeGeometry(shapeOf(outline), { depth: 1, bevelEnabled: false });
  // Upright: the outline in the x–z plane, the depth along y.
  g.rotateX(Math.PI / 2);
  g.translate(0, 0.5, 0);
  return withFaceIds(g, 1);
}

function circle(radius: number, segments: number, clockwise = false): Vec2[] {
  return Array.from({ length: segments }, (_, i) => {
    const a = ((clockwise ? -1 : 1) * 2 * Math.PI * i) / segments;
    return [radius * Math.cos(a), radius * Math.sin(a)] as Vec2;
  });
}

export function exitShape(): BufferGeometry {
  const ring = shapeOf(circle(0.5, 48));
  ring.holes.push(new Path(circle(0.4, 48, true).map(([x, y]) => new Vector2(x, y))));
  const disc = shapeOf(circle(0.29 / 0.9, 48));
  const g = new ExtrudeGeometry([ring, disc], { depth: 1, bevelEnabled: false, curveSegments: 48 });
  g.translate(0, 0, -0.5);
  return withFaceIds(g);
}

export function cushionShape(): BufferGeometry {
  const g = new ExtrudeGeometry(shapeOf(roundedSquare(0.5, 8)), { depth: 1, bevelEnabled: false });
  g.translate(0, 0, -0.5);
  return withFaceIds(g);
}

/** A solid of stacked rings (square or round), flat faces and both caps. */
function ringSolid(
  rings: readonly (readonly [number, number])[],
  sides: number,
  start: number,
): BufferGeometry {
  const points: V3[] = [];
  const ring = (r: number, z: number): V3[] =>
    Array.from({ length: sides }, (_, i) => {
      const a = start + (2 * Math.PI * i) / sides;
      return [r * Math.cos(a), r * Math.sin(a), z];
    });
  const loops = rings.map(([r, z]) => ring(r, z));
  for (let k = 0; k + 1 < loops.length; k++)
    for (let i = 0; i < sides; i++) {
      const j = (i + 1) % sides;
      const [a, b, c, d] = [loops[k][i], loops[k][j], loops[k + 1][j], loops[k + 1][i]];
      points.push(a, b, c, a, c, d);
    }
  const bottom = loops[0];
  const top = loops[loops.length - 1];
  for (let i = 1; i + 1 < sides; i++) {
    points.push(bottom[0], bottom[i + 1], bottom[i]);
    points.push(top[0], top[i], top[i + 1]);
  }
  return withFaceIds(triangles(outward(points), []));
}

export function crystalShape(): BufferGeometry {
  // A square's circumradius is its half width × √2.
  const r = (half: number) => half * Math.SQRT2;
  return ringSolid(
    [
      [r(0.275), -0.5],
      [r(0.5), -0.1],
      [r(0.3), 0.5],
    ],
    4,
    Math.PI / 4,
  );
}

export function rockShape(): BufferGeometry {
  return ringSolid(
    [
      [0.5, -0.5],
      [0.35, 0.5],
    ],
    12,
    0,
  );
}

export function spikeShape(): BufferGeometry {
  const apex: V3 = [0, 0, 0.5];
  const base: V3[] = [
    [-0.5, -0.5, -0.5],
    [0.5, -0.5, -0.5],
    [0.5, 0.5, -0.5],
    [-0.5, 0.5, -0.5],
  ];
  const points: V3[] = [];
  for (let i = 0; i < 4; i++) points.push(base[i], base[(i + 1) % 4], apex);
  points.push(base[0], base[2], base[1], base[0], base[3], base[2]);
  return withFaceIds(triangles(outward(points), []), 1);
}

const ROLE_IDS = { top: 0, side: 1, front: 2 } as const;

/** A model's faces mapped over its bounds into the unit cube, with smooth normals. */
export function modelShape(model: Model): BufferGeometry {
  const b = modelBounds(model);
  const height = b.zMax - b.zMin;
  const points: V3[] = [];
  const ids: number[] = [];
  for (const face of model)
    for (const p of face.points) {
      // x and y are symmetric about 0, so the cell's centre stays the model's.
      points.push([p[0] / (2 * b.x), p[1] / (2 * b.y), (p[2] - b.zMin) / height - 0.5]);
      ids.push(ROLE_IDS[face.role]);
    }
  const flat = triangles(points, ids);
  flat.deleteAttribute('normal');
  const merged = mergeVertices(flat);
  flat.dispose();
  merged.computeVertexNormals();
  return merged;
}

/** Every shaped part's unit shape, made on first use. */
export function shapeFor(form: PartForm): BufferGeometry {
  switch (form) {
    case 'box':
      return unitBox();
    case 'pill':
      return pillShape();
    case 'star':
      return starShape();
    case 'spike':
      return spikeShape();
    case 'exit':
      return exitShape();
    case 'cushion':
      return cushionShape();
    case 'crystal':
      return crystalShape();
    case 'rock':
      return rockShape();
    case 'bush':
      return modelShape(bushModel);
    case 'lily':
      return modelShape(lilyPadModel);
    case 'pebble':
      return modelShape(pebbleModel);
    case 'dragon':
      return modelShape(dragonModel);
    case 'goblin':
      return modelShape(goblinModel);
  }
}
