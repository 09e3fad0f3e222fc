/** Writing a block grid back into a draft: reuse what is equal, drop what no longer stands, settle. */
import { compareObjects, type LevelObject, type Slab } from '../../levels/rules';
import { settleDraft } from './area';
import { sameArea, type Draft } from './draft';
import { codeAt, gridOfSlabs, rowText, type BlockGrid } from './grid';
import { cellNumber, keepStanding, objectsByCell } from './standing';

const BLOCK = /[^ ]/;

/** The slabs of the grid, reusing the draft's rows, slabs and list wherever they are equal. */
function slabsOfGrid(draft: Draft, grid: BlockGrid): readonly Slab[] {
  const old = new Map<number, Slab>();
  for (const slab of draft.slabs) if (!old.has(slab.top)) old.set(slab.top, slab);
  const tops = [...grid.layers.keys()].sort((a, b) => a - b);
  const slabs: Slab[] = [];
  for (const top of tops) {
    const layer = grid.layers.get(top)!;
    const before = old.get(top);
    let any = false;
    let same = before !== undefined && before.rows.length === layer.length;
    const rows = layer.map((row, y) => {
      const text = rowText(row);
      const kept = before?.rows[y] === text ? before.rows[y] : text;
      if (kept !== before?.rows[y]) same = false;
      if (!any && BLOCK.test(text)) any = true;
      return kept;
    });
    if (any) slabs.push(same ? before! : { top, rows });
  }
  const unchanged =
    slabs.length === draft.slabs.length && slabs.every((slab, i) => slab === draft.slabs[i]);
  return unchanged ? draft.slabs : slabs;
}

/**
 * The keep-floating test against an earlier draft: a skipping stone at
 * height 0 keeps floating on a cell that was open water in that draft and
 * held a skipping stone at height 0 and no lily pad. Cells are compared in
 * the editor's frame, since the area may have moved between the two. The
 * earlier draft's objects are indexed only when a stone asks.
 */
function floatingIn(earlier: Draft, now: Draft): (object: LevelObject) => boolean {
  let byCell: Map<number, LevelObject[]> | null = null;
  const earlierGrid = gridOfSlabs(earlier.slabs, earlier.area.columns, earlier.area.rows);
  return (o) => {
    if (o.kind !== 'skip-stone' || o.z !== 0) return false;
    const x = now.area.x + o.x - earlier.area.x;
    const y = now.area.y + o.y - earlier.area.y;
    if (x < 0 || y < 0 || x >= earlier.area.columns || y >= earlier.area.rows) return false;
    if (codeAt(earlierGrid, x, y, 0) !== null || codeAt(earlierGrid, x, y, 1) !== null)
      return false;
    byCell ??= objectsByCell(earlier.objects.filter((p) => p.z === 0));
    const here = byCell.get(cellNumber(x, y)) ?? [];
    return here.some((p) => p.kind === 'skip-stone') && !here.some((p) => p.kind === 'lily-pad');
  };
}

/** The cells whose blocks the grid changed against the draft, by `cellNumber`. */
function changedCells(draft: Draft, grid: BlockGrid): Set<number> {
  const changed = new Set<number>();
  const old = new Map<number, Slab>();
  for (const slab of draft.slabs) if (!old.has(slab.top)) old.set(slab.top, slab);
  for (const [top, layer] of grid.layers) {
    const rows = old.get(top)?.rows;
    layer.forEach((row, y) => {
      if (typeof row === 'string') return;
      const before = rows?.[y];
      for (let x = 0; x < row.length; x++)
        if (row[x] !== (before?.[x] ?? ' ')) changed.add(cellNumber(x, y));
    });
  }
  return changed;
}

/**
 * The objects to test again. Whether an object stands depends on its own cell
 * alone, and every object of the earlier draft stood, so when the draft holds
 * the earlier draft's blocks in the same area only three kinds of cell need
 * the test: cells whose blocks the grid changed, cells holding an object the
 * earlier draft didn't have, and cells that lost one. A one-cell edit of a
 * level with thousands of objects then tests a few. Otherwise all are tested.
 */
function objectsToTest(draft: Draft, grid: BlockGrid, earlier: Draft): readonly LevelObject[] {
  if (earlier.slabs !== draft.slabs || !sameArea(earlier.area, draft.area)) return draft.objects;
  const cells = changedCells(draft, grid);
  if (earlier.objects !== draft.objects) {
    // Both lists are in level order and share the objects that stayed, so one
    // walk finds the ones that came and went.
    const a = earlier.objects;
    const b = draft.objects;
    let i = 0;
    let j = 0;
    while (i < a.length || j < b.length) {
      if (i < a.length && j < b.length && a[i] === b[j]) {
        i++;
        j++;
        continue;
      }
      const order = i >= a.length ? 1 : j >= b.length ? -1 : compareObjects(a[i], b[j]);
      if (order <= 0) {
        cells.add(cellNumber(a[i].x, a[i].y));
        i++;
      }
      if (order >= 0) {
        cells.add(cellNumber(b[j].x, b[j].y));
        j++;
      }
    }
  }
  return draft.objects.filter((o) => cells.has(cellNumber(o.x, o.y)));
}

/**
 * The draft with the grid's blocks: objects that no longer stand are dropped,
 * then the area is cropped and water turned on as needed. `earlier` is the
 * draft before the edit, for skipping stones that already floated.
 */
export function applyBlockGrid(draft: Draft, grid: BlockGrid, earlier: Draft = draft): Draft {
  const slabs = slabsOfGrid(draft, grid);
  let objects = draft.objects;
  const tested = objectsToTest(draft, grid, earlier);
  const kept = keepStanding(tested, grid, draft.empty === 'water', floatingIn(earlier, draft));
  if (kept !== tested) {
    const keptSet = new Set(kept);
    const gone = new Set(tested.filter((o) => !keptSet.has(o)));
    objects = draft.objects.filter((o) => !gone.has(o));
  }
  if (slabs === draft.slabs && objects === draft.objects) return draft;
  return settleDraft({ ...draft, slabs, objects });
}
