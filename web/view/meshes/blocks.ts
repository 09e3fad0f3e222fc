/** The blocks as instances of the unit box, their wall edges and the grid on their tops. */
import { LOOKS } from '../../levels/rules';
import type { Rgb } from '../colors';
import {
  instanceBatch,
  lineBatch,
  pushSegment,
  writeTransform,
  type InstanceBatch,
  type LineBatch,
} from './batches';
import { DEFAULT_EDGE, sceneLookColors, type SceneModel } from './scene-model';

/** One unit box per block, centred on its cell half a unit below its top. */
export function blockInstances(model: SceneModel): InstanceBatch {
  const blocks = model.voxels.blocks;
  const batch = instanceBatch(blocks.length);
  const ax = model.area.x;
  const ay = model.area.y;
  const unit = [1, 1, 1] as const;
  for (let n = 0; n < blocks.length; n++) {
    const b = blocks[n];
    const look = sceneLookColors[b.look];
    writeTransform(batch, n, [ax + b.x, -(ay + b.y), b.top - 0.5], unit, 0);
    const o3 = n * 3;
    batch.top[o3] = look.topColor[0];
    batch.top[o3 + 1] = look.topColor[1];
    batch.top[o3 + 2] = look.topColor[2];
    batch.side[o3] = look.sideColor[0];
    batch.side[o3 + 1] = look.sideColor[1];
    batch.side[o3 + 2] = look.sideColor[2];
    batch.front[n * 4 + 3] = -1;
    batch.dots[n] = look.dots;
    if (look.band) {
      const o4 = n * 4;
      batch.band[o4] = look.band.color[0];
      batch.band[o4 + 1] = look.band.color[1];
      batch.band[o4 + 2] = look.band.color[2];
      batch.band[o4 + 3] = look.band.depth;
    }
  }
  batch.count = blocks.length;
  return batch;
}

/** A boundary run on one grid line: corners `from` to `to` (exclusive cell ends) along line `line`. */
export interface Run {
  readonly line: number;
  readonly from: number;
  readonly to: number;
}

export interface OutlineRuns {
  /** Along row lines: `line` is the row line 0 … rows, `from`/`to` columns. */
  readonly horizontal: readonly Run[];
  /** Along column lines: `line` is the column line 0 … columns, `from`/`to` rows. */
  readonly vertical: readonly Run[];
}

/** A set of cells as one byte per cell (1 in), by row then column. */
function maskOf(
  columns: number,
  rows: number,
  member: (x: number, y: number) => boolean,
): Uint8Array {
  const mask = new Uint8Array(columns * rows);
  for (let y = 0; y < rows; y++)
    for (let x = 0; x < columns; x++) if (member(x, y)) mask[y * columns + x] = 1;
  return mask;
}

function maskRuns(mask: Uint8Array, columns: number, rows: number): OutlineRuns {
  const at = (x: number, y: number) =>
    x >= 0 && y >= 0 && x < columns && y < rows ? mask[y * columns + x] : 0;
  const horizontal: Run[] = [];
  for (let s = 0; s <= rows; s++) {
    let start = -1;
    for (let x = 0; x <= columns; x++) {
      const edge = x < columns && at(x, s - 1) !== at(x, s);
      if (edge && start < 0) start = x;
      else if (!edge && start >= 0) {
        horizontal.push({ line: s, from: start, to: x });
        start = -1;
      }
    }
  }
  const vertical: Run[] = [];
  for (let c = 0; c <= columns; c++) {
    let start = -1;
    for (let y = 0; y <= rows; y++) {
      const edge = y < rows && at(c - 1, y) !== at(c, y);
      if (edge && start < 0) start = y;
      else if (!edge && start >= 0) {
        vertical.push({ line: c, from: start, to: y });
        start = -1;
      }
    }
  }
  return { horizontal, vertical };
}

function maskCorners(mask: Uint8Array, columns: number, rows: number): [number, number][] {
  const at = (x: number, y: number) =>
    x >= 0 && y >= 0 && x < columns && y < rows ? mask[y * columns + x] : 0;
  const corners: [number, number][] = [];
  for (let s = 0; s <= rows; s++)
    for (let c = 0; c <= columns; c++) {
      const nw = at(c - 1, s - 1);
      const ne = at(c, s - 1);
      const sw = at(c - 1, s);
      const se = at(c, s);
      const count = nw + ne + sw + se;
      if (count === 1 || count === 3 || (count === 2 && nw === se)) corners.push([c, s]);
    }
  return corners;
}

