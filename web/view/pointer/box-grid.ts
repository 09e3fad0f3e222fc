/**
 * The part boxes filed by the world cells their footprints reach, so that a
 * ray tests only the boxes of the cells it passes over, nearest first, and
 * stops once a hit is nearer than the next cell. The same answer as testing
 * every box; the largest level has some fifty thousand.
 */
import { slabDistance, type ObjectBox } from './part-boxes';
import type { ObjectHit } from './pick';
import type { Ray } from './ray';

export interface BoxGrid {
  readonly boxes: readonly ObjectBox[];
  /** Box numbers by cell, cell (i, j) at (j − j0) × columns + (i − i0). */
  readonly cells: readonly (readonly number[] | undefined)[];
  readonly i0: number;
  readonly j0: number;
  readonly columns: number;
  readonly rows: number;
  readonly zMin: number;
  readonly zMax: number;
  /** A stamp per box, so a box filed under several cells is tested once per ray. */
  readonly seen: Int32Array;
  round: number;
}

/** Cell i holds world x from i − 0.5 to i + 0.5 (and likewise for y). */
const cellOf = (v: number) => Math.floor(v + 0.5);

export function boxGrid(boxes: readonly ObjectBox[]): BoxGrid | null {
  if (boxes.length === 0) return null;
  let i0 = Infinity;
  let i1 = -Infinity;
  let j0 = Infinity;
  let j1 = -Infinity;
  let zMin = Infinity;
  let zMax = -Infinity;
  const reach = boxes.map((b) => Math.hypot(b.size[0], b.size[1]) / 2);
  boxes.forEach((b, n) => {
    i0 = Math.min(i0, cellOf(b.center[0] - reach[n]));
    i1 = Math.max(i1, cellOf(b.center[0] + reach[n]));
    j0 = Math.min(j0, cellOf(b.center[1] - reach[n]));
    j1 = Math.max(j1, cellOf(b.center[1] + reach[n]));
    zMin = Math.min(zMin, b.center[2] - b.size[2] / 2);
    zMax = Math.max(zMax, b.center[2] + b.size[2] / 2);
  });
  const columns = i1 - i0 + 1;
  const rows = j1 - j0 + 1;
  const cells: number[][] = new Array(columns * rows);
  boxes.forEach((b, n) => {
    for (let j = cellOf(b.center[1] - reach[n]); j <= cellOf(b.center[1] + reach[n]); j++)
      for (let i = cellOf(b.center[0] - reach[n]); i <= cellOf(b.center[0] + reach[n]); i++)
        (cells[(j - j0) * columns + (i - i0)] ??= []).push(n);
  });
  return {
    boxes,
    cells,
    i0,
    j0,
    columns,
    rows,
    zMin,
    zMax,
    seen: new Int32Array(boxes.length),
    round: 0,
  };
}

/** The nearest box along the ray, walking the cells under it. */
export function gridHit(ray: Ray, grid: BoxGrid): ObjectHit | null {
  const [ox, oy, oz] = ray.origin;
  const [dx, dy, dz] = ray.direction;
  // The part of the ray inside the grid's box.
  let enter = 0;
  let exit = Infinity;
  const clip = (o: number, d: number, low: number, high: number) => {
    if (d === 0) return o >= low && o <= high;
    let t1 = (low - o) / d;
    let t2 = (high - o) / d;
    if (t1 > t2) [t1, t2] = [t2, t1];
    enter = Math.max(enter, t1);
    exit = Math.min(exit, t2);
    return enter <= exit;
  };
  if (
    !clip(oz, dz, grid.zMin, grid.zMax) ||
    !clip(ox, dx, grid.i0 - 0.5, grid.i0 + grid.columns - 0.5) ||
    !clip(oy, dy, grid.j0 - 0.5, grid.j0 + grid.rows - 0.5)
  )
    return null;
  grid.round = (grid.round + 1) | 0;
  if (grid.round === 0) {
    grid.seen.fill(0);
    grid.round = 1;
  }
  const px = ox + dx * enter;
  const py = oy + dy * enter;
  let i = Math.min(grid.i0 + grid.columns - 1, Math.max(grid.i0, cellOf(px)));
  let j = Math.min(grid.j0 + grid.rows - 1, Math.max(grid.j0, cellOf(py)));
  const si = dx > 0 ? 1 : -1;
  const sj = dy > 0 ? 1 : -1;
  let nextI = dx === 0 ? Infinity : (i + si * 0.5 - ox) / dx;
  let nextJ = dy === 0 ? Infinity : (j + sj * 0.5 - oy) / dy;
  const stepI = dx === 0 ? Infinity : Math.abs(1 / dx);
  const stepJ = dy === 0 ? Infinity : Math.abs(1 / dy);
  let t = enter;
  let best: ObjectHit | null = null;
  for (;;) {
    if (best !== null && t > best.distance) break;
    const list = grid.cells[(j - grid.j0) * grid.columns + (i - grid.i0)];
    if (list !== undefined)
      for (const n of list) {
        if (grid.seen[n] === grid.round) continue;
        grid.seen[n] = grid.round;
        const box = grid.boxes[n];
        const d = slabDistance(ray, box);
        if (d !== null && (best === null || d < best.distance))
          best = { object: box.object, distance: d };
      }
    if (nextI < nextJ) {
      t = nextI;
      nextI += stepI;
      i += si;
    } else {
      t = nextJ;
      nextJ += stepJ;
      j += sj;
    }
    if (
      t > exit ||
      i < grid.i0 ||
      j < grid.j0 ||
      i >= grid.i0 + grid.columns ||
      j >= grid.j0 + grid.rows
    )
      break;
  }
  return best;
}
