import { describe, expect, it } from 'vitest';
import type { Side } from '../../editor/edits/public-api';
import { beginDrag } from './carry-records';
import { stretchDrag } from './carry-start';
import { keepLastStretch, stretchBy, stretchTo } from './stretch-by';

/** A section of five columns by two rows at top 4. */
const cells = [0, 1].flatMap((y) => [0, 1, 2, 3, 4].map((x) => ({ x, y })));

function drag(side: Side, offset: { x: number; y: number }, rise = 0, top = 4) {
  const d = { ...beginDrag(1, { x: 0, y: 0 }, top, { x: 0, y: 0 }, 0, 'none'), moved: true };
  return stretchDrag({ ...d, offset, rise }, { x: 0, y: 0 }, top, cells, side);
}

describe('stretchBy', () => {
  it.each([
    ['east grows eastward', 'east', { x: 2.4, y: 0 }, 2],
    ['east shrinks westward', 'east', { x: -1.6, y: 0 }, -2],
    ['west grows westward', 'west', { x: -3.2, y: 0 }, 3],
    ['five columns shrunk west stop at one', 'west', { x: 9, y: 0 }, -4],
    ['growth stops at 99', 'east', { x: 250, y: 0 }, 99],
    ['north grows against the rows, along world y', 'north', { x: 0, y: 1.5 }, 2],
    ['south grows with the rows', 'south', { x: 0, y: -2.2 }, 2],
    ['two rows shrunk north stop at one', 'north', { x: 0, y: -5 }, -1],
  ] as const)('should stretch sideways: %s', (_, side, offset, by) => {
    expect(stretchBy(drag(side, offset))).toBe(by);
  });

  it.each([
    ['up by the rounded rise', 'up', 2.6, 4, 3],
    ['up no further than top 36', 'up', 50, 4, 32],
    ['never up by less than nothing', 'up', -3, 4, 0],
    ['down by the rounded fall', 'down', -2.4, 4, 2],
    ['down no further than top 0', 'down', -9, 4, 4],
  ] as const)('should stretch %s', (_, side, rise, top, by) => {
    expect(stretchBy(drag(side, { x: 0, y: 0 }, rise, top))).toBe(by);
  });

  it('should be 0 before moving and never -0', () => {
    expect(stretchBy({ ...drag('east', { x: 3, y: 0 }), moved: false })).toBe(0);
    expect(Object.is(stretchBy(drag('east', { x: -0.2, y: 0 })), 0)).toBe(true);
    expect(Object.is(stretchBy(drag('down', { x: 0, y: 0 }, 0.3)), 0)).toBe(true);
  });

  it('should apply the last unblocked amount when blocked', () => {
    let d = keepLastStretch(drag('east', { x: 1.2, y: 0 }), false);
    d = keepLastStretch({ ...d, offset: { x: 3, y: 0 } }, true);
    expect(d.lastValid).toBe(1);
    expect(stretchTo(d, true)).toBe(1);
    expect(stretchTo(d, false)).toBe(3);
  });
});
