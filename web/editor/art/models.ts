/**
 * Low-poly object models as data the 3D view turns into meshes: triangles,
 * each counter-clockwise seen from outside with its unit outward normal, a
 * colour role, and the number of the primitive it belongs to. Coordinates are
 * in cells: x east, y towards the model's front, z up; models stand on z 0.
 */

export type Vec3 = readonly [number, number, number];
export type Vec2 = readonly [number, number];
export type ColorRole = 'top' | 'side' | 'front';
/** A role, or a role chosen by each face's outward normal. */
export type RoleChoice = ColorRole | ((normal: Vec3) => ColorRole);

export interface Face {
  readonly points: readonly Vec3[];
  readonly normal: Vec3;
  readonly role: ColorRole;
  readonly part: number;
}

/** A model being built: its faces and the number the next primitive takes. */
export interface ModelBuilder {
  readonly faces: Face[];
  part: number;
}

export const newModel = (): ModelBuilder => ({ faces: [], part: 0 });

const sub = (a: Vec3, b: Vec3): Vec3 => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const add = (a: Vec3, b: Vec3): Vec3 => [a[0] + b[0], a[1] + b[1], a[2] + b[2]];
const scale = (a: Vec3, s: number): Vec3 => [a[0] * s, a[1] * s, a[2] * s];
const dot = (a: Vec3, b: Vec3) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const cross = (a: Vec3, b: Vec3): Vec3 => [
  a[1] * b[2] - a[2] * b[1],
  a[2] * b[0] - a[0] * b[2],
  a[0] * b[1] - a[1] * b[0],
];
const length = (a: Vec3) => Math.hypot(a[0], a[1], a[2]);
const unit = (a: Vec3): Vec3 => scale(a, 1 / length(a));

/** Below this a triangle's doubled area counts as none: a cone's apex, a zero radius. */
const DEGENERATE = 1e-9;

/**
 * Adds a convex polygon as a fan of triangles, each turned to face away from
 * `centre`; degenerate triangles are skipped.
 */
export function addFace(
  model: ModelBuilder,
  points: readonly Vec3[],
  role: RoleChoice,
  centre: Vec3,
  part = model.part,
): void {
  for (let i = 1; i + 1 < points.length; i++) {
    const a = points[0];
    let b = points[i];
    let c = points[i + 1];
    let n = cross(sub(b, a), sub(c, a));
    if (length(n) < DEGENERATE) continue;
    const middle = scale(add(add(a, b), c), 1 / 3);
    if (dot(n, sub(middle, centre)) < 0) {
      [b, c] = [c, b];
      n = scale(n, -1);
    }
    const normal = unit(n);
    model.faces.push({
      points: [a, b, c],
      normal,
      role: typeof role === 'function' ? role(normal) : role,
      part,
    });
  }
}

/** Two unit vectors across an axis. */
function basis(axis: Vec3): [Vec3, Vec3] {
  const helper: Vec3 = Math.abs(axis[2]) < 0.9 ? [0, 0, 1] : [1, 0, 0];
  const u = unit(cross(helper, axis));
  const v = unit(cross(axis, u));
  return [u, v];
}

/** A prism, frustum or cone around from → to, with end caps. */
export function addFrustum(
  model: ModelBuilder,
  from: Vec3,
  to: Vec3,
  radiusFrom: number,
  radiusTo: number,
  sides: number,
  start: number,
  role: RoleChoice,
): void {
  const axis = unit(sub(to, from));
  const [u, v] = basis(axis);
  const ring = (centre: Vec3, r: number) =>
    Array.from({ length: sides }, (_, i) => {
      const a = start + (2 * Math.PI * i) / sides;
      return add(centre, add(scale(u, r * Math.cos(a)), scale(v, r * Math.sin(a))));
    });
  const bottom = ring(from, radiusFrom);
  const top = ring(to, radiusTo);
  const centre = scale(add(from, to), 0.5);
  for (let i = 0; i < sides; i++) {
    const j = (i + 1) % sides;
    addFace(model, [bottom[i], bottom[j], top[j], top[i]], role, centre);
  }
  addFace(model, bottom, role, centre);
  addFace(model, top, role, centre);
  model.part++;
}

