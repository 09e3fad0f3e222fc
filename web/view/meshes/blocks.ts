/** The blocks as instances of the unit box, their wall edges and the grid on their tops. */
import { LOOKS, type LookName } from '../../levels/rules';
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

/**
 * The boundary of a set of cells, neighbouring boundary edges merged into
 * runs; cells outside the area count as out.
 */
export function outlineRuns(
  columns: number,
  rows: number,
  member: (x: number, y: number) => boolean,
): OutlineRuns {
  const inside = (x: number, y: number) =>
    x >= 0 && y >= 0 && x < columns && y < rows && member(x, y);
  const horizontal: Run[] = [];
  for (let s = 0; s <= rows; s++) {
    let start = -1;
    for (let x = 0; x <= columns; x++) {
      const edge = x < columns && inside(x, s - 1) !== inside(x, s);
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
      const edge = y < rows && inside(c - 1, y) !== inside(c, y);
      if (edge && start < 0) start = y;
      else if (!edge && start >= 0) {
        vertical.push({ line: c, from: start, to: y });
        start = -1;
      }
    }
  }
  return { horizontal, vertical };
}

/** Grid corners where the set's outline turns: one, three, or two diagonal cells of four are in. */
export function outlineCorners(
  columns: number,
  rows: number,
  member: (x: number, y: number) => boolean,
): [number, number][] {
  const inside = (x: number, y: number) =>
    x >= 0 && y >= 0 && x < columns && y < rows && member(x, y);
  const corners: [number, number][] = [];
  for (let s = 0; s <= rows; s++)
    for (let c = 0; c <= columns; c++) {
      const nw = inside(c - 1, s - 1);
      const ne = inside(c, s - 1);
      const sw = inside(c - 1, s);
      const se = inside(c, s);
      const count = +nw + +ne + +sw + +se;
      if (count === 1 || count === 3 || (count === 2 && nw === se)) corners.push([c, s]);
    }
  return corners;
}

/** The looks of one layer as numbers (place in LOOKS plus one, 0 for none), by row then column. */
function layerLooks(model: SceneModel, top: number): Uint8Array {
  const { columns, rows } = model.area;
  const grid = new Uint8Array(columns * rows);
  for (let y = 0; y < rows; y++)
    for (let x = 0; x < columns; x++) {
      const look = model.voxels.lookAt(x, y, top);
      if (look !== null) grid[y * columns + x] = LOOK_NUMBERS.get(look)!;
    }
  return grid;
}
const LOOK_NUMBERS = new Map<LookName, number>(LOOKS.map((look, i) => [look.name, i + 1]));

/** The wall edges: per layer and wall look, the outline of its cells at both heights and its turning corners. */
export function blockEdgeLines(model: SceneModel): LineBatch {
  const { columns, rows } = model.area;
  const ax = model.area.x;
  const ay = model.area.y;
  const lines = lineBatch();
  const cornerX = (c: number) => ax + c - 0.5;
  const cornerY = (s: number) => -(ay + s) + 0.5;
  for (const t of model.voxels.tops) {
    const grid = layerLooks(model, t);
    const present = new Set(grid);
    LOOKS.forEach((look, i) => {
      const n = i + 1;
      if (!present.has(n) || !sceneLookColors[look.name].wall) return;
      const color: Rgb = sceneLookColors[look.name].edgeColor ?? DEFAULT_EDGE;
      const member = (x: number, y: number) => grid[y * columns + x] === n;
      const runs = outlineRuns(columns, rows, member);
      for (const z of [t, t - 1]) {
        for (const r of runs.horizontal)
          pushSegment(
            lines,
            cornerX(r.from),
            cornerY(r.line),
            z,
            cornerX(r.to),
            cornerY(r.line),
            z,
            color,
          );
        for (const r of runs.vertical)
          pushSegment(
            lines,
            cornerX(r.line),
            cornerY(r.from),
            z,
            cornerX(r.line),
            cornerY(r.to),
            z,
            color,
          );
      }
      for (const [c, s] of outlineCorners(columns, rows, member))
        pushSegment(lines, cornerX(c), cornerY(s), t - 1, cornerX(c), cornerY(s), t, color);
    });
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
