/**
 * What the mouse legend in the view's corner is told: what a press would do
 * with the pick in hand, and which keys apply to the selection now.
 */
import { isTile, type Draft } from '../editor/document/public-api';
import type { PickKind } from '../editor/palette/public-api';
import { isObjectKind } from '../levels/rules';
import { canRecolor, canTurn, itemSelected, type Selection } from './keys';
import { placingAt, type Hit, type PointerState, type PointerView } from './pointer';

/** The legend's inputs, one for each of `app-mouse-help`'s. */
export interface MouseLegend {
  readonly rotate: boolean;
  readonly recolor: boolean;
  readonly item: boolean;
  readonly quickSelect: boolean;
  readonly carrying: boolean;
  readonly picking: boolean;
  readonly pickKind: PickKind | null;
  readonly replace: boolean;
}

/** What only the pointer knows: a copy is carried, the pick would replace what stands under it. */
export interface LegendPointer {
  readonly carrying: boolean;
  readonly replace: boolean;
}

export const NO_LEGEND_POINTER: LegendPointer = Object.freeze({ carrying: false, replace: false });

export const sameLegendPointer = (a: LegendPointer, b: LegendPointer) =>
  a.carrying === b.carrying && a.replace === b.replace;

/**
 * The pointer's part at one event: whether a copy is carried, and whether
 * the picked object would land on a standing one (Shift would replace it).
 */
export function legendPointer(state: PointerState, view: PointerView, hit: Hit): LegendPointer {
  const pick = view.pick;
  const replace =
    pick !== null &&
    isObjectKind(pick) &&
    state.point !== null &&
    state.gesture?.kind !== 'carry' &&
    !view.copyCarried &&
    (placingAt(view.level, hit, pick, false, view.color)?.refused ?? false);
  return { carrying: view.copyCarried, replace };
}

/** The kind of a palette pick, as the legend names it; null for none. */
export function pickKindOf(pick: string | null): PickKind | null {
  if (pick === null) return null;
  if (pick === 'empty') return 'empty';
  if (pick === 'current') return 'current';
  if (isTile(pick)) return 'block';
  return isObjectKind(pick) ? 'object' : null;
}

export function mouseLegend(
  draft: Draft,
  selection: Selection,
  pick: string | null,
  pointer: LegendPointer,
): MouseLegend {
  const pickKind = pickKindOf(pick);
  return {
    rotate: canTurn(draft, selection, pick),
    recolor: canRecolor(draft, selection),
    item: itemSelected(selection),
    quickSelect: selection.kind === 'none',
    carrying: pointer.carrying,
    picking: pickKind !== null,
    pickKind,
    replace: pickKind === 'object' && pointer.replace,
  };
}
