/** Groups: sections and objects chosen together and edited as one. */
import {
  MAX_OBJECT_Z,
  colorsOf,
  isWaterOnlyKind,
  layerOf,
  type LevelObject,
  type ObjectColor,
} from '../../levels/rules';
import {
  blockGrid,
  cellsOutOfReach,
  codeAt,
  cropToContent,
  objectInSpot,
  occupiesTop,
  ridersOf,
  rowText,
  setCodeAt,
  standsOn,
  type BlockGrid,
  type GridRow,
  type Cell,
  type Draft,
  type Spot,
} from '../document/public-api';
import {
  ObjectCells,
  applyAndSettle,
  blockNumber,
  deltaZ,
  isZero,
  unchangedIf,
  type Vector,
} from './common';
import { recolorObjectTo, turnObjectBy } from './objects';
import {
  carriedObjects,
  copyBlocks,
  moveBlocksAndObjects,
  recolorSectionTo,
  sectionBlocks,
  sectionCopyBlocked,
  sectionWithStack,
  type SectionBlock,
} from './sections';

export type GroupMember =
  | { readonly kind: 'section'; readonly cell: Cell; readonly top: number }
  | { readonly kind: 'object'; readonly spot: Spot };

/** What keeps a group from moving or being copied. */
export interface GroupBlocked {
  readonly blocks: SectionBlock[];
  readonly objects: LevelObject[];
}

const byTopRowColumn = (a: SectionBlock, b: SectionBlock) =>
  a.top - b.top || a.y - b.y || a.x - b.x;

function unique(blocks: SectionBlock[]): SectionBlock[] {
  const seen = new Set<number>();
  return blocks
    .filter((b) => {
      const key = blockNumber(b.x, b.y, b.top);
      if (seen.has(key)) return false;
      seen.add(key);
      return true;
    })
    .sort(byTopRowColumn);
}

function memberObjects(draft: Draft, members: readonly GroupMember[]): LevelObject[] {
  const found: LevelObject[] = [];
  for (const m of members) {
    if (m.kind !== 'object') continue;
    const o = objectInSpot(draft, m.spot);
    if (o !== null && !found.includes(o)) found.push(o);
  }
  return found;
}

/** Every section member's section with stack, once each, by top, row, column. */
export function groupBlocks(draft: Draft, members: readonly GroupMember[]): SectionBlock[] {
  return unique(
    members.flatMap((m) => (m.kind === 'section' ? sectionWithStack(draft, m.cell, m.top) : [])),
  );
}

/** The objects a group move takes, in the draft's order. */
export function groupObjects(draft: Draft, members: readonly GroupMember[]): LevelObject[] {
  const base = new Set([
    ...carriedObjects(draft, groupBlocks(draft, members)),
    ...memberObjects(draft, members),
  ]);
  const all = new Set([...base, ...ridersOf([...base], draft.objects)]);
  return draft.objects.filter((o) => all.has(o));
}

/** The flat sections of the section members and the object members' objects. */
export function groupCopySet(
  draft: Draft,
  members: readonly GroupMember[],
): { blocks: SectionBlock[]; objects: LevelObject[] } {
  const blocks = unique(
    members.flatMap((m) => (m.kind === 'section' ? sectionBlocks(draft.slabs, m.cell, m.top) : [])),
  );
  const chosen = new Set(memberObjects(draft, members));
  return { blocks, objects: draft.objects.filter((o) => chosen.has(o)) };
}

/** Room around the area for the targets of a move or copy that still fit the limit. */
const PAD = 100;

/** The grid with PAD empty cells on every side, so targets west and north of the area have a place. */
function paddedGrid(grid: BlockGrid): BlockGrid {
  const columns = grid.columns + 2 * PAD;
  const rows = grid.rows + 2 * PAD;
  const blank = ' '.repeat(columns);
  const side = ' '.repeat(PAD);
  const layers = new Map<number, GridRow[]>();
  for (const [t, layer] of grid.layers)
    layers.set(
      t,
      Array.from({ length: rows }, (_, y) => {
        const row = layer[y - PAD];
        return row === undefined ? blank : side + rowText(row) + side;
      }),
    );
  return { columns, rows, layers };
}

