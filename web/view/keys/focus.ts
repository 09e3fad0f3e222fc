/**
 * Where the keyboard focus is and where it goes after a render. The view's
 * buttons carry what they stand for in data attributes: every button its
 * key, an object button its spot ("x,y,z,layer"), a section button its top
 * and its cells.
 */
import type { Cell, Spot } from '../../editor/document/public-api';
import { inOverlay, isTextEntry } from '../../editor/keys';
import { LAYERS, type Layer } from '../../levels/rules';
import type { ObjectButton, SectionButton } from './buttons';
import type { FocusTarget, KeyFocus } from './key-table';
import type { Selection } from './selection';

export const KEY_ATTRIBUTE = 'data-key';
export const SPOT_ATTRIBUTE = 'data-spot';
export const TOP_ATTRIBUTE = 'data-top';
export const CELLS_ATTRIBUTE = 'data-cells';

function parseSpot(text: string | null): Spot | null {
  const parts = text?.split(',') ?? [];
  if (parts.length !== 4) return null;
  const [x, y, z] = parts.slice(0, 3).map(Number);
  const layer = parts[3] as Layer;
  if (![x, y, z].every(Number.isInteger) || !LAYERS.includes(layer)) return null;
  return { x, y, z, layer };
}

function parseCells(text: string | null): Cell[] {
  if (!text) return [];
  return text.split(' ').flatMap((pair) => {
    const [x, y] = pair.split(',').map(Number);
    return Number.isInteger(x) && Number.isInteger(y) ? [{ x, y }] : [];
  });
}

/** The view's reading of the focused element. */
export function focusOf(active: Element | null, host: HTMLElement): KeyFocus {
  if (active === host) return { kind: 'view' };
  if (isTextEntry(active)) return { kind: 'text' };
  if (inOverlay(active)) return { kind: 'overlay' };
  if (active instanceof HTMLElement && host.contains(active)) {
    const spot = parseSpot(active.getAttribute(SPOT_ATTRIBUTE));
    if (spot !== null) return { kind: 'object-button', spot };
    const top = Number(active.getAttribute(TOP_ATTRIBUTE) ?? NaN);
    const cells = parseCells(active.getAttribute(CELLS_ATTRIBUTE));
    if (Number.isInteger(top) && cells.length > 0)
      return { kind: 'section-button', cell: cells[0], top };
  }
  return { kind: 'elsewhere' };
}

/** What a focused button stands for, as a focus target; null for anything else. */
export function targetOfFocus(focus: KeyFocus): FocusTarget | null {
  if (focus.kind === 'object-button') return { kind: 'object', spot: focus.spot };
  if (focus.kind === 'section-button') return { kind: 'section', cell: focus.cell, top: focus.top };
  return null;
}

/**
 * The button a focus target names: the section button whose top matches and
 * whose cells hold the cell, or the object button with the spot; null for
 * the view, or when no button matches.
 */
export function buttonFor(
  target: FocusTarget,
  objects: readonly ObjectButton[],
  sections: readonly SectionButton[],
): string | null {
  if (target.kind === 'object') {
    const s = target.spot;
    const found = objects.find(
      (b) => b.spot.x === s.x && b.spot.y === s.y && b.spot.z === s.z && b.spot.layer === s.layer,
    );
    return found?.key ?? null;
  }
  if (target.kind === 'section') {
    const wanted = `${target.cell.x},${target.cell.y}`;
    const found = sections.find((b) => b.top === target.top && b.cells.split(' ').includes(wanted));
    return found?.key ?? null;
  }
  return null;
}

export interface AfterRender {
  /** The pending focus target, if any. */
  readonly refocus: FocusTarget | null;
  /** A button had the focus and is no longer on the page. */
  readonly rememberedGone: boolean;
  /** The focus fell to the page's body. */
  readonly focusOnBody: boolean;
  readonly selection: Selection;
  /** The view still waits for the editor's answer to an edit it sent. */
  readonly catchingUp: boolean;
}

/**
 * What to focus after a render: a button by key, the view, or nothing.
 * `keep` is the pending target to keep: a target naming a button of a moved
 * thing waits while the view catches up, since that button is made only once
 * the editor hands back the moved level.
 */
export function focusAfterRender(
  state: AfterRender,
  objects: readonly ObjectButton[],
  sections: readonly SectionButton[],
): { focus: string | 'view' | null; keep: FocusTarget | null } {
  let target = state.refocus;
  if (target === null && state.rememberedGone && state.focusOnBody) {
    const s = state.selection;
    target =
      s.kind === 'object'
        ? { kind: 'object', spot: s.spot }
        : s.kind === 'section'
          ? { kind: 'section', cell: s.cell, top: s.top }
          : { kind: 'view' };
    if (buttonFor(target, objects, sections) === null) target = { kind: 'view' };
  }
  if (target === null) return { focus: null, keep: null };
  if (target.kind === 'view') return { focus: 'view', keep: null };
  const key = buttonFor(target, objects, sections);
  if (key !== null) return { focus: key, keep: null };
  if (state.catchingUp) return { focus: null, keep: target };
  return { focus: 'view', keep: null };
}

/** Focuses a button of the view by key, or the view itself, without scrolling. */
export function focusInView(host: HTMLElement, focus: string | 'view'): void {
  let button: HTMLElement | null = null;
  if (focus !== 'view')
    for (const b of host.querySelectorAll<HTMLElement>(`[${KEY_ATTRIBUTE}]`))
      if (b.getAttribute(KEY_ATTRIBUTE) === focus) button = b;
  (button ?? host).focus({ preventScroll: true });
}

/** Focus targets follow the area's origin as the selection does. */
export function shiftTarget(
  target: FocusTarget | null,
  dx: number,
  dy: number,
): FocusTarget | null {
  if (target === null || target.kind === 'view') return target;
  if (target.kind === 'object')
    return { ...target, spot: { ...target.spot, x: target.spot.x + dx, y: target.spot.y + dy } };
  return { ...target, cell: { x: target.cell.x + dx, y: target.cell.y + dy } };
}
