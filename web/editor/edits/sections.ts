/**
 * Sections: the cells of one block code at one top joined through their
 * sides. A 99 × 99 section has 9,801 cells, so the fill keeps its own stack
 * instead of recursing.
 */
import {
  BEACH_COLORS,
  MAX_OBJECT_Z,
  MAX_SLAB_TOP,
  TECH_TINTS,
  compareObjects,
  isRock,
  layerOf,
  lookCodes,
  lookNameOfCode,
  type LevelObject,
  type LookName,
  type Slab,
} from '../../levels/rules';
import {
  blockGrid,
  cellsOutOfReach,
  codeAt,
  gridOfSlabs,
  growToCover,
  lookForTile,
  occupiesTop,
  ridersOf,
  setCodeAt,
  type BlockGrid,
  type Cell,
  type Draft,
  type TileId,
} from '../document/public-api';
import {
  BlockSet,
  ObjectCells,
  applyAndSettle,
  blockNumber,
  deltaZ,
  isZero,
  moved,
  type Block,
  type Vector,
} from './common';

/** A block of a section, with its look. */
export interface SectionBlock extends Block {
  readonly look: LookName;
}

const SIDES: readonly Cell[] = [
  { x: 0, y: -1 },
  { x: -1, y: 0 },
  { x: 1, y: 0 },
  { x: 0, y: 1 },
];

const byTopRowColumn = (a: Block, b: Block) => a.top - b.top || a.y - b.y || a.x - b.x;

function sectionOfGrid(grid: BlockGrid, cell: Cell, top: number): Cell[] {
  const code = codeAt(grid, cell.x, cell.y, top);
  if (code === null) return [];
  const seen = new Set<number>([blockNumber(cell.x, cell.y, 0)]);
  const stack: Cell[] = [{ x: cell.x, y: cell.y }];
  const cells: Cell[] = [];
  while (stack.length > 0) {
    const c = stack.pop()!;
    cells.push(c);
    for (const side of SIDES) {
      const x = c.x + side.x;
      const y = c.y + side.y;
      const key = blockNumber(x, y, 0);
      if (seen.has(key) || codeAt(grid, x, y, top) !== code) continue;
      seen.add(key);
      stack.push({ x, y });
    }
  }
  return cells.sort((a, b) => a.y - b.y || a.x - b.x);
}

/** The section's cells sorted by row, then column; none without a block there. */
export function sectionCells(draft: Draft, cell: Cell, top: number): Cell[] {
  return sectionOfGrid(blockGrid(draft), cell, top);
}

function rowsOf(slabs: readonly Slab[]): { columns: number; rows: number } {
  let rows = 0;
  let columns = 0;
  for (const slab of slabs) {
    rows = Math.max(rows, slab.rows.length);
    for (const row of slab.rows) columns = Math.max(columns, row.length);
  }
  return { columns, rows };
}

/** The blocks of a section. */
export function sectionBlocks(slabs: readonly Slab[], cell: Cell, top: number): SectionBlock[] {
  const { columns, rows } = rowsOf(slabs);
  const grid = gridOfSlabs(slabs, columns, rows);
  const look = lookOfGrid(grid, cell.x, cell.y, top);
  if (look === null) return [];
  return sectionOfGrid(grid, cell, top).map((c) => ({ x: c.x, y: c.y, top, look }));
}

function lookOfGrid(grid: BlockGrid, x: number, y: number, top: number): LookName | null {
  const code = codeAt(grid, x, y, top);
  return code === null ? null : lookNameOfCode(code);
}

/**
 * The section, every block directly above one taken, and above the section's
 * own top every block beside one taken; by top, row, column.
 */
export function sectionWithStack(draft: Draft, cell: Cell, top: number): SectionBlock[] {
  return stackOf(blockGrid(draft), sectionBlocks(draft.slabs, cell, top), top);
}

function stackOf(grid: BlockGrid, section: readonly SectionBlock[], top: number): SectionBlock[] {
  const seen = new BlockSet(grid.columns, grid.rows);
  for (const b of section) seen.add(b.x, b.y, b.top);
  const stack: Block[] = [...section];
  const take = (x: number, y: number, t: number) => {
    if (seen.has(x, y, t)) return;
    const look = lookOfGrid(grid, x, y, t);
    if (look === null) return;
    seen.add(x, y, t);
    stack.push({ x, y, top: t });
  };
  while (stack.length > 0) {
    const b = stack.pop()!;
    take(b.x, b.y, b.top + 1);
    if (b.top > top) for (const side of SIDES) take(b.x + side.x, b.y + side.y, b.top);
  }
  // Read back in top, row, column order instead of sorting what may be every block.
  const taken: SectionBlock[] = [...section].sort(byTopRowColumn);
  const tops = [...grid.layers.keys()].filter((t) => t > top).sort((a, b) => a - b);
  for (const t of tops)
    for (let y = 0; y < grid.rows; y++)
      for (let x = 0; x < grid.columns; x++) {
        if (seen.has(x, y, t)) taken.push({ x, y, top: t, look: lookOfGrid(grid, x, y, t)! });
      }
  return taken;
}

