import { describe, expect, it } from 'vitest';

import type { Slab } from '../levels/rules';
import { stretchPreviewBy } from './level-view-handles';
import { LAND_MS, type StretchHold } from './motion/motion';
import { toolLevel } from './pointer';
import { heldStretchPreview } from './stretch-hold';

/** A 5 × 2 void floor with a three-block marble section at top 1 on row 0 (cells 1 to 3). */
const area = { x: 0, y: 0, columns: 5, rows: 2 };
const slabs: Slab[] = [
  { top: 0, rows: ['ccccc', 'ccccc'] },
  { top: 1, rows: [' mmm ', '     '] },
];
const draft = toolLevel({ slabs, area, empty: 'void', objects: [] }).draft;
const cells = [1, 2, 3].map((x) => ({ x, y: 0 }));

const hold = (over: Partial<StretchHold> = {}): StretchHold => ({
  cell: { x: 2, y: 0 },
  top: 1,
  side: 'west',
  by: -2,
  time: 1000,
  slabs,
  ...over,
});

describe('heldStretchPreview', () => {
  it('should draw a held stretch as it was let go: the cells it gives up, or the blocks it adds', () => {
    expect(heldStretchPreview(draft, hold(), slabs, 1100)).toEqual({
      blocks: [],
      clears: [1, 2].map((x) => ({ cell: { x, y: 0 }, z: 1, height: 1 })),
    });
    const up = heldStretchPreview(draft, hold({ side: 'up', by: 1 }), slabs, 1100);
    expect(up).toEqual(
      stretchPreviewBy(draft, { cell: { x: 2, y: 0 }, top: 1, side: 'up', cells }, 1),
    );
    expect(up!.blocks.map((b) => [b.cell.x, b.top, b.look])).toEqual([
      [1, 2, 'marble'],
      [2, 2, 'marble'],
      [3, 2, 'marble'],
    ]);
  });

  it.each([
    ['no hold', null, slabs, 1100],
    ['the level handed back', hold(), [...slabs], 1100],
    ['the wait run out', hold(), slabs, 1000 + LAND_MS],
    ['no section at the held cell', hold({ cell: { x: 0, y: 1 } }), slabs, 1100],
  ] as const)('should draw nothing with %s', (_, held, now, at) => {
    expect(heldStretchPreview(draft, held, now, at)).toBeNull();
  });
});
