/** The thumbnails' isometric projection into a 64-pixel square, and SVG path data. */
import type { Vec2, Vec3 } from './models';

const COS30 = Math.cos(Math.PI / 6);
const SIN30 = 0.5;
/** The thumbnail's side and the room inside its 4-pixel margin. */
export const ART_SIZE = 64;
const ROOM = 56;

/** A point of the model's space to a pixel of the thumbnail. */
export type Projection = (point: Vec3) => Vec2;

const iso = (p: Vec3): Vec2 => [(p[0] - p[1]) * COS30, (p[0] + p[1]) * SIN30 - p[2]];

function centred(points: readonly Vec3[], scale: number): Projection {
  let xMin = Infinity;
  let xMax = -Infinity;
  let yMin = Infinity;
  let yMax = -Infinity;
  for (const p of points) {
    const [x, y] = iso(p);
    xMin = Math.min(xMin, x);
    xMax = Math.max(xMax, x);
    yMin = Math.min(yMin, y);
    yMax = Math.max(yMax, y);
  }
  const dx = ART_SIZE / 2 - ((xMin + xMax) / 2) * scale;
  const dy = ART_SIZE / 2 - ((yMin + yMax) / 2) * scale;
  return (p) => {
    const [x, y] = iso(p);
    return [x * scale + dx, y * scale + dy];
  };
}

function corners(w: number, d: number, h: number): Vec3[] {
  const out: Vec3[] = [];
  for (const x of [0, w]) for (const y of [0, d]) for (const z of [0, h]) out.push([x, y, z]);
  return out;
}

/** The projection that fits a box of that size, with `extra` height of room above it. */
export function boxProjection(size: Vec3, extra = 0): Projection {
  const [w, d, h] = size;
  const scale = Math.min(ROOM / ((w + d) * COS30), ROOM / ((w + d) * SIN30 + h));
  return centred(corners(w, d, h + extra), scale);
}

/** The projection that fits the points, times the factor. */
export function fitProjection(points: readonly Vec3[], factor = 1): Projection {
  const flat = points.map(iso);
  const width = Math.max(...flat.map((p) => p[0])) - Math.min(...flat.map((p) => p[0]));
  const height = Math.max(...flat.map((p) => p[1])) - Math.min(...flat.map((p) => p[1]));
  const scale = factor * Math.min(ROOM / (width || 1), ROOM / (height || 1));
  return centred(points, scale);
}

/** A number as path data writes it: two decimals at most, no trailing zeros, never "-0". */
export function pathNumber(value: number): string {
  return String(Math.round(value * 100) / 100 + 0);
}

/** Path data of a polyline; `closed` ends it in " Z". */
export function pathData(points: readonly Vec2[], closed = true): string {
  const d = points
    .map((p, i) => `${i === 0 ? 'M' : 'L'}${pathNumber(p[0])} ${pathNumber(p[1])}`)
    .join(' ');
  return closed ? `${d} Z` : d;
}
