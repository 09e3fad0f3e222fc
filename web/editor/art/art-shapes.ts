/** The drawing of an element look as SVG shapes in the 64-pixel isometric square. */
import { shade } from './colors';
import type { ElementLook } from './looks';
import {
  bushModel,
  dragonModel,
  goblinModel,
  lilyPadModel,
  modelBounds,
  pebbleModel,
  type Model,
  type Vec2,
  type Vec3,
} from './models';
import { roundedSquare, sparkleOutline } from './outlines';
import { boxProjection, fitProjection, pathData, type Projection } from './projection';

export interface ArtShape {
  /** Path data. */
  readonly d: string;
  readonly fill: string;
  readonly stroke: string;
  readonly opacity: number;
  /** Drawn as a dashed outline in the theme's colour. */
  readonly dashed: boolean;
  /** A face of the shape's body. */
  readonly field: boolean;
  /** A dot of a tech face. */
  readonly dot: boolean;
  /** A beach wave: a stroke with round caps. */
  readonly wave: boolean;
  /** A vertical gradient from `top` at 0 to `bottom` at 1, or none. */
  readonly gradient: { readonly top: string; readonly bottom: string } | null;
  readonly width: number;
}

const NONE = 'none';

function shape(d: string, fill: string, stroke: string, extra: Partial<ArtShape> = {}): ArtShape {
  return {
    d,
    fill,
    stroke,
    opacity: 1,
    dashed: false,
    field: false,
    dot: false,
    wave: false,
    gradient: null,
    width: 1.5,
    ...extra,
  };
}

const polygon = (project: Projection, points: readonly Vec3[], closed = true) =>
  pathData(points.map(project), closed);

/** Box, slab, tall and every shape without its own rule. */
function boxShapes(look: ElementLook): ArtShape[] {
  let [w, d, h] = look.size;
  if (look.mark === 'face' && look.front) [w, d] = [d, w];
  const project = boxProjection([w, d, h]);
  const front: Vec3[] = [
    [0, d, 0],
    [w, d, 0],
    [w, d, h],
    [0, d, h],
  ];
  const east: Vec3[] = [
    [w, 0, 0],
    [w, d, 0],
    [w, d, h],
    [w, 0, h],
  ];
  const top: Vec3[] = [
    [0, 0, h],
    [w, 0, h],
    [w, d, h],
    [0, d, h],
  ];
  if (look.opacity === 0) {
    // Only the nine distinct edges of the three faces, dashed.
    const edges: [Vec3, Vec3][] = [
      [top[0], top[1]],
      [top[1], top[2]],
      [top[2], top[3]],
      [top[3], top[0]],
      [front[0], front[1]],
      [front[0], front[3]],
      [front[1], front[2]],
      [east[0], east[1]],
      [east[0], east[3]],
    ];
    return edges.map(([a, b]) =>
      shape(polygon(project, [a, b], false), NONE, NONE, { dashed: true, width: 2 }),
    );
  }
  const eastFill = look.mark === 'face' && look.front ? look.front : shade(look.side, 0.85);
  const gradient =
    look.mark === 'face' && look.front && look.frontTop
      ? { top: look.frontTop, bottom: look.front }
      : null;
  const faceExtra = (fill: string) => ({
    field: true,
    ...(look.opacity !== undefined && look.opacity !== 1 ? { opacity: look.opacity } : {}),
    fill,
  });
  const shapes: ArtShape[] = [
    shape(polygon(project, front), look.side, look.edge, faceExtra(look.side)),
    shape(polygon(project, east), eastFill, look.edge, { ...faceExtra(eastFill), gradient }),
    shape(polygon(project, top), look.top, look.edge, faceExtra(look.top)),
  ];
  if (look.band) {
    const z = h - look.band.depth;
    const color = shade(look.band.color, 0.78);
    shapes.push(
      shape(
        polygon(project, [
          [0, d, z],
          [w, d, z],
          [w, d, h],
          [0, d, h],
        ]),
        color,
        look.edge,
      ),
      shape(
        polygon(project, [
          [w, 0, z],
          [w, d, z],
          [w, d, h],
          [w, 0, h],
        ]),
        shade(color, 0.85),
        look.edge,
      ),
    );
  }
  if (look.dots) {
    const faces: [string, (u: number, v: number) => Vec3][] = [
      [look.side, (u, v) => [u * w, d, (1 - v) * h]],
      [eastFill, (u, v) => [w, u * d, (1 - v) * h]],
      [look.top, (u, v) => [u * w, v * d, h]],
    ];
    for (const [color, at] of faces)
      for (let i = 0; i < 3; i++)
        for (let j = 0; j < 3; j++) {
          const points = Array.from({ length: 16 }, (_, k) => {
            const a = (2 * Math.PI * k) / 16;
            return at((i + 0.5) / 3 + 0.07 * Math.cos(a), (j + 0.5) / 3 + 0.07 * Math.sin(a));
          });
          shapes.push(shape(polygon(project, points), shade(color, 0.78), NONE, { dot: true }));
        }
  }
  if (look.wave) {
    const points = Array.from({ length: 25 }, (_, i): Vec3 => {
      const t = i / 24;
      return [(0.2 + 0.6 * t) * w, (0.5 - 0.06 * Math.sin(2 * Math.PI * 1.5 * t)) * d, h];
    });
    shapes.push(
      shape(polygon(project, points, false), NONE, shade(look.top, 0.82), {
        wave: true,
        width: 2.5,
      }),
    );
  }
  if (look.mark === 'strip') {
    const strip: Vec3[] = [
      [0, d - 0.12, h],
      [w, d - 0.12, h],
      [w, d, h],
      [0, d, h],
    ];
    shapes.push(shape(polygon(project, strip), look.edge, NONE, { opacity: 0.55 }));
  }
  return shapes;
}