/**
 * The boundary of a set of cells, neighbouring boundary edges merged into
 * runs; cells outside the area count as out.
 */
export function outlineRuns(
  columns: number,
  rows: number,
  member: (x: number, y: number) => boolean,
): OutlineRuns {
  return maskRuns(maskOf(columns, rows, member), columns, rows);
}

/** Grid corners where the set's outline turns: one, three, or two diagonal cells of four are in. */
export function outlineCorners(
  columns: number,
  rows: number,
  member: (x: number, y: number) => boolean,
): [number, number][] {
  return maskCorners(maskOf(columns, rows, member), columns, rows);
}

/**
 * Pushes a set's outline at the heights t and t − 1 and its uprights,
 * straight from its mask; without a line list it only counts the segments.
 */
function pushOutline(
  lines: LineBatch | null,
  mask: Uint8Array,
  area: SceneModel['area'],
  t: number,
  color: Rgb,
): number {
  let count = 0;
  const segment = (ax: number, ay: number, az: number, bx: number, by: number, bz: number) => {
    count++;
    if (lines !== null) pushSegment(lines, ax, ay, az, bx, by, bz, color);
  };
  const { columns, rows } = area;
  const cx = (c: number) => area.x + c - 0.5;
  const cy = (s: number) => -(area.y + s) + 0.5;
  const at = (x: number, y: number) =>
    x >= 0 && y >= 0 && x < columns && y < rows ? mask[y * columns + x] : 0;
  for (let s = 0; s <= rows; s++) {
    let start = -1;
    for (let x = 0; x <= columns; x++) {
      const edge = x < columns && at(x, s - 1) !== at(x, s);
      if (edge && start < 0) start = x;
      else if (!edge && start >= 0) {
        segment(cx(start), cy(s), t, cx(x), cy(s), t);
        segment(cx(start), cy(s), t - 1, cx(x), cy(s), t - 1);
        start = -1;
      }
    }
  }
  for (let c = 0; c <= columns; c++) {
    let start = -1;
    for (let y = 0; y <= rows; y++) {
      const edge = y < rows && at(c - 1, y) !== at(c, y);
      if (edge && start < 0) start = y;
      else if (!edge && start >= 0) {
        segment(cx(c), cy(start), t, cx(c), cy(y), t);
        segment(cx(c), cy(start), t - 1, cx(c), cy(y), t - 1);
        start = -1;
      }
    }
  }
  for (let s = 0; s <= rows; s++)
    for (let c = 0; c <= columns; c++) {
      const nw = at(c - 1, s - 1);
      const se = at(c, s);
      const around = nw + at(c, s - 1) + at(c - 1, s) + se;
      if (around === 1 || around === 3 || (around === 2 && nw === se))
        segment(cx(c), cy(s), t - 1, cx(c), cy(s), t);
    }
  return count;
}

/** One layer's outline of one wall look, kept for the next build of the same level's edges. */
interface EdgeRun {
  readonly columns: number;
  readonly rows: number;
  readonly x: number;
  readonly y: number;
  readonly mask: Uint8Array;
  readonly lines: LineBatch;
}

/**
 * The outlines a build of a level's edges made, by layer and look: the next
 * build copies those whose cells and area stayed the same instead of tracing
 * them again, so an edit traces only the layers it changed.
 */
export type EdgeRuns = Map<string, EdgeRun>;

function sameMask(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  for (let n = 0; n < a.length; n++) if (a[n] !== b[n]) return false;
  return true;
}

/**
 * The wall edges: per layer and wall look, the outline of its cells at both
 * heights and its turning corners. With `kept`, the outlines of the last
 * build on it are reused where their cells are the same, and it is left
 * holding this build's.
 */
