/**
 * Alignment guides: the lines where the planes of a target's box cut the
 * level's exposed faces, and on across the ground to the horizon. Pure: the
 * view rebuilds them only when the box or the drawn model changes.
 */
import type { BlockIndex } from '../../editor/document/public-api';
import type { ViewArea } from '../level-bounds';
import type { PlacedObject } from '../meshes/objects';
import type { Vec3 } from '../sun';

export interface GuideBox {
  readonly min: Vec3;
  readonly max: Vec3;
}

export interface GuideSegment {
  readonly a: Vec3;
  readonly b: Vec3;
}

/** A block by its area-relative cell and top. */
export interface GuideCell {
  readonly x: number;
  readonly y: number;
}

export interface GuideLevel {
  readonly voxels: BlockIndex;
  readonly area: ViewArea;
  /** The ground's height (−1). */
  readonly base: number;
  /** The water's height on a water level, else null. */
  readonly water: number | null;
  /** Blocks left out as candidates: the target's own. */
  readonly skip?: readonly (GuideCell & { readonly top: number })[];
}

/** How far off the faces they follow the lines stand. */
export const GUIDE_LIFT = 0.002;
/** How far along the ground the lines run each way. */
export const GUIDE_REACH = 10_000;
const EPS = 1e-9;

const round9 = (v: number) => Math.round(v * 1e9) / 1e9;

/** The union of several boxes, or null for none. */
export function unionBoxes(boxes: readonly GuideBox[]): GuideBox | null {
  if (boxes.length === 0) return null;
  const min = [Infinity, Infinity, Infinity];
  const max = [-Infinity, -Infinity, -Infinity];
  for (const b of boxes)
    for (let i = 0; i < 3; i++) {
      min[i] = Math.min(min[i], b.min[i]);
      max[i] = Math.max(max[i], b.max[i]);
    }
  return { min: min as unknown as Vec3, max: max as unknown as Vec3 };
}

/**
 * A placed object's box: its cell's square, from where it stands (a raise
 * onto a fixture taken off again) up to its highest part, at least one unit.
 */
export function objectGuideBox(placed: PlacedObject): GuideBox {
  const [x, y, z] = placed.at;
  const raise = Math.min(0.15, Math.max(0, z - placed.object.z));
  const bottom = z - raise;
  let top = bottom + 1;
  for (const part of placed.parts) top = Math.max(top, z + part.center[2] + part.size[2] / 2);
  return {
    min: [round9(x - 0.5), round9(y - 0.5), round9(bottom)],
    max: [round9(x + 0.5), round9(y + 0.5), round9(top)],
  };
}

/** The world box of cells at one top, shifted by an offset. */
export function cellsGuideBox(
  cells: readonly GuideCell[],
  top: number,
  area: ViewArea,
  offset: Vec3 = [0, 0, 0],
): GuideBox | null {
  if (cells.length === 0) return null;
  let xMin = Infinity;
  let xMax = -Infinity;
  let yMin = Infinity;
  let yMax = -Infinity;
  for (const c of cells) {
    const wx = area.x + c.x;
    const wy = -(area.y + c.y);
    xMin = Math.min(xMin, wx);
    xMax = Math.max(xMax, wx);
    yMin = Math.min(yMin, wy);
    yMax = Math.max(yMax, wy);
  }
  return {
    min: [xMin - 0.5 + offset[0], yMin - 0.5 + offset[1], top - 1 + offset[2]],
    max: [xMax + 0.5 + offset[0], yMax + 0.5 + offset[1], top + offset[2]],
  };
}

/** One straight line along an axis, before merging. */
interface Line {
  readonly axis: number;
  /** The coordinates on the two other axes, in axis order. */
  readonly u: number;
  readonly v: number;
  readonly normal: string;
  readonly from: number;
  readonly to: number;
}

const otherAxes = (a: number): [number, number] => (a === 0 ? [1, 2] : a === 1 ? [0, 2] : [0, 1]);

function segmentOf(axis: number, u: number, v: number, from: number, to: number): GuideSegment {
  const [ua, va] = otherAxes(axis);
  const a = [0, 0, 0];
  const b = [0, 0, 0];
  a[axis] = round9(from);
  b[axis] = round9(to);
  a[ua] = b[ua] = round9(u);
  a[va] = b[va] = round9(v);
  return { a: a as unknown as Vec3, b: b as unknown as Vec3 };
}

/** Joins the lines that share an axis, a place and a normal where their spans touch. */
function merged(lines: readonly Line[]): GuideSegment[] {
  const groups = new Map<string, Line[]>();
  for (const l of lines) {
    const key = `${l.axis}|${round9(l.u)}|${round9(l.v)}|${l.normal}`;
    let group = groups.get(key);
    if (group === undefined) groups.set(key, (group = []));
    group.push(l);
  }
  const out: GuideSegment[] = [];
  for (const group of groups.values()) {
    group.sort((p, q) => p.from - q.from);
    let from = group[0].from;
    let to = group[0].to;
    const flush = () => {
      if (to - from >= EPS) out.push(segmentOf(group[0].axis, group[0].u, group[0].v, from, to));
    };
    for (let i = 1; i < group.length; i++) {
      const l = group[i];
      if (l.from <= to + EPS) to = Math.max(to, l.to);
      else {
        flush();
        from = l.from;
        to = l.to;
      }
    }
    flush();
  }
  return out;
}

