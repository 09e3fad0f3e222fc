/**
 * What the alignment guides run from: the box of the thing being placed,
 * else of the selection, with the target's own blocks left out so that its
 * faces don't draw guides onto itself. Read off the outline targets of the
 * frame, which already say what is placed and selected, and where the
 * frame draws each of them. What the pointer merely passes over draws no
 * guides: they would jump from block to block as it crosses the level.
 */
import { isCellsTarget, targetList, type OutlineTarget, type OutlineTargets } from './outline-mask';
import {
  cellsGuideBox,
  objectGuideBox,
  unionBoxes,
  type GuideBox,
  type GuideLevel,
} from './guides';

/** A ring of area-relative cells at a top, skipped as guide candidates. */
export interface GuideRing {
  readonly cells: readonly { readonly x: number; readonly y: number }[];
  readonly top: number;
}

export interface GuideTarget {
  readonly box: GuideBox;
  /** The cell targets' own blocks. */
  readonly skip: readonly GuideRing[];
}

/** The outline targets the guides choose from. */
export interface GuideSources {
  /** The placing ghost and the tile ghost's ring, while one is shown. */
  readonly ghost?: OutlineTargets;
  readonly selected: OutlineTargets;
}

/**
 * The guide target of the outline targets: the ghost being placed, else
 * the selected ones; several join into the union of their boxes.
 */
export function guideTarget(outlines: GuideSources): GuideTarget | null {
  const ghost = targetList(outlines.ghost);
  const list: readonly OutlineTarget[] = ghost.length > 0 ? ghost : targetList(outlines.selected);
  const boxes: GuideBox[] = [];
  const skip: GuideRing[] = [];
  for (const target of list) {
    if (isCellsTarget(target)) {
      const box = cellsGuideBox(target.cells, target.top, target.area, target.offset);
      if (box === null) continue;
      boxes.push(box);
      skip.push({ cells: target.cells, top: target.top });
    } else boxes.push(objectGuideBox(target));
  }
  const box = unionBoxes(boxes);
  return box === null ? null : { box, skip };
}

const sameBox = (a: GuideBox, b: GuideBox) =>
  a.min.every((v, i) => v === b.min[i]) && a.max.every((v, i) => v === b.max[i]);

/** Whether two targets draw the same guides over one level: equal boxes, the same rings skipped. */
export function sameGuideTarget(a: GuideTarget | null, b: GuideTarget | null): boolean {
  if (a === null || b === null) return a === b;
  return (
    sameBox(a.box, b.box) &&
    a.skip.length === b.skip.length &&
    a.skip.every((r, i) => r.cells === b.skip[i].cells && r.top === b.skip[i].top)
  );
}

/** The skipped blocks as `guideSegments` takes them. */
export function skippedBlocks(target: GuideTarget): NonNullable<GuideLevel['skip']> {
  return target.skip.flatMap((r) => r.cells.map((c) => ({ x: c.x, y: c.y, top: r.top })));
}
