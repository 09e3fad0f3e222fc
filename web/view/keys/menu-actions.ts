/**
 * The item menu's events on the selection: turn (as R), recolour with a
 * chosen colour, replace a section's look, remove (the focus then goes to
 * the view), and where the focus goes when the menu closes.
 */
import { isTile } from '../../editor/document/public-api';
import {
  recolorGroup,
  recolorObject,
  recolorSection,
  removeGroup,
  removeObject,
  removeSection,
  turnGroup,
  turnObject,
  type FocusTarget,
  type KeyContext,
  type KeyOutcome,
} from './key-table';
import { itemSelected, selectedSection, type Selection } from './selection';
import { tileOfLook } from './sections';

/** Turn right (1, as R) or left (−1, as Shift+R). */
export function menuTurn(ctx: KeyContext, by: -1 | 1 = 1): KeyOutcome | null {
  return ctx.selection.kind === 'group' ? turnGroup(ctx, by) : turnObject(ctx, by);
}

/** The group, else the object, else the section takes the colour. */
export function menuRecolor(ctx: KeyContext, color: string): KeyOutcome | null {
  switch (ctx.selection.kind) {
    case 'group':
      return recolorGroup(ctx, color);
    case 'object':
      return recolorObject(ctx, color);
    case 'section':
      return recolorSection(ctx, color);
    default:
      return null;
  }
}

/** A section takes another block kind; nothing when the kind is its own. */
export function menuReplace(ctx: KeyContext, kind: string): KeyOutcome | null {
  const s = ctx.selection;
  const section = selectedSection(ctx.draft, s);
  if (section === null || s.kind !== 'section' || !isTile(kind) || kind === 'empty') return null;
  if (tileOfLook(section.look).tile === kind) return null;
  return {
    emit: { name: 'replaceBlocks', event: { cell: s.cell, top: s.top, kind } },
    sayAfterEdit: { kind: 'section', cell: s.cell, top: s.top },
  };
}

export function menuRemove(ctx: KeyContext): KeyOutcome | null {
  switch (ctx.selection.kind) {
    case 'group':
      return removeGroup(ctx);
    case 'object':
      return removeObject(ctx, true);
    case 'section':
      return removeSection(ctx, true);
    default:
      return null;
  }
}

/**
 * When the menu closes and the focus fell to the page's body: back to the
 * element that had it when that is still on the page ('remembered'), else
 * the selected object's or section's button, else the view. Null when the
 * focus went somewhere itself.
 */
export function menuClosedFocus(
  focusOnBody: boolean,
  rememberedOnPage: boolean,
  selection: Selection,
): FocusTarget | 'remembered' | null {
  if (!focusOnBody) return null;
  if (rememberedOnPage) return 'remembered';
  if (selection.kind === 'object') return { kind: 'object', spot: selection.spot };
  if (selection.kind === 'section')
    return { kind: 'section', cell: selection.cell, top: selection.top };
  return { kind: 'view' };
}

/** The item menu opens for a selected object, section or group, never during a gesture. */
export function menuOpens(selection: Selection, gesture: boolean): boolean {
  return !gesture && itemSelected(selection);
}
