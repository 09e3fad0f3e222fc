/**
 * The pointer's share of the marks over the scene: the hovered face, the
 * columns "empty" would clear, the blocked cells of a fill or a refused
 * placing spot, and the blocks a fill would paint, which the tile ghost
 * draws. The selection's marks and those of carries belong to their own
 * modules; the component puts them together.
 */
import { isTile, lookForTile, type Cell } from '../../editor/document/public-api';
import { isObjectKind, type LookName } from '../../levels/rules';
import type { OverlayMarks } from '../marks/overlay';
import type { Hit } from './pick';
import { paintPreview, type PointerState, type PointerView } from './pointer';
import { fillCollisions, placingAt, rectCells, tileColor } from './tools';

export interface PointerMarks {
  readonly hover: OverlayMarks['hover'];
  readonly preview: OverlayMarks['preview'];
  readonly snap: OverlayMarks['snap'];
  /** The blocks a fill would paint where nothing is in the way: the tile ghost. */
  readonly tileGhost: readonly {
    readonly cell: Cell;
    readonly top: number;
    readonly look: LookName;
  }[];
}

const NO_MARKS: PointerMarks = Object.freeze({
  hover: null,
  preview: null,
  snap: null,
  tileGhost: [],
});

/** The marks for the pointer's state over a hit; `lifted` while something is carried or lifted. */
export function pointerMarks(
  state: PointerState,
  view: PointerView,
  hit: Hit,
  lifted: boolean,
): PointerMarks {
  const pick = view.pick;
  if (pick === null) return NO_MARKS;
  if (isTile(pick) || state.gesture?.kind === 'paint') {
    const preview = paintPreview(state, view, hit);
    const blocked =
      preview === null ? [] : fillCollisions(view.level, preview.rect, preview.top, preview.tile);
    const look = preview === null ? null : lookForTile(preview.tile, tileColor(preview.tile, view));
    const taken = new Set(blocked.map((c) => `${c.x},${c.y}`));
    const tileGhost =
      preview === null || look === null
        ? []
        : rectCells(preview.rect)
            .filter((c) => !taken.has(`${c.x},${c.y}`))
            .map((cell) => ({ cell, top: preview.top, look }));
    const block = hit.block;
    const hover =
      block?.kind === 'block' && hit.object === null && !lifted && tileGhost.length === 0
        ? { cell: block.cell, top: block.top, face: block.face }
        : null;
    return {
      hover,
      preview:
        preview === null
          ? null
          : {
              blocks: [],
              clears: preview.cleared.map(({ cell, height }) => ({ cell, z: preview.top, height })),
            },
      snap: preview !== null && blocked.length > 0 ? { blocked, surface: preview.top } : null,
      tileGhost,
    };
  }
  if (isObjectKind(pick) && pick !== 'current' && state.gesture?.kind !== 'carry') {
    const force = (state.gesture?.kind === 'place' && state.gesture.force) || view.shift;
    const p = placingAt(view.level, hit, pick, force, view.color);
    if (p !== null && p.refused)
      return { ...NO_MARKS, snap: { blocked: [{ x: p.spot.x, y: p.spot.y }], surface: p.spot.z } };
  }
  return NO_MARKS;
}