/**
 * Whether each object stands at its place with the blocks of the layout and
 * the objects given.
 */
function standsIn(
  layout: BlockGrid,
  water: boolean,
  objects: readonly LevelObject[],
  tested: readonly LevelObject[],
): Set<LevelObject> {
  const cells = new ObjectCells(objects);
  const fail = new Set<LevelObject>();
  for (const o of tested) {
    const here = cells.at(o.x, o.y);
    const ok = standsOn(
      o.kind,
      (h) => codeAt(layout, o.x, o.y, h) !== null,
      o.z,
      water,
      (test, h) => here.some((p) => p !== o && p.z === h && test(p.kind)),
      false,
    );
    if (!ok) fail.add(o);
  }
  return fail;
}

export function groupMoveBlocked(
  draft: Draft,
  members: readonly GroupMember[],
  by: Vector,
): GroupBlocked {
  const dz = deltaZ(by);
  const blocks = groupBlocks(draft, members);
  const objects = groupObjects(draft, members);
  const movingObjects = new Set(objects);
  const still = draft.objects.filter((o) => !movingObjects.has(o));
  const stillCells = new ObjectCells(still);
  const grid = blockGrid(draft);
  const moving = new Set(blocks.map((b) => blockNumber(b.x, b.y, b.top)));
  const targets = [...blocks, ...objects].map((p) => ({ x: p.x + by.x, y: p.y + by.y }));
  const out = new Set(cellsOutOfReach(draft.area, targets).map((c) => blockNumber(c.x, c.y, 0)));
  const blockedBlocks = blocks.filter((b) => {
    const x = b.x + by.x;
    const y = b.y + by.y;
    const t = b.top + dz;
    if (out.has(blockNumber(x, y, 0)) || t < 0 || t > 36) return true;
    if (moving.has(blockNumber(x, y, t))) return false;
    return codeAt(grid, x, y, t) !== null || stillCells.at(x, y).some((o) => occupiesTop(o, t));
  });
  // The layout after the move, as far as it can be written inside the grid's frame.
  const layout = blockGrid(draft);
  for (const b of blocks) setCodeAt(layout, b.x, b.y, b.top, ' ');
  const shifted = paddedGrid(layout);
  for (const b of blocks) setCodeAt(shifted, b.x + by.x + PAD, b.y + by.y + PAD, b.top + dz, 'c');
  const after = objects.map((o) => ({
    ...o,
    x: o.x + by.x + PAD,
    y: o.y + by.y + PAD,
    z: o.z + dz,
  }));
  const stillShifted = still.map((o) => ({ ...o, x: o.x + PAD, y: o.y + PAD }));
  const failing = standsIn(shifted, draft.empty === 'water', [...stillShifted, ...after], after);
  const blockedObjects = objects.filter((o, i) => {
    const x = o.x + by.x;
    const y = o.y + by.y;
    const z = o.z + dz;
    if (out.has(blockNumber(x, y, 0)) || z < 0 || z > MAX_OBJECT_Z) return true;
    if (failing.has(after[i])) return true;
    return stillCells.at(x, y).some((p) => p.z === z && layerOf(p.kind) === layerOf(o.kind));
  });
  return { blocks: blockedBlocks, objects: blockedObjects };
}

export function canMoveGroup(draft: Draft, members: readonly GroupMember[], by: Vector): boolean {
  if (members.length === 0 || isZero(by)) return false;
  if (groupBlocks(draft, members).length === 0 && groupObjects(draft, members).length === 0)
    return false;
  const blocked = groupMoveBlocked(draft, members, by);
  return blocked.blocks.length === 0 && blocked.objects.length === 0;
}