/** The objects standing on the blocks (at their top) with their riders, in the draft's order. */
export function carriedObjects(draft: Draft, blocks: readonly Block[]): LevelObject[] {
  const tops = new BlockSet(draft.area.columns, draft.area.rows);
  for (const b of blocks) tops.add(b.x, b.y, b.top);
  const standing = draft.objects.filter((o) => tops.has(o.x, o.y, o.z));
  const taken = new Set([...standing, ...ridersOf(standing, draft.objects)]);
  return draft.objects.filter((o) => taken.has(o));
}

/** The blocks of a section with stack that can not move by the vector. */
export function sectionMoveBlocked(draft: Draft, blocks: readonly Block[], by: Vector): Block[] {
  const dz = deltaZ(by);
  const grid = blockGrid(draft);
  const movingSet = new BlockSet(draft.area.columns, draft.area.rows);
  for (const b of blocks) movingSet.add(b.x, b.y, b.top);
  const carried = carriedObjects(draft, blocks);
  const carriedSet = new Set(carried);
  const still = new ObjectCells(draft.objects.filter((o) => !carriedSet.has(o)));
  const carriedCells = new ObjectCells(carried);
  const out = new Set(
    cellsOutOfReach(
      draft.area,
      blocks.map((b) => ({ x: b.x + by.x, y: b.y + by.y })),
    ).map((c) => blockNumber(c.x, c.y, 0)),
  );
  const staysAt = (x: number, y: number, t: number) =>
    codeAt(grid, x, y, t) !== null && !movingSet.has(x, y, t);
  return blocks.filter((b) => {
    const x = b.x + by.x;
    const y = b.y + by.y;
    const t = b.top + dz;
    if (out.has(blockNumber(x, y, 0)) || t < 0 || t > MAX_SLAB_TOP) return true;
    const here = carriedCells.at(b.x, b.y);
    const on = here.filter((o) => o.z === b.top);
    if (on.length > 0) {
      if (t > MAX_OBJECT_Z) return true;
      // What rides on a carried object is carried too, in the same cell.
      const riding = here.filter((o) => o.z === b.top + 1 && o.kind === 'skip-stone');
      const rider = on.some((o) => isRock(o.kind)) && riding.length > 0;
      if (rider && t + 1 > MAX_OBJECT_Z) return true;
      if (staysAt(x, y, t + 1) || (rider && staysAt(x, y, t + 2))) return true;
      for (const o of [...on, ...riding]) {
        const z = o.z + dz;
        if (still.at(x, y).some((p) => p.z === z && layerOf(p.kind) === layerOf(o.kind)))
          return true;
      }
    }
    if (movingSet.has(x, y, t)) return false;
    return codeAt(grid, x, y, t) !== null || still.at(x, y).some((o) => occupiesTop(o, t));
  });
}

/** The blocks of a flat section that can not be copied by the vector. */
export function sectionCopyBlocked(draft: Draft, blocks: readonly Block[], by: Vector): Block[] {
  const dz = deltaZ(by);
  const grid = blockGrid(draft);
  const objects = new ObjectCells(draft.objects);
  const out = new Set(
    cellsOutOfReach(
      draft.area,
      blocks.map((b) => ({ x: b.x + by.x, y: b.y + by.y })),
    ).map((c) => blockNumber(c.x, c.y, 0)),
  );
  return blocks.filter((b) => {
    const x = b.x + by.x;
    const y = b.y + by.y;
    const t = b.top + dz;
    return (
      out.has(blockNumber(x, y, 0)) ||
      t < 0 ||
      t > MAX_SLAB_TOP ||
      codeAt(grid, x, y, t) !== null ||
      objects.at(x, y).some((o) => occupiesTop(o, t))
    );
  });
}

/** Grows the draft to cover the blocks' targets and answers it with the shift. */
export function growForBlocks(draft: Draft, blocks: readonly Block[], by: Vector) {
  return growToCover(
    draft,
    blocks.map((b) => ({ x: b.x + by.x, y: b.y + by.y })),
  );
}

/**
 * The draft grown to cover every block's and object's target by the vector,
 * with the shift the growth made, the height change and the grown grid.
 */