/** A post: a cylinder up to height − radius, closed by a dome of `rings` rings. */
export function addDomedPost(
  model: ModelBuilder,
  centre: Vec2,
  radius: number,
  height: number,
  sides: number,
  rings: number,
  sideRole: ColorRole,
  topRole: ColorRole,
): void {
  const [cx, cy] = centre;
  const shoulder = height - radius;
  const inside: Vec3 = [cx, cy, shoulder / 2];
  const ring = (r: number, z: number) =>
    Array.from({ length: sides }, (_, i): Vec3 => {
      const a = (2 * Math.PI * i) / sides;
      return [cx + r * Math.cos(a), cy + r * Math.sin(a), z];
    });
  const base = ring(radius, 0);
  addFace(model, base, sideRole, inside);
  let lower = ring(radius, shoulder);
  for (let i = 0; i < sides; i++) {
    const j = (i + 1) % sides;
    addFace(model, [base[i], base[j], lower[j], lower[i]], sideRole, inside);
  }
  for (let k = 1; k <= rings; k++) {
    const phi = (k * Math.PI) / 2 / rings;
    const upper =
      k === rings
        ? Array.from({ length: sides }, (): Vec3 => [cx, cy, height])
        : ring(radius * Math.cos(phi), shoulder + radius * Math.sin(phi));
    for (let i = 0; i < sides; i++) {
      const j = (i + 1) % sides;
      addFace(model, [lower[i], lower[j], upper[j], upper[i]], topRole, inside);
    }
    lower = upper;
  }
  model.part++;
}

/** A closed ellipsoid; faces whose normal's z exceeds the threshold take the top role. */
export function addDome(
  model: ModelBuilder,
  centre: Vec3,
  radii: Vec3,
  sides: number,
  rings: number,
  topRole: ColorRole,
  sideRole: ColorRole,
  threshold: number,
): void {
  const point = (k: number, i: number): Vec3 => {
    const lat = -Math.PI / 2 + (Math.PI * k) / rings;
    const lon = (2 * Math.PI * i) / sides;
    return [
      centre[0] + radii[0] * Math.cos(lat) * Math.cos(lon),
      centre[1] + radii[1] * Math.cos(lat) * Math.sin(lon),
      centre[2] + radii[2] * Math.sin(lat),
    ];
  };
  const role = (n: Vec3) => (n[2] > threshold ? topRole : sideRole);
  for (let k = 0; k < rings; k++)
    for (let i = 0; i < sides; i++) {
      const j = (i + 1) % sides;
      addFace(model, [point(k, i), point(k, j), point(k + 1, j), point(k + 1, i)], role, centre);
    }
  model.part++;
}

/** A box around its centre. */
export function addBox(model: ModelBuilder, centre: Vec3, size: Vec3, role: ColorRole): void {
  const [x, y, z] = centre;
  const [w, d, h] = [size[0] / 2, size[1] / 2, size[2] / 2];
  const p = (sx: number, sy: number, sz: number): Vec3 => [x + sx * w, y + sy * d, z + sz * h];
  const faces: Vec3[][] = [
    [p(-1, -1, -1), p(1, -1, -1), p(1, 1, -1), p(-1, 1, -1)],
    [p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1)],
    [p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1)],
    [p(-1, 1, -1), p(1, 1, -1), p(1, 1, 1), p(-1, 1, 1)],
    [p(-1, -1, -1), p(-1, 1, -1), p(-1, 1, 1), p(-1, -1, 1)],
    [p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1)],
  ];
  for (const face of faces) addFace(model, face, role, centre);
  model.part++;
}

/** A convex polygon extruded from one height to another. */
export function addPrism(
  model: ModelBuilder,
  polygon: readonly Vec2[],
  zFrom: number,
  zTo: number,
  topRole: ColorRole,
  sideRole: ColorRole,
): void {
  const cx = polygon.reduce((s, p) => s + p[0], 0) / polygon.length;
  const cy = polygon.reduce((s, p) => s + p[1], 0) / polygon.length;
  const centre: Vec3 = [cx, cy, (zFrom + zTo) / 2];
  const low = polygon.map((p): Vec3 => [p[0], p[1], zFrom]);
  const high = polygon.map((p): Vec3 => [p[0], p[1], zTo]);
  addFace(model, low, sideRole, centre);
  addFace(model, high, topRole, centre);
  for (let i = 0; i < polygon.length; i++) {
    const j = (i + 1) % polygon.length;
    addFace(model, [low[i], low[j], high[j], high[i]], sideRole, centre);
  }
  model.part++;
}

export type Model = readonly Face[];

export interface ModelBounds {
  /** The largest absolute x and y: the model is taken symmetric about 0. */
  readonly x: number;
  readonly y: number;
  readonly zMin: number;
  readonly zMax: number;
}

export function modelBounds(model: Model): ModelBounds {
  let x = 0;
  let y = 0;
  let zMin = Infinity;
  let zMax = -Infinity;
  for (const face of model)
    for (const p of face.points) {
      x = Math.max(x, Math.abs(p[0]));
      y = Math.max(y, Math.abs(p[1]));
      zMin = Math.min(zMin, p[2]);
      zMax = Math.max(zMax, p[2]);
    }
  return { x, y, zMin, zMax };
}

/** The model's size [x, y, z] scaled so that the axis has the given length. */
export function modelSize(model: Model, axis: 'x' | 'y' | 'z', length: number): Vec3 {
  const b = modelBounds(model);
  const size: Vec3 = [2 * b.x, 2 * b.y, b.zMax - b.zMin];
  const s = length / size[axis === 'x' ? 0 : axis === 'y' ? 1 : 2];
  return [size[0] * s, size[1] * s, size[2] * s];
}

