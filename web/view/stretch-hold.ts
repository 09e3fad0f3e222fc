/**
 * A stretch let go stays drawn until the editor answers: its preview marks
 * are kept while the motion holds it and the block layers are still the
 * ones it was let go over. Once they change (or the wait runs out) the
 * level as handed back shows the stretch itself.
 */
import type { Draft } from '../editor/document/public-api';
import type { Slab } from '../levels/rules';
import { sectionAt } from './keys';
import { stretchPreviewBy, type StretchPreview } from './level-view-handles';
import { LAND_MS, type StretchHold } from './motion/motion';

/** The held stretch's preview at `now`, over the level as it is now; none once the hold is over. */
export function heldStretchPreview(
  draft: Draft,
  hold: StretchHold | null,
  slabs: readonly Slab[],
  now: number,
): StretchPreview | null {
  if (hold === null || hold.slabs !== slabs || now - hold.time >= LAND_MS) return null;
  const section = sectionAt(draft, hold.cell, hold.top);
  if (section === null) return null;
  return stretchPreviewBy(draft, { ...hold, cells: section.cells }, hold.by);
}