export function moveGroupBy(draft: Draft, members: readonly GroupMember[], by: Vector): Draft {
  if (!canMoveGroup(draft, members, by)) return draft;
  return moveBlocksAndObjects(draft, groupBlocks(draft, members), groupObjects(draft, members), by);
}

export function groupCopyBlocked(
  draft: Draft,
  members: readonly GroupMember[],
  by: Vector,
): GroupBlocked {
  const dz = deltaZ(by);
  const { blocks, objects } = groupCopySet(draft, members);
  const blockedBlocks = sectionCopyBlocked(draft, blocks, by) as SectionBlock[];
  const targets = [...blocks, ...objects].map((p) => ({ x: p.x + by.x, y: p.y + by.y }));
  const out = new Set(cellsOutOfReach(draft.area, targets).map((c) => blockNumber(c.x, c.y, 0)));
  const layout = paddedGrid(blockGrid(draft));
  for (const b of blocks) setCodeAt(layout, b.x + by.x + PAD, b.y + by.y + PAD, b.top + dz, 'c');
  const copies = objects.map((o) => ({
    ...o,
    x: o.x + by.x + PAD,
    y: o.y + by.y + PAD,
    z: o.z + dz,
  }));
  const present = draft.objects.map((o) => ({ ...o, x: o.x + PAD, y: o.y + PAD }));
  const failing = standsIn(layout, draft.empty === 'water', [...present, ...copies], copies);
  const cells = new ObjectCells(draft.objects);
  const blockedObjects = objects.filter((o, i) => {
    const x = o.x + by.x;
    const y = o.y + by.y;
    const z = o.z + dz;
    if (isWaterOnlyKind(o.kind) && draft.empty !== 'water') return true;
    if (out.has(blockNumber(x, y, 0)) || z < 0 || z > MAX_OBJECT_Z) return true;
    if (failing.has(copies[i])) return true;
    return cells.at(x, y).some((p) => p.z === z && layerOf(p.kind) === layerOf(o.kind));
  });
  return { blocks: blockedBlocks, objects: blockedObjects };
}

export function duplicateGroupBy(draft: Draft, members: readonly GroupMember[], by: Vector): Draft {
  const { blocks, objects } = groupCopySet(draft, members);
  if (blocks.length === 0 && objects.length === 0) return draft;
  const blocked = groupCopyBlocked(draft, members, by);
  if (blocked.blocks.length > 0 || blocked.objects.length > 0) return draft;
  return copyBlocks(draft, blocks, objects, by);
}

export function removeGroupAll(draft: Draft, members: readonly GroupMember[]): Draft {
  const { blocks, objects } = groupCopySet(draft, members);
  const gone = new Set([...objects, ...ridersOf(objects, draft.objects)]);
  const grid = blockGrid(draft);
  for (const b of blocks) setCodeAt(grid, b.x, b.y, b.top, ' ');
  const next =
    gone.size === 0 ? draft : { ...draft, objects: draft.objects.filter((o) => !gone.has(o)) };
  const applied = applyAndSettle(draft, next, grid);
  return unchangedIf(draft, cropToContent(applied));
}

export function turnGroupBy(draft: Draft, members: readonly GroupMember[], by: number): Draft {
  let next = draft;
  for (const m of members) if (m.kind === 'object') next = turnObjectBy(next, m.spot, by);
  return next;
}

export function recolorGroupTo(
  draft: Draft,
  members: readonly GroupMember[],
  color: string,
): Draft {
  let next = draft;
  for (const m of members) {
    if (m.kind === 'section') next = recolorSectionTo(next, m.cell, m.top, color);
    else {
      const o = objectInSpot(next, m.spot);
      if (o !== null && colorsOf(o.kind).includes(color as ObjectColor))
        next = recolorObjectTo(next, m.spot, color as ObjectColor);
    }
  }
  return unchangedIf(draft, next);
}