function build(make: (m: ModelBuilder) => void): Model {
  const m = newModel();
  make(m);
  return Object.freeze(m.faces);
}

export const bushModel: Model = build((m) => {
  const posts: [Vec2, number][] = [
    [[-0.2, -0.2], 1.15],
    [[0.2, -0.2], 0.95],
    [[-0.2, 0.2], 0.8],
    [[0.2, 0.2], 0.6],
  ];
  for (const [centre, height] of posts) addDomedPost(m, centre, 0.21, height, 8, 3, 'side', 'top');
});

export const lilyPadModel: Model = build((m) => {
  const step = (2 * Math.PI) / 12;
  const at = (r: number, a: number): Vec2 => [r * Math.cos(a), r * Math.sin(a)];
  for (let i = 0; i < 12; i++) {
    if (i === 2) continue; // the notch
    const a0 = i * step;
    const a1 = (i + 1) * step;
    addPrism(m, [[0, 0], at(0.34, a0), at(0.34, a1)], 0, 0.05, 'front', 'side');
    addPrism(m, [at(0.34, a0), at(0.42, a0), at(0.42, a1), at(0.34, a1)], 0, 0.09, 'top', 'side');
  }
});

export const pebbleModel: Model = build((m) =>
  addDome(m, [0, 0, 0.25], [0.5, 0.5, 0.25], 12, 6, 'top', 'side', 0.5),
);

export const dragonModel: Model = build((m) => {
  addFrustum(m, [0, 0, 0], [0, 0, 0.1], 0.46, 0.38, 24, 0, 'top');
  addFrustum(m, [0, -0.05, 0.03], [0, -0.05, 0.74], 0.3, 0.13, 8, Math.PI / 2 - Math.PI / 8, (n) =>
    n[1] > 0.66 && Math.abs(n[0]) < 0.5 ? 'top' : 'side',
  );
  for (const s of [1, -1])
    addFrustum(m, [0.24 * s, -0.2, 0.15], [0.24 * s, 0.12, 0.15], 0.15, 0.12, 6, 0, 'side');
  addBox(m, [0, 0.03, 0.86], [0.26, 0.24, 0.2], 'top');
  addBox(m, [0, 0.21, 0.81], [0.17, 0.18, 0.12], 'top');
  for (const s of [1, -1])
    addFrustum(m, [0.08 * s, -0.02, 0.93], [0.2 * s, -0.32, 1.05], 0.06, 0, 6, 0, 'top');
});

export const goblinModel: Model = build((m) => {
  for (const s of [1, -1]) {
    addBox(m, [0.1 * s, 0.04, 0.03], [0.1, 0.18, 0.06], 'top');
    addFrustum(m, [0.1 * s, 0, 0.05], [0.09 * s, -0.03, 0.36], 0.055, 0.065, 6, 0, 'top');
  }
  addBox(m, [0, -0.03, 0.4], [0.3, 0.2, 0.15], 'top');
  addFrustum(
    m,
    [0, -0.02, 0.45],
    [0, 0.07, 0.76],
    0.14,
    0.19,
    6,
    Math.PI / 2 - Math.PI / 6,
    'side',
  );
  for (const s of [1, -1]) {
    const elbow: Vec3 = [0.22 * s, 0.04, 0.5];
    addFrustum(m, [0.2 * s, 0.07, 0.72], elbow, 0.055, 0.055, 6, 0, 'top');
    addFrustum(
      m,
      [elbow[0], elbow[1] - 0.055, elbow[2]],
      [0.22 * s, 0.25, 0.5],
      0.055,
      0.04,
      6,
      0,
      'top',
    );
  }
  addBox(m, [0, 0.15, 0.86], [0.2, 0.18, 0.17], 'top');
  addBox(m, [0, 0.27, 0.81], [0.08, 0.06, 0.05], 'top');
  for (const s of [1, -1]) {
    addFrustum(m, [0.05 * s, 0.234, 0.885], [0.05 * s, 0.246, 0.885], 0.032, 0.032, 8, 0, 'front');
    addFrustum(m, [0.09 * s, 0.12, 0.91], [0.32 * s, 0.02, 1.02], 0.05, 0, 4, Math.PI / 4, 'top');
  }
});

/** The models' sizes, computed once. */
export const modelSizes = Object.freeze({
  bush: modelSize(bushModel, 'x', 0.84),
  lily: modelSize(lilyPadModel, 'x', 0.84),
  pebble: modelSize(pebbleModel, 'x', 1),
  dragon: modelSize(dragonModel, 'x', 0.84),
  goblin: modelSize(goblinModel, 'z', 1.05),
});