function growForTargets(
  draft: Draft,
  blocks: readonly SectionBlock[],
  objects: readonly LevelObject[],
  by: Vector,
) {
  const {
    draft: grown,
    dx,
    dy,
  } = growToCover(draft, [
    ...blocks.map((b) => ({ x: b.x + by.x, y: b.y + by.y })),
    ...objects.map((o) => ({ x: o.x + by.x, y: o.y + by.y })),
  ]);
  return { grown, dx, dy, dz: deltaZ(by), grid: blockGrid(grown) };
}

/**
 * Moves blocks and objects by the vector in one grown draft: clears every
 * moving block, writes each at its target, moves the objects; sorts,
 * applies and settles.
 */
export function moveBlocksAndObjects(
  draft: Draft,
  blocks: readonly SectionBlock[],
  objects: readonly LevelObject[],
  by: Vector,
): Draft {
  const { grown, dx, dy, dz, grid } = growForTargets(draft, blocks, objects, by);
  for (const b of blocks) setCodeAt(grid, b.x + dx, b.y + dy, b.top, ' ');
  for (const b of blocks)
    setCodeAt(grid, b.x + dx + by.x, b.y + dy + by.y, b.top + dz, lookCodes[b.look]);
  const movingSet = new Set(objects.map((o) => `${o.x},${o.y},${o.z},${o.kind}`));
  const next = grown.objects
    .map((o) =>
      movingSet.has(`${o.x - dx},${o.y - dy},${o.z},${o.kind}`) ? moved(o, by.x, by.y, dz) : o,
    )
    .sort(compareObjects);
  return applyAndSettle(draft, { ...grown, objects: next }, grid);
}

export function moveSectionBy(draft: Draft, cell: Cell, top: number, by: Vector): Draft {
  const blocks = sectionWithStack(draft, cell, top);
  if (blocks.length === 0 || isZero(by)) return draft;
  if (sectionMoveBlocked(draft, blocks, by).length > 0) return draft;
  return moveBlocksAndObjects(draft, blocks, carriedObjects(draft, blocks), by);
}

/** Writes copies of the blocks by the vector into a grown draft and applies. */
export function copyBlocks(
  draft: Draft,
  blocks: readonly SectionBlock[],
  objects: readonly LevelObject[],
  by: Vector,
): Draft {
  const { grown, dx, dy, dz, grid } = growForTargets(draft, blocks, objects, by);
  for (const b of blocks)
    setCodeAt(grid, b.x + dx + by.x, b.y + dy + by.y, b.top + dz, lookCodes[b.look]);
  const copies = objects.map((o) => moved(o, dx + by.x, dy + by.y, dz));
  const next =
    copies.length === 0 ? grown.objects : [...grown.objects, ...copies].sort(compareObjects);
  return applyAndSettle(draft, { ...grown, objects: next }, grid);
}

export function duplicateSectionBy(draft: Draft, cell: Cell, top: number, by: Vector): Draft {
  const blocks = sectionBlocks(draft.slabs, cell, top);
  if (blocks.length === 0 || sectionCopyBlocked(draft, blocks, by).length > 0) return draft;
  return copyBlocks(draft, blocks, [], by);
}

function rewriteSection(draft: Draft, cell: Cell, top: number, look: LookName | null): Draft {
  const cells = sectionCells(draft, cell, top);
  if (cells.length === 0) return draft;
  const grid = blockGrid(draft);
  const code = look === null ? ' ' : lookCodes[look];
  for (const c of cells) setCodeAt(grid, c.x, c.y, top, code);
  return applyAndSettle(draft, draft, grid);
}

export function replaceSectionLook(
  draft: Draft,
  cell: Cell,
  top: number,
  tile: TileId,
  color?: string | null,
): Draft {
  const look = lookForTile(tile, color);
  return look === null ? draft : rewriteSection(draft, cell, top, look);
}

export function recolorSectionTo(draft: Draft, cell: Cell, top: number, color: string): Draft {
  const code = codeAt(blockGrid(draft), cell.x, cell.y, top);
  const look = code === null ? null : lookNameOfCode(code);
  if (look === null) return draft;
  const tech = look === 'tech' || look.startsWith('tech-');
  const beach = look === 'beach' || look.startsWith('beach-');
  if (tech && (TECH_TINTS as readonly string[]).includes(color))
    return rewriteSection(draft, cell, top, lookForTile('tech', color));
  if (beach && (BEACH_COLORS as readonly string[]).includes(color))
    return rewriteSection(draft, cell, top, lookForTile('beach', color));
  return draft;
}

export function removeSectionAt(draft: Draft, cell: Cell, top: number): Draft {
  return rewriteSection(draft, cell, top, null);
}
