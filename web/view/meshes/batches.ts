/**
 * Instance and line lists as flat typed arrays, so a level of a third of a
 * million blocks fills its buffers without an object per block. They grow
 * by doubling while being filled.
 */
import type { Rgb } from '../colors';
import type { Vec3 } from '../sun';

/** Per instance: a transform and the colours the instance patch reads. */
export interface InstanceBatch {
  count: number;
  /** Column-major 4 × 4 transforms, 16 numbers each. */
  matrix: Float32Array;
  top: Float32Array;
  side: Float32Array;
  /** Colour and face number, or (0, 0, 0, −1) for none. */
  front: Float32Array;
  /** 0 none, 1 tech dots, 2 beach wave. */
  dots: Float32Array;
  /** Colour and depth, or zeros. */
  band: Float32Array;
  /** Colour and 1, or zeros. */
  frontTop: Float32Array;
}

export const INSTANCE_SIZES = Object.freeze({
  matrix: 16,
  top: 3,
  side: 3,
  front: 4,
  dots: 1,
  band: 4,
  frontTop: 4,
});
export type InstanceArray = keyof typeof INSTANCE_SIZES;
export const INSTANCE_ARRAYS = Object.keys(INSTANCE_SIZES) as InstanceArray[];

export function instanceBatch(capacity = 64): InstanceBatch {
  const c = Math.max(1, capacity);
  return {
    count: 0,
    matrix: new Float32Array(c * 16),
    top: new Float32Array(c * 3),
    side: new Float32Array(c * 3),
    front: new Float32Array(c * 4),
    dots: new Float32Array(c),
    band: new Float32Array(c * 4),
    frontTop: new Float32Array(c * 4),
  };
}

function grown(array: Float32Array, length: number): Float32Array {
  const next = new Float32Array(length);
  next.set(array);
  return next;
}

/** Makes room for one more instance and answers its number. */
export function nextInstance(batch: InstanceBatch): number {
  const n = batch.count;
  if ((n + 1) * 16 > batch.matrix.length) {
    const capacity = Math.max(64, 2 * (batch.matrix.length / 16));
    for (const name of INSTANCE_ARRAYS)
      batch[name] = grown(batch[name], capacity * INSTANCE_SIZES[name]);
  }
  batch.count = n + 1;
  batch.front[n * 4 + 3] = -1;
  return n;
}

export interface InstanceSpec {
  readonly center: Vec3;
  readonly size: Vec3;
  /** Radians about z. */
  readonly yaw: number;
  /** Linear RGB. */
  readonly top: Rgb;
  readonly side: Rgb;
  readonly front?: Rgb | null;
  /** The face number of the front, with `front`. */
  readonly frontFace?: number | null;
  readonly dots?: 0 | 1 | 2;
  readonly band?: { readonly color: Rgb; readonly depth: number } | null;
  readonly frontTop?: Rgb | null;
}

/** Writes the transform: scale by the size, turn about z by the yaw, move to the centre. */
export function writeTransform(
  batch: InstanceBatch,
  n: number,
  center: Vec3,
  size: Vec3,
  yaw: number,
): void {
  const m = batch.matrix;
  const o = n * 16;
  const c = Math.cos(yaw);
  const s = Math.sin(yaw);
  m[o] = c * size[0];
  m[o + 1] = s * size[0];
  m[o + 2] = 0;
  m[o + 3] = 0;
  m[o + 4] = -s * size[1];
  m[o + 5] = c * size[1];
  m[o + 6] = 0;
  m[o + 7] = 0;
  m[o + 8] = 0;
  m[o + 9] = 0;
  m[o + 10] = size[2];
  m[o + 11] = 0;
  m[o + 12] = center[0];
  m[o + 13] = center[1];
  m[o + 14] = center[2];
  m[o + 15] = 1;
}

const put3 = (a: Float32Array, o: number, v: Rgb) => {
  a[o] = v[0];
  a[o + 1] = v[1];
  a[o + 2] = v[2];
};

/** Adds one instance; the front is set only with a front face, the front-top only with a front. */
export function pushInstance(batch: InstanceBatch, spec: InstanceSpec): number {
  const n = nextInstance(batch);
  writeTransform(batch, n, spec.center, spec.size, spec.yaw);
  put3(batch.top, n * 3, spec.top);
  put3(batch.side, n * 3, spec.side);
  const hasFront = spec.front != null && spec.frontFace != null;
  if (hasFront) {
    put3(batch.front, n * 4, spec.front!);
    batch.front[n * 4 + 3] = spec.frontFace!;
  }
  batch.dots[n] = spec.dots ?? 0;
  if (spec.band) {
    put3(batch.band, n * 4, spec.band.color);
    batch.band[n * 4 + 3] = spec.band.depth;
  }
  if (hasFront && spec.frontTop) {
    put3(batch.frontTop, n * 4, spec.frontTop);
    batch.frontTop[n * 4 + 3] = 1;
  }
  return n;
}

/** Line segments, one colour each. */
export interface LineBatch {
  count: number;
  /** Two points of three numbers per segment. */
  positions: Float32Array;
  /** The segment's colour at both of its points (linear RGB). */
  colors: Float32Array;
}

export function lineBatch(capacity = 64): LineBatch {
  const c = Math.max(1, capacity);
  return { count: 0, positions: new Float32Array(c * 6), colors: new Float32Array(c * 6) };
}

export function pushSegment(
  batch: LineBatch,
  ax: number,
  ay: number,
  az: number,
  bx: number,
  by: number,
  bz: number,
  color: Rgb,
): void {
  const n = batch.count;
  if ((n + 1) * 6 > batch.positions.length) {
    const capacity = Math.max(64, 2 * (batch.positions.length / 6));
    batch.positions = grown(batch.positions, capacity * 6);
    batch.colors = grown(batch.colors, capacity * 6);
  }
  const o = n * 6;
  const p = batch.positions;
  p[o] = ax;
  p[o + 1] = ay;
  p[o + 2] = az;
  p[o + 3] = bx;
  p[o + 4] = by;
  p[o + 5] = bz;
  const c = batch.colors;
  c[o] = c[o + 3] = color[0];
  c[o + 1] = c[o + 4] = color[1];
  c[o + 2] = c[o + 5] = color[2];
  batch.count = n + 1;
}
