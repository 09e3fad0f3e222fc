/** The box of a level in world units, which the lights and the camera fit. */

/** A rectangle of cells in the editor's frame. */
export interface ViewArea {
  readonly x: number;
  readonly y: number;
  readonly columns: number;
  readonly rows: number;
}

export interface LevelBounds {
  readonly xMin: number;
  readonly xMax: number;
  readonly yMin: number;
  readonly yMax: number;
  readonly zMin: number;
  readonly zMax: number;
}

/**
 * The level's box: its cells' squares (cell (x, y) is centred on world
 * (area.x + x, −(area.y + y))), from height 0 up to the highest block top.
 */
export function levelBounds(area: ViewArea, tops: readonly number[]): LevelBounds {
  const highest = tops.length > 0 ? Math.max(0, tops[tops.length - 1]) : 0;
  return {
    xMin: area.x - 0.5,
    xMax: area.x + area.columns - 0.5,
    yMin: -(area.y + area.rows - 1) - 0.5,
    yMax: -area.y + 0.5,
    zMin: 0,
    zMax: highest,
  };
}
