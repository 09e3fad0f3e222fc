/**
 * What a carry shows while it runs, and a moved region while its edit is on
 * the way: the blocks taken out of the level and drawn apart at an offset,
 * and the objects drawn moved. The editing says what it carries
 * (`CarriedThings`, kept in the motion cell); the motion says where it is
 * shown (the carried and lifted offsets, the region hold).
 */
import { inRect, type Rect } from '../../editor/document/public-api';
import type { Block, SectionBlock } from '../../editor/edits/public-api';
import { lookNameOfCode, type LevelObject, type Slab } from '../../levels/rules';
import { worldOf, type RegionHold } from '../motion/motion';
import type { Vec3 } from '../sun';

/** What a running carry takes along, in the cells of the inputs it was taken from. */
export interface CarriedThings {
  /** Blocks drawn apart at the carried offset. */
  readonly blocks: readonly SectionBlock[];
  /** Objects of the inputs drawn at the carried offset. */
  readonly objects: readonly LevelObject[];
  /** The lifted object and its riders, drawn at the lifted offset. */
  readonly lifted: readonly LevelObject[];
  /** A copy: the level's own blocks stay drawn under the carried ones. */
  readonly keep: boolean;
}

export const NOTHING_CARRIED: CarriedThings = Object.freeze({
  blocks: [],
  objects: [],
  lifted: [],
  keep: false,
});

/** What the frame draws for a carry or a held region. */
export interface CarryPicture {
  /** Stays the same record while the same blocks are drawn apart: their models are kept. */
  readonly key: object;
  /** Blocks the level's own drawing leaves out. */
  readonly hidden: readonly Block[];
  /** Blocks drawn apart at `offset`. */
  readonly apart: readonly SectionBlock[];
  readonly offset: Vec3;
  /** Objects of the inputs drawn away from their places. */
  readonly objectOffsets: ReadonlyMap<LevelObject, Vec3>;
}

/** The blocks of a rectangle at and above a height, and the objects standing there (what a region move takes). */
export function regionContent(
  slabs: readonly Slab[],
  area: Rect,
  objects: readonly LevelObject[],
  rect: Rect,
  z: number,
): { blocks: SectionBlock[]; objects: LevelObject[] } {
  const x0 = Math.max(0, rect.x);
  const y0 = Math.max(0, rect.y);
  const x1 = Math.min(area.columns, rect.x + rect.columns);
  const y1 = Math.min(area.rows, rect.y + rect.rows);
  if (x1 <= x0 || y1 <= y0) return { blocks: [], objects: [] };
  const clip = { x: x0, y: y0, columns: x1 - x0, rows: y1 - y0 };
  const blocks: SectionBlock[] = [];
  const seen = new Set<string>();
  for (const slab of slabs) {
    if (slab.top < z) continue;
    for (let y = clip.y; y < clip.y + clip.rows; y++) {
      const row = slab.rows[y] ?? '';
      for (let x = clip.x; x < clip.x + clip.columns; x++) {
        const look = lookNameOfCode(row[x] ?? ' ');
        const key = `${x},${y},${slab.top}`;
        // The first slab of a top is the one that counts.
        if (look === null || seen.has(key)) continue;
        seen.add(key);
        blocks.push({ x, y, top: slab.top, look });
      }
    }
  }
  return { blocks, objects: objects.filter((o) => inRect(clip, o) && o.z >= z) };
}

function offsetsOf(objects: readonly LevelObject[], offset: Vec3): Map<LevelObject, Vec3> {
  const offsets = new Map<LevelObject, Vec3>();
  for (const o of objects) offsets.set(o, offset);
  return offsets;
}

/** A held region's content as the inputs hold it, kept while the hold and the inputs stay. */
interface HeldRegion {
  readonly hold: RegionHold;
  readonly slabs: readonly Slab[];
  readonly objects: readonly LevelObject[];
  readonly content: { blocks: SectionBlock[]; objects: LevelObject[] };
}

/**
 * The picture of a carry at this frame: while something is carried or
 * lifted, what it takes at the motion's offsets; else a held region at its
 * moved place; else none. `held` is the last answer's cache for the region.
 */
export class CarriedPictures {
  private held: HeldRegion | null = null;

  picture(
    things: CarriedThings | null,
    shown: {
      readonly carried: Vec3 | null;
      readonly lifted: Vec3 | null;
      readonly regionHold: RegionHold | null;
    },
    inputs: {
      readonly slabs: readonly Slab[];
      readonly area: Rect;
      readonly objects: readonly LevelObject[];
    },
  ): CarryPicture | null {
    if (things !== null && (shown.carried !== null || shown.lifted !== null)) {
      const offsets = offsetsOf(things.objects, shown.carried ?? [0, 0, 0]);
      if (shown.lifted !== null) for (const o of things.lifted) offsets.set(o, shown.lifted);
      return {
        key: things,
        hidden: things.keep ? [] : things.blocks,
        apart: shown.carried === null ? [] : things.blocks,
        offset: shown.carried ?? [0, 0, 0],
        objectOffsets: offsets,
      };
    }
    const hold = shown.regionHold;
    if (hold === null) {
      this.held = null;
      return null;
    }
    let held = this.held;
    if (
      held === null ||
      held.hold !== hold ||
      held.slabs !== inputs.slabs ||
      held.objects !== inputs.objects
    ) {
      const content = regionContent(inputs.slabs, inputs.area, inputs.objects, hold.rect, hold.z);
      held = this.held = { hold, slabs: inputs.slabs, objects: inputs.objects, content };
    }
    const offset = worldOf({ x: hold.by.x, y: hold.by.y, z: 0 });
    return {
      key: held,
      hidden: held.content.blocks,
      apart: held.content.blocks,
      offset,
      objectOffsets: offsetsOf(held.content.objects, offset),
    };
  }
}
