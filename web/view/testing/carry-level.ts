/**
 * A small level for the carry tables: a floor of 6 × 2, a wall section at
 * top 1 in columns 2 and 3 of row 0, a quarry column at column 5 up to top
 * 36, and a hero at the origin; with rules enough for a hero on floors.
 */
import {
  BlockIndex,
  canStandAt,
  objectInSpot,
  type Cell,
  type Draft,
} from '../../editor/document/public-api';
import { layerOf, type LevelObject } from '../../levels/rules';
import type { CarryContext } from '../carry/carry-step';
import type { CarryRules } from '../carry/carry-target';
import type { Ray } from '../carry/drag-plane';

export const hero: LevelObject = { kind: 'warrior', x: 0, y: 0, z: 0, facing: 'north' };

export const level: Draft = {
  name: 's',
  area: { x: 0, y: 0, columns: 6, rows: 2 },
  empty: 'void',
  sun: 12,
  fog: 0,
  camera: 50,
  fill: 'cobblestone',
  slabs: [
    { top: 0, rows: ['cccccc', 'cccccc'] },
    { top: 1, rows: ['  TT Q', '      '] },
    ...Array.from({ length: 35 }, (_, i) => ({ top: i + 2, rows: ['     Q', '      '] })),
  ],
  objects: [hero],
};

/** A hero lands on the highest top it may stand on. */
export function rules(draft: Draft): CarryRules {
  const index = new BlockIndex(draft.slabs);
  return {
    area: draft.area,
    openWaterAt: () => false,
    canStand: (spot, o) => {
      const there = objectInSpot(draft, { ...spot, layer: layerOf(o.kind) });
      return canStandAt(draft, o.kind, spot) && (there === null || there === o);
    },
    landingOn: (cell: Cell) => {
      const tops = index.exposedTops(cell.x, cell.y).filter((t) => t <= 35);
      return tops.length === 0 ? null : Math.max(...tops);
    },
  };
}

export const ctx: CarryContext = { draft: level, rules: rules(level), forward: [0, 1, -1] };

/** Straight down onto a world point. */
export const down = (x: number, y: number): Ray => ({
  origin: [x, y, 30],
  direction: [0, 0, -1],
});