const MODELS: Partial<Record<ElementLook['shape'], Model>> = {
  bush: bushModel,
  lily: lilyPadModel,
  pebble: pebbleModel,
  dragon: dragonModel,
  goblin: goblinModel,
};

const LIGHT: Vec3 = (() => {
  const l: Vec3 = [-0.35, 0.55, 0.75];
  const n = Math.hypot(...l);
  return [l[0] / n, l[1] / n, l[2] / n];
})();

const turn = (p: Vec3): Vec3 => [-0.866 * p[0] + 0.5 * p[1], 0.5 * p[0] + 0.866 * p[1], p[2]];

/** A low-poly model, lit, sorted back to front, with its silhouette under it. */
function modelArt(look: ElementLook, model: Model): ArtShape[] {
  const bounds = modelBounds(model);
  const scale = look.size[0] / (2 * bounds.x);
  const faces = model
    .map((f) => ({
      ...f,
      points: f.points.map((p) => turn([p[0] * scale, p[1] * scale, p[2] * scale])),
      normal: turn(f.normal),
    }))
    .filter((f) => f.normal[0] + f.normal[1] + f.normal[2] > 0);
  const depthOf = (points: readonly Vec3[]) =>
    points.reduce((s, p) => s + p[0] + p[1] + p[2], 0) / points.length;
  const partDepth = new Map<number, number>();
  for (const part of new Set(faces.map((f) => f.part)))
    partDepth.set(part, depthOf(faces.filter((f) => f.part === part).flatMap((f) => f.points)));
  faces.sort(
    (a, b) =>
      partDepth.get(a.part)! - partDepth.get(b.part)! || depthOf(a.points) - depthOf(b.points),
  );
  const project = fitProjection(faces.flatMap((f) => f.points));
  const colorOf = (role: 'top' | 'side' | 'front') =>
    role === 'top' ? look.top : role === 'front' ? (look.front ?? look.side) : look.side;
  const drawn = faces.map((f) => {
    const light = Math.max(
      0,
      f.normal[0] * LIGHT[0] + f.normal[1] * LIGHT[1] + f.normal[2] * LIGHT[2],
    );
    const brightness = Math.round(light * 8) / 8;
    return { d: polygon(project, f.points), fill: shade(colorOf(f.role), 0.85 + 0.3 * brightness) };
  });
  const shapes: ArtShape[] = [
    shape(drawn.map((f) => f.d).join(' '), look.edge, look.edge, { width: 2.5 }),
  ];
  for (const f of drawn) {
    const last = shapes[shapes.length - 1];
    if (shapes.length > 1 && last.fill === f.fill)
      shapes[shapes.length - 1] = { ...last, d: `${last.d} ${f.d}` };
    else shapes.push(shape(f.d, f.fill, f.fill, { field: true, width: 0.9 }));
  }
  return shapes;
}

