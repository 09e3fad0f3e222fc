/** How far a scale handle has stretched its section: rows or columns sideways, tops up or down. */
import { maxShrink } from '../../editor/edits/public-api';
import { MAX_CELLS, MAX_SLAB_TOP } from '../../levels/rules';
import type { StretchDrag } from './carry-records';

/** The amount of a stretch (`stretchBy`); negative sideways amounts shrink. */
export function stretchBy(drag: StretchDrag | null): number {
  if (drag === null || !drag.moved) return 0;
  switch (drag.side) {
    case 'up':
      return Math.max(0, Math.min(MAX_SLAB_TOP - drag.top, Math.round(drag.rise))) + 0;
    case 'down':
      return Math.max(0, Math.min(drag.top, Math.round(-drag.rise))) + 0;
    default: {
      // Along the side's own direction; rows grow southward, against world y.
      const n =
        drag.side === 'east'
          ? drag.offset.x
          : drag.side === 'west'
            ? -drag.offset.x
            : drag.side === 'north'
              ? drag.offset.y
              : -drag.offset.y;
      const least = -maxShrink(drag.cells, drag.side);
      return Math.max(least, Math.min(MAX_CELLS, Math.round(n))) + 0;
    }
  }
}

/** The drag after a move: an unblocked amount that differs becomes `lastValid`. */
export function keepLastStretch(drag: StretchDrag, blocked: boolean): StretchDrag {
  if (blocked) return drag;
  const by = stretchBy(drag);
  return by === drag.lastValid ? drag : { ...drag, lastValid: by };
}

/** The amount a release applies (`stretchTo`): `lastValid` when blocked, else `stretchBy`. */
export function stretchTo(drag: StretchDrag, blocked: boolean): number {
  return blocked ? drag.lastValid : stretchBy(drag);
}
