/** How far each point of the water lies from the ground cells, for the shore foam. */
import type { ViewArea } from '../level-bounds';

/** Texels per cell along each axis. */
export const SHORE_TEXELS = 4;

/** Ground cells: 1 where the cell has a block at top 0, by row then column. */
export function groundMask(
  area: ViewArea,
  hasGround: (column: number, row: number) => boolean,
): Uint8Array {
  const mask = new Uint8Array(area.columns * area.rows);
  for (let y = 0; y < area.rows; y++)
    for (let x = 0; x < area.columns; x++) if (hasGround(x, y)) mask[y * area.columns + x] = 1;
  return mask;
}

export interface ShoreDistances {
  /** One byte per texel; row 0 is the south edge, as world y grows north. */
  readonly data: Uint8Array;
  readonly width: number;
  readonly height: number;
  /** World x and y of the texture's south-west corner. */
  readonly origin: readonly [number, number];
  /** World width and height the texture covers. */
  readonly size: readonly [number, number];
}

/**
 * Per texel the distance in cells from its centre to the nearest ground
 * cell's square, capped at 1, times 255; none without ground. The map covers
 * the area and a margin of a cell on every side.
 */
export function shoreDistances(area: ViewArea, mask: Uint8Array): ShoreDistances | null {
  if (!mask.includes(1)) return null;
  const { columns, rows } = area;
  const width = (columns + 2) * SHORE_TEXELS;
  const height = (rows + 2) * SHORE_TEXELS;
  const data = new Uint8Array(width * height);
  const ground = (x: number, y: number) =>
    x >= 0 && y >= 0 && x < columns && y < rows && mask[y * columns + x] === 1;
  for (let ty = 0; ty < height; ty++) {
    // Texel rows grow north; area rows grow south from the top row.
    const r = rows + 0.5 - (ty + 0.5) / SHORE_TEXELS;
    for (let tx = 0; tx < width; tx++) {
      const f = (tx + 0.5) / SHORE_TEXELS - 1.5;
      const cx = Math.round(f);
      const cy = Math.round(r);
      let best = 1;
      for (let y = cy - 1; y <= cy + 1; y++)
        for (let x = cx - 1; x <= cx + 1; x++) {
          if (!ground(x, y)) continue;
          const d = Math.hypot(
            Math.max(Math.abs(f - x) - 0.5, 0),
            Math.max(Math.abs(r - y) - 0.5, 0),
          );
          if (d < best) best = d;
        }
      data[ty * width + tx] = Math.round(255 * best);
    }
  }
  return {
    data,
    width,
    height,
    origin: [area.x - 1.5, -(area.y + rows - 1) - 1.5],
    size: [columns + 2, rows + 2],
  };
}