/** Gates: translucent walls back to front, the rim on top, spikes on the corners. */
function gateArt(look: ElementLook): ArtShape[] {
  const [w, d, h] = look.size;
  const project = boxProjection([w, d, h], look.spikes ? 0.3 : 0);
  const low = look.shape === 'lintel' ? h - 0.3 : 0;
  const wall = (a: Vec3, b: Vec3, from: number): Vec3[] => [
    [a[0], a[1], from],
    [b[0], b[1], from],
    [b[0], b[1], h],
    [a[0], a[1], h],
  ];
  const c: Vec3[] = [
    [0, 0, 0],
    [w, 0, 0],
    [w, d, 0],
    [0, d, 0],
  ];
  const back: [Vec3, Vec3][] = [
    [c[0], c[1]],
    [c[3], c[0]],
  ];
  const front: [Vec3, Vec3][] = [
    [c[3], c[2]],
    [c[1], c[2]],
  ];
  const opacity = look.opacity ?? 0.35;
  const shapes: ArtShape[] = [];
  const walls = (pairs: [Vec3, Vec3][]) => {
    for (const [a, b] of pairs) {
      if (low > 0)
        shapes.push(
          shape(
            polygon(
              project,
              wall(a, b, 0).map((p, i) => (i >= 2 ? [p[0], p[1], low] : p)),
            ),
            look.top,
            NONE,
            { opacity: 0.08 },
          ),
        );
      shapes.push(
        shape(polygon(project, wall(a, b, low)), look.top, NONE, { opacity, field: true }),
      );
    }
  };
  const edges = (pairs: [Vec3, Vec3][]) => {
    for (const [a, b] of pairs)
      shapes.push(shape(polygon(project, wall(a, b, low)), NONE, look.edge));
  };
  walls(back);
  edges(back);
  walls(front);
  edges(front);
  shapes.push(
    shape(
      polygon(
        project,
        c.map((p): Vec3 => [p[0], p[1], h]),
      ),
      NONE,
      look.rim ?? look.edge,
      { width: 3 },
    ),
  );
  if (look.spikes)
    for (const [x, y] of c) {
      const sx = x === 0 ? 0.08 : w - 0.08;
      const sy = y === 0 ? 0.08 : d - 0.08;
      const base: Vec3[] = [
        [sx - 0.08, sy - 0.08, h],
        [sx + 0.08, sy - 0.08, h],
        [sx + 0.08, sy + 0.08, h],
        [sx - 0.08, sy + 0.08, h],
      ];
      const apex: Vec3 = [sx, sy, h + 0.3];
      for (let i = 0; i < 4; i++)
        shapes.push(
          shape(polygon(project, [base[i], base[(i + 1) % 4], apex]), look.edge, look.edge, {
            width: 1,
          }),
        );
    }
  return shapes;
}

/** A boulder: a tapered 12-sided prism, sides facing the viewer shaded by their angle. */
function rockArt(look: ElementLook): ArtShape[] {
  const [w, , h] = look.size;
  const r = w / 2;
  const ring = (radius: number, z: number) =>
    Array.from({ length: 12 }, (_, i): Vec3 => {
      const a = (2 * Math.PI * i) / 12;
      return [radius * Math.cos(a), radius * Math.sin(a), z];
    });
  const bottom = ring(r, 0);
  const top = ring(0.7 * r, h);
  const project = fitProjection([...bottom, ...top], 0.85);
  const shapes: ArtShape[] = [];
  for (let i = 0; i < 12; i++) {
    const j = (i + 1) % 12;
    const middle = ((i + 0.5) * 360) / 12;
    const angle = middle > 180 ? middle - 360 : middle;
    // Sides facing the viewer (towards +x, +y) only.
    const facing = Math.cos(((middle - 45) * Math.PI) / 180) > 0;
    if (!facing) continue;
    const s = Math.min(1.5, Math.max(-0.5, (90 - angle) / 90));
    shapes.push(
      shape(
        polygon(project, [bottom[i], bottom[j], top[j], top[i]]),
        shade(look.side, 1 - 0.15 * s),
        NONE,
        { field: true },
      ),
    );
  }
  shapes.push(shape(pathData(hull([...bottom, ...top].map(project))), NONE, look.edge));
  shapes.push(shape(polygon(project, top), look.top, look.edge, { field: true }));
  return shapes;
}

/** A square frustum's corners at one height: the fraction `a` of the size, centred. */
function squareAt(w: number, d: number, a: number, z: number): Vec3[] {
  const [x0, x1] = [(w * (1 - a)) / 2, (w * (1 + a)) / 2];
  const [y0, y1] = [(d * (1 - a)) / 2, (d * (1 + a)) / 2];
  return [
    [x0, y0, z],
    [x1, y0, z],
    [x1, y1, z],
    [x0, y1, z],
  ];
}