/** The range of whole numbers n with |n − p| ≤ 0.5, within lo … hi. */
function cellsAround(p: number, lo: number, hi: number): [number, number] {
  return [Math.max(lo, Math.ceil(p - 0.5 - EPS)), Math.min(hi, Math.floor(p + 0.5 + EPS))];
}

/**
 * The guide lines of a box over a level. Blocks are handled by their world
 * centre (x, y, top − 0.5); a place counts as solid when it holds a block or
 * lies below the ground layer.
 */
export function guideSegments(box: GuideBox, level: GuideLevel): GuideSegment[] {
  const { voxels, area } = level;
  const skip = new Set((level.skip ?? []).map((c) => `${c.x},${c.y},${c.top}`));
  const solid = (c: readonly number[]) => {
    const top = c[2] + 0.5;
    return top < 0 || voxels.has(c[0] - area.x, -c[1] - area.y, top);
  };
  const lines: Line[] = [];
  const tops = voxels.tops;
  const xRange = [area.x, area.x + area.columns - 1] as const;
  // World y runs the other way from rows.
  const yRange = [-(area.y + area.rows - 1), -area.y] as const;
  const ground = level.water ?? level.base;

  // Scratch places, so that a level of a third of a million blocks makes no arrays per block.
  const neighbour = [0, 0, 0];
  const across = [0, 0, 0];
  const SIDES = [-1, 1] as const;
  const visit = (axis: number, p: number, centre: readonly number[]) => {
    if (
      skip.size > 0 &&
      skip.has(`${centre[0] - area.x},${-centre[1] - area.y},${centre[2] + 0.5}`)
    )
      return;
    const lo = centre[axis] - 0.5;
    const hi = centre[axis] + 0.5;
    const side = Math.abs(p - hi) <= EPS ? 1 : Math.abs(p - lo) <= EPS ? -1 : 0;
    const [m1, m2] = otherAxes(axis);
    for (let k = 0; k < 2; k++) {
      const m = k === 0 ? m1 : m2;
      const t = k === 0 ? m2 : m1;
      for (const s of SIDES) {
        neighbour[0] = centre[0];
        neighbour[1] = centre[1];
        neighbour[2] = centre[2];
        neighbour[m] += s;
        if (solid(neighbour)) continue;
        if (side !== 0) {
          across[0] = centre[0];
          across[1] = centre[1];
          across[2] = centre[2];
          across[axis] += side;
          if (!solid(across)) continue;
          across[m] += s;
          if (solid(across)) continue;
        }
        const face = centre[m] + s * (0.5 + GUIDE_LIFT);
        // The line's fixed coordinates in axis order: the plane's and the face's.
        const [u, v] = axis < m ? [p, face] : [face, p];
        lines.push({
          axis: t,
          u,
          v,
          normal: `${m}${s}`,
          from: centre[t] - 0.5,
          to: centre[t] + 0.5,
        });
      }
    }
  };

  for (let axis = 0; axis < 3; axis++)
    for (const p of new Set([box.min[axis], box.max[axis]])) {
      if (axis === 2) {
        const first = Math.ceil(p - EPS);
        const last = Math.floor(p + 1 + EPS);
        for (const top of tops) {
          if (top < first || top > last) continue;
          for (let y = 0; y < area.rows; y++)
            for (let x = 0; x < area.columns; x++)
              if (voxels.has(x, y, top)) visit(2, p, [area.x + x, -(area.y + y), top - 0.5]);
        }
        continue;
      }
      const [a0, a1] = axis === 0 ? cellsAround(p, ...xRange) : cellsAround(p, ...yRange);
      for (let c = a0; c <= a1; c++)
        for (const top of tops)
          for (let k = 0; k < (axis === 0 ? area.rows : area.columns); k++) {
            const wx = axis === 0 ? c : area.x + k;
            const wy = axis === 0 ? -(area.y + k) : c;
            if (voxels.has(wx - area.x, -wy - area.y, top)) visit(axis, p, [wx, wy, top - 0.5]);
          }
      // The ground line, broken where the plane passes through floor blocks at top 0.
      const along = axis === 0 ? 1 : 0;
      const centre = (box.min[along] + box.max[along]) / 2;
      const covered: [number, number][] = [];
      const [n0, n1] = along === 1 ? yRange : xRange;
      for (let n = n0; n <= n1; n++) {
        let blocked = false;
        for (let c = a0; c <= a1 && !blocked; c++) {
          const wx = axis === 0 ? c : n;
          const wy = axis === 0 ? n : c;
          blocked = voxels.has(wx - area.x, -wy - area.y, 0);
        }
        if (blocked) covered.push([n - 0.5, n + 0.5]);
      }
      let from = centre - GUIDE_REACH;
      const end = centre + GUIDE_REACH;
      // Either way the fixed coordinates are the plane's, then the height.
      const u = p;
      const v = ground;
      for (const [c0, c1] of covered) {
        if (c0 > from)
          lines.push({ axis: along, u, v, normal: 'ground', from, to: Math.min(c0, end) });
        from = Math.max(from, c1);
      }
      if (end > from) lines.push({ axis: along, u, v, normal: 'ground', from, to: end });
    }
  return merged(lines);
}