export function blockEdgeLines(model: SceneModel, kept?: EdgeRuns): LineBatch {
  const { columns, rows, x: ax, y: ay } = model.area;
  const masks = LOOKS.map(() => new Uint8Array(columns * rows));
  const wall = LOOKS.map((look) => sceneLookColors[look.name].wall);
  const colorOf = (i: number) => sceneLookColors[LOOKS[i].name].edgeColor ?? DEFAULT_EDGE;
  const runs: LineBatch[] = [];
  const made: EdgeRuns = new Map();
  for (const t of model.voxels.tops) {
    const present = new Set<number>();
    const layer = model.voxels.layer(t)!;
    const width = layer.columns;
    const shownRows = Math.min(rows, layer.rows);
    const shownColumns = Math.min(columns, width);
    for (let y = 0; y < shownRows; y++)
      for (let x = 0; x < shownColumns; x++) {
        const n = layer.looks[y * width + x];
        if (n === 0) continue;
        const i = n - 1;
        if (!wall[i]) continue;
        if (!present.has(i)) {
          masks[i].fill(0);
          present.add(i);
        }
        masks[i][y * columns + x] = 1;
      }
    for (const i of [...present].sort((a, b) => a - b)) {
      const mask = masks[i];
      const key = `${t} ${i}`;
      const before = kept?.get(key);
      let run: EdgeRun;
      if (
        before !== undefined &&
        before.columns === columns &&
        before.rows === rows &&
        before.x === ax &&
        before.y === ay &&
        sameMask(before.mask, mask)
      )
        run = before;
      else {
        // Counted first: one list of the full size costs less than growing it by doubling.
        const lines = lineBatch(pushOutline(null, mask, model.area, t, colorOf(i)));
        pushOutline(lines, mask, model.area, t, colorOf(i));
        run = { columns, rows, x: ax, y: ay, mask: mask.slice(), lines };
      }
      made.set(key, run);
      runs.push(run.lines);
    }
  }
  let total = 0;
  for (const r of runs) total += r.count;
  const lines = lineBatch(total);
  for (const r of runs) {
    lines.positions.set(r.positions.subarray(0, r.count * 6), lines.count * 6);
    lines.colors.set(r.colors.subarray(0, r.count * 6), lines.count * 6);
    lines.count += r.count;
  }
  if (kept !== undefined) {
    kept.clear();
    for (const [key, run] of made) kept.set(key, run);
  }
  return lines;
}

/** How far the top grid floats above the tops it lies on. */
export const TOP_GRID_LIFT = 0.002;

/**
 * The cell outlines of every block with nothing directly above, per top
 * merged into runs along each grid line.
 */
export function topGridLines(model: SceneModel, color: Rgb): LineBatch {
  const { columns, rows } = model.area;
  const ax = model.area.x;
  const ay = model.area.y;
  const index = model.voxels;
  const lines = lineBatch();
  const cornerX = (c: number) => ax + c - 0.5;
  const cornerY = (s: number) => -(ay + s) + 0.5;
  for (const t of index.tops) {
    const open = new Uint8Array(columns * rows);
    for (let y = 0; y < rows; y++)
      for (let x = 0; x < columns; x++)
        open[y * columns + x] = +(index.has(x, y, t) && !index.has(x, y, t + 1));
    const exposed = (x: number, y: number) =>
      x >= 0 && y >= 0 && x < columns && y < rows && open[y * columns + x] === 1;
    const z = t + TOP_GRID_LIFT;
    for (let s = 0; s <= rows; s++) {
      let start = -1;
      for (let x = 0; x <= columns; x++) {
        const on = x < columns && (exposed(x, s - 1) || exposed(x, s));
        if (on && start < 0) start = x;
        else if (!on && start >= 0) {
          pushSegment(lines, cornerX(start), cornerY(s), z, cornerX(x), cornerY(s), z, color);
          start = -1;
        }
      }
    }
    for (let c = 0; c <= columns; c++) {
      let start = -1;
      for (let y = 0; y <= rows; y++) {
        const on = y < rows && (exposed(c - 1, y) || exposed(c, y));
        if (on && start < 0) start = y;
        else if (!on && start >= 0) {
          pushSegment(lines, cornerX(c), cornerY(start), z, cornerX(c), cornerY(y), z, color);
          start = -1;
        }
      }
    }
  }
  return lines;
}