/** A crystal: a widening lower frustum and a narrowing upper one. */
function crystalArt(look: ElementLook): ArtShape[] {
  const [w, d, h] = look.size;
  const base = squareAt(w, d, 0.55, 0);
  const waist = squareAt(w, d, 1, 0.4 * h);
  const crown = squareAt(w, d, 0.6, h);
  const project = fitProjection([...base, ...waist, ...crown]);
  const lower = shade(look.side, 0.88);
  const band = (low: Vec3[], high: Vec3[], front: string, east: string) => [
    shape(polygon(project, [low[3], low[2], high[2], high[3]]), front, look.edge, { field: true }),
    shape(polygon(project, [low[1], low[2], high[2], high[1]]), east, look.edge, { field: true }),
  ];
  return [
    ...band(base, waist, lower, shade(lower, 0.85)),
    ...band(waist, crown, look.side, shade(look.side, 0.85)),
    shape(polygon(project, crown), look.top, look.edge, { field: true }),
  ];
}

/** The sides of an extruded outline that face the viewer, front ones in `front`, east ones in `east`. */
function visibleSides(
  project: Projection,
  outline: readonly Vec2[],
  low: number,
  high: number,
  front: string,
  east: string,
  edge: string,
): ArtShape[] {
  const out: ArtShape[] = [];
  const n = outline.length;
  // Outward normals point right of each edge for a counter-clockwise outline.
  const area = outline.reduce((sum, p, i) => {
    const q = outline[(i + 1) % n];
    return sum + p[0] * q[1] - q[0] * p[1];
  }, 0);
  const turn = area > 0 ? 1 : -1;
  for (let i = 0; i < n; i++) {
    const p = outline[i];
    const q = outline[(i + 1) % n];
    const nx = turn * (q[1] - p[1]);
    const ny = -turn * (q[0] - p[0]);
    if (nx + ny <= 0) continue;
    const quad: Vec3[] = [
      [p[0], p[1], low],
      [q[0], q[1], low],
      [q[0], q[1], high],
      [p[0], p[1], high],
    ];
    out.push(
      shape(polygon(project, quad), nx > ny ? east : front, edge, { field: true, width: 0.6 }),
    );
  }
  return out;
}

/** A switch: a plate, and a cushion with bowed sides on it. */
function cushionArt(look: ElementLook): ArtShape[] {
  const [w, , h] = look.size;
  const plate = w / 2 + 0.05;
  const outline = roundedSquare(w / 2);
  const top = outline.map((p): Vec3 => [p[0], p[1], h]);
  const plateCorners: Vec3[] = [
    [-plate, -plate, 0],
    [plate, -plate, 0],
    [plate, plate, 0],
    [-plate, plate, 0],
  ];
  const project = fitProjection([...plateCorners, ...top]);
  return [
    shape(polygon(project, plateCorners), look.edge, look.edge, { field: true }),
    ...visibleSides(project, outline, 0, h, look.side, shade(look.side, 0.85), look.edge),
    shape(polygon(project, top), look.top, look.edge, { field: true }),
  ];
}

const circle = (r: number, segments: number): Vec2[] =>
  Array.from({ length: segments }, (_, i) => {
    const a = (2 * Math.PI * i) / segments;
    return [r * Math.cos(a), r * Math.sin(a)];
  });

/** A door: a flat ring around a central disc. */
function exitArt(look: ElementLook): ArtShape[] {
  const [w, , h] = look.size;
  const outer = circle(w / 2, 48);
  const inner = circle(w / 2 - 0.09, 48);
  const disc = circle(0.29, 48);
  const at = (ring: Vec2[], z: number) => ring.map((p): Vec3 => [p[0], p[1], z]);
  const project = fitProjection([...at(outer, 0), ...at(outer, h)]);
  const walls = (ring: Vec2[]) =>
    visibleSides(project, ring, 0, h, look.side, look.side, look.side);
  // The ring's top is its outer circle with the inner one cut out, wound the other way.
  const ringTop = `${polygon(project, at(outer, h))} ${polygon(project, at([...inner].reverse(), h))}`;
  return [
    ...walls(outer),
    shape(ringTop, look.top, look.edge, { field: true }),
    ...walls(disc),
    shape(polygon(project, at(disc, h)), look.top, look.edge, { field: true }),
  ];
}

