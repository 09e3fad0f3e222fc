/** Writing a block grid back into a draft: reuse what is equal, drop what no longer stands, settle. */
import type { LevelObject, Slab } from '../../levels/rules';
import { settleDraft } from './area';
import type { Draft } from './draft';
import { cellKey, rowText, type BlockGrid } from './grid';
import { keepStanding, objectsByCell } from './standing';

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
 * the editor's frame, since the area may have moved between the two.
 */
function floatingIn(earlier: Draft, now: Draft): (object: LevelObject) => boolean {
  // Frame cells drift with the area over a session, so they are keyed by text.
  const floating = new Set<string>();
  const byCell = objectsByCell(earlier.objects.filter((o) => o.z === 0));
  const block = (x: number, y: number, top: number) => {
    const code = earlier.slabs.find((s) => s.top === top)?.rows[y]?.[x];
    return code !== undefined && code !== ' ';
  };
  for (const here of byCell.values()) {
    const { x, y } = here[0];
    if (!here.some((o) => o.kind === 'skip-stone') || here.some((o) => o.kind === 'lily-pad'))
      continue;
    if (block(x, y, 0) || block(x, y, 1)) continue;
    floating.add(cellKey(earlier.area.x + x, earlier.area.y + y));
  }
  return (o) =>
    o.kind === 'skip-stone' &&
    o.z === 0 &&
    floating.has(cellKey(now.area.x + o.x, now.area.y + o.y));
}

/**
 * The draft with the grid's blocks: objects that no longer stand are dropped,
 * then the area is cropped and water turned on as needed. `earlier` is the
 * draft before the edit, for skipping stones that already floated.
 */
export function applyBlockGrid(draft: Draft, grid: BlockGrid, earlier: Draft = draft): Draft {
  const slabs = slabsOfGrid(draft, grid);
  const objects = keepStanding(
    draft.objects,
    grid,
    draft.empty === 'water',
    floatingIn(earlier, draft),
  );
  if (slabs === draft.slabs && objects === draft.objects) return draft;
  return settleDraft({ ...draft, slabs, objects });
}