/** A current: a thin translucent slab with strips along two edges and an arrow east. */
function currentArt(look: ElementLook): ArtShape[] {
  const h = 0.14;
  const project = boxProjection([1, 1, h]);
  const opacity = look.opacity ?? 1;
  const arrow = look.front ?? '#ffffff';
  const flat = (points: Vec2[]) => points.map((p): Vec3 => [p[0], p[1], h]);
  return [
    shape(
      polygon(project, [
        [0, 1, 0],
        [1, 1, 0],
        [1, 1, h],
        [0, 1, h],
      ]),
      look.side,
      look.edge,
      { field: true, opacity },
    ),
    shape(
      polygon(project, [
        [1, 0, 0],
        [1, 1, 0],
        [1, 1, h],
        [1, 0, h],
      ]),
      shade(look.side, 0.85),
      look.edge,
      { field: true, opacity },
    ),
    shape(
      polygon(
        project,
        flat([
          [0, 0],
          [1, 0],
          [1, 1],
          [0, 1],
        ]),
      ),
      look.top,
      look.edge,
      { field: true, opacity },
    ),
    shape(
      polygon(
        project,
        flat([
          [0, 0],
          [1, 0],
          [1, 0.07],
          [0, 0.07],
        ]),
      ),
      arrow,
      NONE,
    ),
    shape(
      polygon(
        project,
        flat([
          [0, 0.93],
          [1, 0.93],
          [1, 1],
          [0, 1],
        ]),
      ),
      arrow,
      NONE,
    ),
    shape(
      polygon(
        project,
        flat([
          [0.24, 0.2],
          [0.8, 0.5],
          [0.24, 0.8],
          [0.46, 0.8],
          [0.58, 0.5],
          [0.46, 0.2],
        ]),
      ),
      arrow,
      NONE,
    ),
  ];
}

/** The convex hull of points, counter-clockwise (Andrew's monotone chain). */
function hull(points: readonly Vec2[]): Vec2[] {
  const sorted = [...points].sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const side = (o: Vec2, a: Vec2, b: Vec2) =>
    (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  const chain = (list: Vec2[]) => {
    const out: Vec2[] = [];
    for (const p of list) {
      while (out.length >= 2 && side(out[out.length - 2], out[out.length - 1], p) <= 0) out.pop();
      out.push(p);
    }
    out.pop();
    return out;
  };
  return [...chain(sorted), ...chain([...sorted].reverse())];
}

/** Sample points of a capsule of radius r around the vertical axis through (cx, cy). */
function capsulePoints(cx: number, cy: number, r: number, low: number, high: number): Vec3[] {
  const points: Vec3[] = [];
  for (const [z0, sign] of [
    [low, -1],
    [high, 1],
  ] as const)
    for (let i = 0; i < 13; i++) {
      const lat = (sign * Math.PI * i) / 24;
      for (let j = 0; j < 24; j++) {
        const lon = (2 * Math.PI * j) / 24;
        points.push([
          cx + r * Math.cos(lat) * Math.cos(lon),
          cy + r * Math.cos(lat) * Math.sin(lon),
          z0 + r * Math.sin(lat),
        ]);
      }
    }
  return points;
}

/** A hero: a capsule with a highlight and a sparkle badge on its front. */
function pillArt(look: ElementLook): ArtShape[] {
  const [w, , h] = look.size;
  const r = w / 2;
  const body = capsulePoints(0, 0, r, r, h - r);
  const light = capsulePoints(-0.05, 0.05, 0.7 * r, r, h - r);
  const star = sparkleOutline(4, 2).map(([u, v]): Vec2 => [u * 0.266, v * 0.266]);
  const badge = (y: number) => star.map(([u, v]): Vec3 => [u, y, 0.9 + v]);
  const back = badge(0.95 * r);
  const front = badge(r + 0.22);
  const project = fitProjection([...body, ...front]);
  const frontColor = look.front ?? look.top;
  const sides: { d: string; depth: number }[] = [];
  for (let i = 0; i < star.length; i++) {
    const j = (i + 1) % star.length;
    const quad = [back[i], back[j], front[j], front[i]];
    sides.push({
      d: polygon(project, quad),
      depth: quad.reduce((s, p) => s + p[0] + p[1] + p[2], 0),
    });
  }
  sides.sort((a, b) => a.depth - b.depth);
  return [
    shape(pathData(hull(body.map(project))), shade(look.top, 0.85), look.edge, { field: true }),
    shape(pathData(hull(light.map(project))), look.top, NONE, { field: true }),
    ...sides.map((q) => shape(q.d, shade(frontColor, 0.7), NONE)),
    shape(polygon(project, front), frontColor, look.edge),
  ];
}

/** The shapes of a look, in drawing order. */
export function artShapes(look: ElementLook): ArtShape[] {
  const model = MODELS[look.shape];
  if (model) return modelArt(look, model);
  if (look.shape === 'gate' || look.shape === 'lintel') return gateArt(look);
  if (look.shape === 'rock') return rockArt(look);
  if (look.shape === 'crystal') return crystalArt(look);
  if (look.shape === 'pill') return pillArt(look);
  if (look.shape === 'cushion') return cushionArt(look);
  if (look.shape === 'exit') return exitArt(look);
  if (look.shape === 'current') return currentArt(look);
  return boxShapes(look);
}
