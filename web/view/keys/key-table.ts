/**
 * The view's keys as one table of rows (key, modifiers, where, condition,
 * handler), run by `editKey`. A handler answers what the component must do
 * (an output to emit, the new selection, what to say, where the focus goes),
 * or null when the key is not handled and keeps its default.
 */
import { colorChoices } from '../../editor/art/swatches';
import {
  clampToLimit,
  newDraft,
  spotOf,
  type Cell,
  type Draft,
  type Rect,
  type Spot,
} from '../../editor/document/public-api';
import {
  canMoveGroup,
  canPasteClip,
  canRaiseRect,
  copyRect,
  isTurnable,
  sectionMoveBlocked,
  sectionWithStack,
  type Clip,
  type GroupMember,
} from '../../editor/edits/public-api';
import { inPalette } from '../../editor/palette/catalogue';
import {
  FACINGS,
  MAX_SLAB_TOP,
  colorsOf,
  displayColor,
  isWaterOnlyKind,
  layerOf,
  type EmptyLook,
  type Facing,
  type LevelObject,
  type ObjectColor,
  type Slab,
} from '../../levels/rules';
import { arrowSteps, isArrowKey } from './arrows';
import type { ViewOutput } from './outputs';
import { sectionAt, tileOfLook } from './sections';
import {
  NO_SELECTION,
  actingGroup,
  extendCells,
  groupInfo,
  hasMember,
  sameSpot,
  selectedCells,
  selectedObject,
  selectedSection,
  shiftMember,
  shiftSelection,
  type Selection,
} from './selection';
import type { Speech } from './speech';
import * as texts from './texts';

/** A key press as the table reads it. */
export interface KeyPress {
  readonly key: string;
  readonly shift: boolean;
  readonly ctrl: boolean;
  readonly meta: boolean;
  readonly alt: boolean;
  readonly repeat: boolean;
  readonly defaultPrevented: boolean;
}

export function keyPress(event: KeyboardEvent): KeyPress {
  return {
    key: event.key,
    shift: event.shiftKey,
    ctrl: event.ctrlKey,
    meta: event.metaKey,
    alt: event.altKey,
    repeat: event.repeat,
    defaultPrevented: event.defaultPrevented,
  };
}

/** Where the focus is when the key arrives. */
export type KeyFocus =
  | { readonly kind: 'view' }
  | { readonly kind: 'object-button'; readonly spot: Spot }
  | { readonly kind: 'section-button'; readonly cell: Cell; readonly top: number }
  /** Any other element of the page. */
  | { readonly kind: 'elsewhere' }
  | { readonly kind: 'text' }
  | { readonly kind: 'overlay' };

/** What the pointer is over, from the view's hit test. */
export type PointerSubject =
  | { readonly kind: 'object'; readonly object: LevelObject }
  | { readonly kind: 'block'; readonly cell: Cell; readonly top: number }
  | { readonly kind: 'ground'; readonly cell: Cell };

/** Where the focus should go after the next render. */
export type FocusTarget =
  | { readonly kind: 'view' }
  | { readonly kind: 'object'; readonly spot: Spot }
  | { readonly kind: 'section'; readonly cell: Cell; readonly top: number };

export interface KeyContext {
  /** The level as the view's inputs hold it (`viewDraft`). */
  readonly draft: Draft;
  readonly selection: Selection;
  readonly focus: KeyFocus;
  readonly pick: string | null;
  readonly clip: Clip | null;
  readonly under: PointerSubject | null;
  /** The camera's yaw in degrees, unwrapped. */
  readonly yaw: number;
  readonly currentFacing: Facing;
  /** A pointer gesture runs. */
  readonly gesture: boolean;
  /** The view catches up with an edit it sent. */
  readonly catchingUp: boolean;
  /** The view has drawn and can carry a copy. */
  readonly drawn: boolean;
  /** The shortcut modifier is Meta (a Mac), else Control. */
  readonly mac: boolean;
  /** The height an object stepped onto a cell lands at, or null. */
  readonly landingOn: (cell: Cell, object: LevelObject) => number | null;
  /** Whether the object may stand at the spot. */
  readonly canStand: (spot: Spot, object: LevelObject) => boolean;
}

/** What a handled key asks of the component; absent fields stay as they are. */
export interface KeyOutcome {
  /** Emit after recording the sent edit. */
  readonly emit?: ViewOutput;
  readonly selection?: Selection;
  readonly clip?: Clip;
  readonly currentFacing?: Facing;
  /** Said at once. */
  readonly say?: string;
  /** Said once the editor hands back changed inputs, dropped when it doesn't. */
  readonly sayAfterEdit?: Speech;
  readonly refocus?: FocusTarget;
  /** Start carrying a copy of the selection. */
  readonly startCopy?: true;
}

/** Handled, and nothing else happens. */
export const SWALLOWED: KeyOutcome = Object.freeze({});

/** The level the view's inputs describe, for the edit checks. */
export function viewDraft(
  slabs: readonly Slab[],
  area: Rect,
  empty: EmptyLook,
  objects: readonly LevelObject[],
): Draft {
  return { ...newDraft(''), area, empty, slabs, objects };
}

type Where = 'view' | 'button' | 'anywhere';

interface Modifiers {
  /** true: must be held; false: must not; absent: either. */
  readonly shift?: boolean;
  /** false: neither Ctrl nor Meta. */
  readonly ctrlMeta?: false;
  /** The platform's shortcut modifier (Meta on a Mac, else Ctrl). */
  readonly shortcut?: true;
  /** No modifier at all. */
  readonly none?: true;
  /** Not an auto-repeat. */
  readonly once?: true;
}

export interface KeyRow {
  readonly keys: readonly string[];
  readonly modifiers: Modifiers;
  readonly where: Where;
  readonly when: (ctx: KeyContext) => boolean;
  readonly run: (ctx: KeyContext, press: KeyPress) => KeyOutcome | null;
}

const ARROWS = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight'];

const isGroup = (ctx: KeyContext) => ctx.selection.kind === 'group';
const isSection = (ctx: KeyContext) => ctx.selection.kind === 'section';
const isObject = (ctx: KeyContext) => ctx.selection.kind === 'object';
const isCells = (ctx: KeyContext) => ctx.selection.kind === 'cells';
const always = () => true;

/** The table, in the order rows are tried: the first that matches takes the key. */
export const KEY_ROWS: readonly KeyRow[] = [
  {
    keys: ARROWS,
    modifiers: { shift: true, ctrlMeta: false },
    where: 'view',
    when: always,
    run: extendKey,
  },
  {
    keys: ARROWS,
    modifiers: { ctrlMeta: false },
    where: 'view',
    when: isGroup,
    run: (c, p) => stepKey(c, p, null),
  },
  {
    keys: ARROWS,
    modifiers: { ctrlMeta: false },
    where: 'view',
    when: isSection,
    run: (c, p) => stepKey(c, p, null),
  },
  {
    keys: ARROWS,
    modifiers: { ctrlMeta: false },
    where: 'view',
    when: isObject,
    run: (c, p) => stepKey(c, p, null),
  },
  { keys: ARROWS, modifiers: { none: true }, where: 'button', when: always, run: buttonStepKey },
  {
    keys: ['PageUp', 'PageDown'],
    modifiers: { shift: true, ctrlMeta: false },
    where: 'view',
    when: (c) => isCells(c) || isObject(c),
    run: raiseCells,
  },
  {
    keys: ['c', 'x', 'v'],
    modifiers: { shortcut: true, shift: false },
    where: 'anywhere',
    when: isCells,
    run: clipKey,
  },
  {
    keys: ['q'],
    modifiers: { shift: false, ctrlMeta: false, once: true },
    where: 'anywhere',
    when: (c) => c.under !== null,
    run: eyedropKey,
  },
  {
    keys: ['r'],
    modifiers: { ctrlMeta: false },
    where: 'anywhere',
    when: (c) => c.pick === 'current',
    run: turnCurrentsKey,
  },
  {
    keys: ['r'],
    modifiers: { ctrlMeta: false },
    where: 'anywhere',
    when: isGroup,
    run: turnGroupKey,
  },
  {
    keys: ['r'],
    modifiers: { ctrlMeta: false },
    where: 'anywhere',
    when: isObject,
    run: turnObjectKey,
  },
  {
    keys: ['c'],
    modifiers: { ctrlMeta: false },
    where: 'anywhere',
    when: isGroup,
    run: (c, p) => recolorGroup(c, nextColorOfGroup(c, p.shift ? -1 : 1)),
  },
  {
    keys: ['c'],
    modifiers: { ctrlMeta: false },
    where: 'anywhere',
    when: isSection,
    run: (c, p) => recolorSection(c, nextColorOfSection(c, p.shift ? -1 : 1)),
  },
  {
    keys: ['c'],
    modifiers: { ctrlMeta: false },
    where: 'anywhere',
    when: isObject,
    run: (c, p) => recolorObject(c, nextColorOfObject(c, p.shift ? -1 : 1)),
  },
  {
    keys: ['d'],
    modifiers: { shift: false, ctrlMeta: false, once: true },
    where: 'anywhere',
    when: (c) => c.selection.kind !== 'none' && c.selection.kind !== 'cells',
    run: copyKey,
  },
  {
    keys: ['Delete', 'Backspace'],
    modifiers: { ctrlMeta: false },
    where: 'anywhere',
    when: isGroup,
    run: (c) => removeGroup(c),
  },
  {
    keys: ['Delete', 'Backspace'],
    modifiers: { ctrlMeta: false },
    where: 'anywhere',
    when: isSection,
    run: (c) => removeSection(c, false),
  },
  {
    keys: ['Delete', 'Backspace'],
    modifiers: { ctrlMeta: false },
    where: 'anywhere',
    when: isObject,
    run: (c) => removeObject(c, false),
  },
  {
    keys: ['Delete', 'Backspace'],
    modifiers: { ctrlMeta: false },
    where: 'anywhere',
    when: isCells,
    run: removeSlabKey,
  },
];

function keyMatches(row: KeyRow, key: string): boolean {
  const k = key.length === 1 ? key.toLowerCase() : key;
  return row.keys.includes(k);
}

function modifiersMatch(m: Modifiers, press: KeyPress, mac: boolean): boolean {
  if (m.none && (press.shift || press.ctrl || press.meta || press.alt)) return false;
  if (m.shift !== undefined && m.shift !== press.shift) return false;
  if (m.ctrlMeta === false && (press.ctrl || press.meta)) return false;
  if (m.shortcut && !(mac ? press.meta : press.ctrl)) return false;
  if (m.once && press.repeat) return false;
  return true;
}

function whereMatches(where: Where, focus: KeyFocus): boolean {
  switch (where) {
    case 'view':
      return focus.kind === 'view';
    case 'button':
      return focus.kind === 'object-button' || focus.kind === 'section-button';
    case 'anywhere':
      return true;
  }
}

/**
 * The document's keydown: the first row whose key, modifiers, place and
 * condition match handles it. Null means not handled: the key keeps its
 * default. Z and Y (undo and redo) are the editor page's and never handled.
 */
export function editKey(press: KeyPress, ctx: KeyContext): KeyOutcome | null {
  if (press.defaultPrevented || press.alt || ctx.gesture) return null;
  if (ctx.focus.kind === 'text' || ctx.focus.kind === 'overlay') return null;
  for (const row of KEY_ROWS) {
    if (!keyMatches(row, press.key) || !modifiersMatch(row.modifiers, press, ctx.mac)) continue;
    if (!whereMatches(row.where, ctx.focus) || !row.when(ctx)) continue;
    return row.run(ctx, press);
  }
  return null;
}

/** Keys the view watches to hold the undo ripple: Z, Y and the modifier that goes with them. */
export function holdsRipple(key: string, mac: boolean): boolean {
  const k = key.length === 1 ? key.toLowerCase() : key;
  return k === 'z' || k === 'y' || k === (mac ? 'Meta' : 'Control');
}

export interface EscapeContext {
  readonly focus: KeyFocus;
  /** Currents are being laid. */
  readonly laying: boolean;
  /** An object, section, region, group, stretch or copy is carried. */
  readonly carrying: boolean;
  readonly selection: Selection;
  readonly pick: string | null;
}

export type EscapeOutcome = 'drop-path' | 'drop-carry' | 'clear-selection' | 'clear-pick';

/** The capturing Escape listener: one step back per press; null keeps the default. */
export function escapeKey(press: KeyPress, ctx: EscapeContext): EscapeOutcome | null {
  if (press.key !== 'Escape' || press.ctrl || press.meta || press.alt) return null;
  if (ctx.focus.kind === 'text' || ctx.focus.kind === 'overlay') return null;
  if (ctx.laying) return 'drop-path';
  if (ctx.carrying) return 'drop-carry';
  if (ctx.selection.kind !== 'none') return 'clear-selection';
  if (ctx.pick !== null) return 'clear-pick';
  return null;
}

function stepOf(ctx: KeyContext, key: string): Cell {
  return isArrowKey(key) ? arrowSteps(ctx.yaw)[key] : { x: 0, y: 0 };
}

function extendKey(ctx: KeyContext, press: KeyPress): KeyOutcome {
  // A group or nothing has no cell to start from; the key is still the view's.
  const next = extendCells(ctx.selection, stepOf(ctx, press.key), ctx.draft.area);
  if (next === null) return SWALLOWED;
  const cells = selectedCells(next)!;
  return { selection: next, say: texts.cellsSelected(cells.rect, cells.z) };
}

type StepTarget =
  | {
      readonly kind: 'group';
      readonly members: readonly GroupMember[];
      readonly focus: GroupMember | null;
    }
  | { readonly kind: 'member'; readonly member: GroupMember; readonly focus: boolean };

function stepKey(ctx: KeyContext, press: KeyPress, target: StepTarget | null): KeyOutcome {
  const t = target ?? viewStepTarget(ctx);
  if (t === null) return SWALLOWED;
  const step = stepOf(ctx, press.key);
  if (t.kind === 'group') return stepGroup(ctx, t.members, step, t.focus);
  return t.member.kind === 'object'
    ? stepObject(ctx, t.member.spot, step, t.focus)
    : stepSection(ctx, t.member.cell, t.member.top, step, t.focus);
}

function viewStepTarget(ctx: KeyContext): StepTarget | null {
  const s = ctx.selection;
  if (s.kind === 'group') return { kind: 'group', members: s.members, focus: null };
  if (s.kind === 'object')
    return { kind: 'member', member: { kind: 'object', spot: s.spot }, focus: false };
  if (s.kind === 'section')
    return { kind: 'member', member: { kind: 'section', cell: s.cell, top: s.top }, focus: false };
  return null;
}

/** An arrow on a button moves its object or section, or the selected group holding it. */
function buttonStepKey(ctx: KeyContext, press: KeyPress): KeyOutcome {
  const f = ctx.focus;
  const member: GroupMember | null =
    f.kind === 'object-button'
      ? { kind: 'object', spot: f.spot }
      : f.kind === 'section-button'
        ? { kind: 'section', cell: f.cell, top: f.top }
        : null;
  if (member === null) return SWALLOWED;
  const s = ctx.selection;
  if (s.kind === 'group' && hasMember(ctx.draft, s, member))
    return stepKey(ctx, press, { kind: 'group', members: s.members, focus: member });
  return stepKey(ctx, press, { kind: 'member', member, focus: true });
}

function stepGroup(
  ctx: KeyContext,
  members: readonly GroupMember[],
  by: Cell,
  focus: GroupMember | null,
): KeyOutcome {
  if (actingGroup(ctx.draft, ctx.selection, ctx.catchingUp) === null) return SWALLOWED;
  const vector = { x: by.x + 0, y: by.y + 0 };
  if (!canMoveGroup(ctx.draft, members, vector)) return SWALLOWED;
  const moved = focus === null ? null : shiftMember(focus, by.x, by.y);
  return {
    emit: { name: 'groupEdit', event: { members, edit: { kind: 'move', by: vector } } },
    selection: shiftSelection(ctx.selection, by.x, by.y),
    sayAfterEdit: { kind: 'text', text: texts.itemsMoved(members.length) },
    ...(moved !== null ? { refocus: focusOfMember(moved) } : {}),
  };
}

function focusOfMember(m: GroupMember): FocusTarget {
  return m.kind === 'object'
    ? { kind: 'object', spot: m.spot }
    : { kind: 'section', cell: m.cell, top: m.top };
}

function stepObject(ctx: KeyContext, spot: Spot, by: Cell, focus: boolean): KeyOutcome {
  const object = ctx.draft.objects.find((o) => sameSpot(spotOf(o), spot));
  if (object === undefined) return SWALLOWED;
  const cell = { x: object.x + by.x + 0, y: object.y + by.y + 0 };
  const z = ctx.landingOn(cell, object);
  if (z === null) return SWALLOWED;
  const to: Spot = { x: cell.x, y: cell.y, z: z + 0, layer: layerOf(object.kind) };
  if (!ctx.canStand(to, object)) return SWALLOWED;
  return {
    emit: { name: 'move', event: { from: spotOf(object), to } },
    selection: { kind: 'object', spot: to },
    sayAfterEdit: { kind: 'object', spot: to },
    ...(focus ? { refocus: { kind: 'object', spot: to } } : {}),
  };
}

function stepSection(
  ctx: KeyContext,
  cell: Cell,
  top: number,
  by: Cell,
  focus: boolean,
): KeyOutcome {
  const blocks = sectionWithStack(ctx.draft, cell, top);
  const vector = { x: by.x + 0, y: by.y + 0 };
  if (blocks.length === 0 || sectionMoveBlocked(ctx.draft, blocks, vector).length > 0)
    return SWALLOWED;
  const to = { x: cell.x + by.x + 0, y: cell.y + by.y + 0 };
  return {
    emit: { name: 'moveBlocks', event: { cell, top, by: vector } },
    selection: { kind: 'section', cell: to, top },
    sayAfterEdit: { kind: 'section', cell: to, top },
    ...(focus ? { refocus: { kind: 'section', cell: to, top } } : {}),
  };
}

/** Shift+Page Up and Page Down: the selected cells, or the selected object's own cell, by one. */
export function raiseCells(ctx: KeyContext, press: KeyPress): KeyOutcome {
  const by = press.key === 'PageUp' ? 1 : -1;
  const s = ctx.selection;
  const object = selectedObject(ctx.draft, s);
  const target =
    s.kind === 'cells'
      ? selectedCells(s)
      : object !== null
        ? { rect: { x: object.x, y: object.y, columns: 1, rows: 1 }, z: object.z }
        : null;
  if (target === null) return SWALLOWED;
  const height = target.z + by;
  if (height < 0 || height > MAX_SLAB_TOP) return SWALLOWED;
  if (!canRaiseRect(ctx.draft, target.rect, target.z, by)) return SWALLOWED;
  const count = target.rect.columns * target.rect.rows;
  return {
    emit: { name: 'raise', event: { rect: target.rect, z: target.z, by } },
    selection: shiftSelection(s, 0, 0, by),
    sayAfterEdit: {
      kind: 'text',
      text: by > 0 ? texts.cellsRaised(count, height) : texts.cellsLowered(count, height),
    },
  };
}

/**
 * Copy, cut and paste of a cells selection. Not handled when there is
 * nothing to copy or no clip, so the browser's own action stays.
 */
export function clipKey(ctx: KeyContext, press: KeyPress): KeyOutcome | null {
  const cells = selectedCells(ctx.selection);
  if (cells === null) return null;
  const { rect, z } = cells;
  const key = press.key.toLowerCase();
  if (key === 'v') {
    const clip = ctx.clip;
    if (clip === null) return null;
    const at = { x: rect.x, y: rect.y, z };
    if (!canPasteClip(ctx.draft, clip, at)) return SWALLOWED;
    const whole = { x: at.x, y: at.y, columns: clip.columns, rows: clip.rows };
    const pasted = clampToLimit(ctx.draft.area, whole) ?? whole;
    return {
      emit: { name: 'pasteCells', event: { clip, at } },
      selection: {
        kind: 'cells',
        anchor: { x: pasted.x, y: pasted.y },
        corner: { x: pasted.x + pasted.columns - 1, y: pasted.y + pasted.rows - 1 },
        z,
      },
      sayAfterEdit: {
        kind: 'text',
        text: texts.cellsPasted(pasted.columns * pasted.rows, at, z),
      },
    };
  }
  const clip = copyRect(ctx.draft, rect, z);
  if (clip === null || (clip.slabs.length === 0 && clip.objects.length === 0)) return null;
  const count = rect.columns * rect.rows;
  if (key === 'c') return { clip, say: texts.cellsCopied(count, z) };
  return {
    clip,
    emit: { name: 'fillAt', event: { rect, tile: 'empty', top: z } },
    sayAfterEdit: { kind: 'text', text: texts.cellsCut(count, z) },
  };
}

/** Q: the thing under the pointer becomes the pick. */
export function eyedropKey(ctx: KeyContext): KeyOutcome | null {
  const under = ctx.under;
  if (under === null) return null;
  if (under.kind === 'object') {
    const o = under.object;
    if (!inPalette(o.kind) || (isWaterOnlyKind(o.kind) && ctx.draft.empty === 'void')) return null;
    const color = colorsOf(o.kind).length > 0 ? displayColor(o) : null;
    return {
      emit: { name: 'eyedrop', event: { pick: o.kind, ...(color !== null ? { color } : {}) } },
      say: texts.picked(texts.objectName(o)),
      ...(o.kind === 'current' ? { currentFacing: o.facing } : {}),
    };
  }
  if (under.kind === 'block') {
    const section = sectionAt(ctx.draft, under.cell, under.top);
    if (section === null) return null;
    const { tile, color } = tileOfLook(section.look);
    return {
      emit: { name: 'eyedrop', event: { pick: tile, ...(color !== null ? { color } : {}) } },
      say: texts.picked(texts.lookName(section.look)),
    };
  }
  const { x, y } = under.cell;
  const area = ctx.draft.area;
  if (x < 0 || y < 0 || x >= area.columns || y >= area.rows) return null;
  return {
    emit: { name: 'eyedrop', event: { pick: 'empty' } },
    say: texts.picked(texts.emptyName()),
  };
}

function turnFacing(facing: Facing, by: number): Facing {
  return FACINGS[(((FACINGS.indexOf(facing) + by) % 4) + 4) % 4];
}

function turnCurrentsKey(ctx: KeyContext, press: KeyPress): KeyOutcome {
  return { currentFacing: turnFacing(ctx.currentFacing, press.shift ? -1 : 1) };
}

function turnGroupKey(ctx: KeyContext, press: KeyPress): KeyOutcome | null {
  return turnGroup(ctx, press.shift ? -1 : 1);
}

/** A group that can turn turns by a quarter; null when it can't. */
export function turnGroup(ctx: KeyContext, by: number): KeyOutcome | null {
  const members = actingGroup(ctx.draft, ctx.selection, ctx.catchingUp);
  if (members === null || !groupInfo(ctx.draft, members).turnable) return null;
  return {
    emit: { name: 'groupEdit', event: { members, edit: { kind: 'turn', by } } },
    sayAfterEdit: { kind: 'text', text: texts.itemsTurned(members.length) },
  };
}

function turnObjectKey(ctx: KeyContext, press: KeyPress): KeyOutcome | null {
  return turnObject(ctx, press.shift ? -1 : 1);
}

/** An object with a facing turns by a quarter; null for one without. */
export function turnObject(ctx: KeyContext, by: number): KeyOutcome | null {
  const object = selectedObject(ctx.draft, ctx.selection);
  if (object === null || !isTurnable(object.kind)) return null;
  const cell = spotOf(object);
  return {
    emit: { name: 'turn', event: { cell, by } },
    sayAfterEdit: { kind: 'object', spot: cell },
  };
}

function nextIn(list: readonly string[], current: string | null, by: number): string | null {
  if (list.length === 0) return null;
  const i = current === null ? -1 : list.indexOf(current);
  if (i < 0) return list[0];
  return list[(((i + by) % list.length) + list.length) % list.length];
}

function nextColorOfGroup(ctx: KeyContext, by: number): string | null {
  if (ctx.selection.kind !== 'group') return null;
  const info = groupInfo(ctx.draft, ctx.selection.members);
  // A group of mixed colours has no colour of its own and takes the first.
  return info.colors === null ? null : nextIn(colorChoices(info.colors), info.color, by);
}

function nextColorOfObject(ctx: KeyContext, by: number): string | null {
  const object = selectedObject(ctx.draft, ctx.selection);
  return object === null ? null : nextIn(colorsOf(object.kind), displayColor(object), by);
}

function nextColorOfSection(ctx: KeyContext, by: number): string | null {
  const section = selectedSection(ctx.draft, ctx.selection);
  if (section === null) return null;
  const { tile, color } = tileOfLook(section.look);
  return tile === 'tech' || tile === 'beach' ? nextIn(colorChoices(tile), color, by) : null;
}

/** The group takes the colour; null when it has no shared colour list. */
export function recolorGroup(ctx: KeyContext, color: string | null): KeyOutcome | null {
  const members = actingGroup(ctx.draft, ctx.selection, ctx.catchingUp);
  if (members === null || color === null) return null;
  const info = groupInfo(ctx.draft, members);
  if (info.colors === null || !colorChoices(info.colors).includes(color)) return null;
  if (info.color === color) return SWALLOWED;
  return {
    emit: { name: 'groupEdit', event: { members, edit: { kind: 'recolor', color } } },
    sayAfterEdit: { kind: 'text', text: texts.itemsNow(members.length, color) },
  };
}

/** The selected object takes the colour of its kind's list; null for one without colours. */
export function recolorObject(ctx: KeyContext, color: string | null): KeyOutcome | null {
  const object = selectedObject(ctx.draft, ctx.selection);
  if (object === null || color === null) return null;
  if (!(colorsOf(object.kind) as readonly string[]).includes(color)) return null;
  if (displayColor(object) === color) return SWALLOWED;
  const cell = spotOf(object);
  return {
    emit: { name: 'recolor', event: { cell, color: color as ObjectColor } },
    sayAfterEdit: { kind: 'object', spot: cell },
  };
}

/** A tech or beach section takes the colour; null for other sections. */
export function recolorSection(ctx: KeyContext, color: string | null): KeyOutcome | null {
  const s = ctx.selection;
  const section = selectedSection(ctx.draft, s);
  if (section === null || s.kind !== 'section' || color === null) return null;
  const { tile, color: current } = tileOfLook(section.look);
  if ((tile !== 'tech' && tile !== 'beach') || !colorChoices(tile).includes(color)) return null;
  if (current === color) return SWALLOWED;
  return {
    emit: { name: 'recolorBlocks', event: { cell: s.cell, top: s.top, color } },
    sayAfterEdit: { kind: 'section', cell: s.cell, top: s.top },
  };
}

function copyKey(ctx: KeyContext): KeyOutcome | null {
  // Carrying a copy needs a drawn view.
  return ctx.drawn ? { startCopy: true } : null;
}

/** Delete on a group: all of it goes, and the focus goes to the view. */
export function removeGroup(ctx: KeyContext): KeyOutcome {
  const members = actingGroup(ctx.draft, ctx.selection, ctx.catchingUp);
  if (members === null) return SWALLOWED;
  return {
    emit: { name: 'groupEdit', event: { members, edit: { kind: 'remove' } } },
    selection: NO_SELECTION,
    refocus: { kind: 'view' },
    sayAfterEdit: { kind: 'text', text: texts.itemsRemoved(members.length) },
  };
}

/**
 * Delete on an object. From its own button the focus moves to the next
 * object's button (the previous one for the last), or to the view; from the
 * item menu (`toView`) it always goes to the view.
 */
export function removeObject(ctx: KeyContext, toView: boolean): KeyOutcome {
  const object = selectedObject(ctx.draft, ctx.selection);
  if (object === null) return SWALLOWED;
  const spot = spotOf(object);
  const f = ctx.focus;
  const fromButton = f.kind === 'object-button' && sameSpot(f.spot, spot);
  let refocus: FocusTarget | undefined = toView ? { kind: 'view' } : undefined;
  if (!toView && fromButton) {
    const list = ctx.draft.objects;
    const i = list.indexOf(object);
    const neighbour = list[i + 1] ?? list[i - 1];
    refocus =
      neighbour === undefined ? { kind: 'view' } : { kind: 'object', spot: spotOf(neighbour) };
  }
  return {
    emit: { name: 'remove', event: spot },
    selection: NO_SELECTION,
    sayAfterEdit: { kind: 'text', text: texts.removed(texts.objectName(object)) },
    ...(refocus !== undefined ? { refocus } : {}),
  };
}

/** Delete on a section; from its button (or the item menu) the focus goes to the view. */
export function removeSection(ctx: KeyContext, toView: boolean): KeyOutcome {
  const s = ctx.selection;
  const section = selectedSection(ctx.draft, s);
  if (section === null || s.kind !== 'section') return SWALLOWED;
  const f = ctx.focus;
  const first = section.cells[0];
  const fromButton =
    f.kind === 'section-button' &&
    f.top === section.top &&
    section.cells.some((c) => c.x === f.cell.x && c.y === f.cell.y);
  return {
    emit: { name: 'removeBlocks', event: { cell: s.cell, top: s.top } },
    selection: NO_SELECTION,
    sayAfterEdit: {
      kind: 'text',
      text: texts.removed(texts.describeSection(section.look, first, section.top)),
    },
    ...(toView || fromButton ? { refocus: { kind: 'view' } as FocusTarget } : {}),
  };
}

function removeSlabKey(ctx: KeyContext): KeyOutcome | null {
  const cells = selectedCells(ctx.selection);
  if (cells === null) return null;
  const { rect, z } = cells;
  const count = blocksAt(ctx.draft, rect, z);
  if (count === 0) return null;
  return {
    emit: { name: 'removeSlab', event: { rect, z } },
    sayAfterEdit: { kind: 'text', text: texts.slabRemoved(z, count) },
  };
}

/** The cells of the rectangle holding a block with the top. */
function blocksAt(draft: Draft, rect: Rect, top: number): number {
  const slab = draft.slabs.find((s) => s.top === top);
  if (slab === undefined) return 0;
  let count = 0;
  for (let y = rect.y; y < rect.y + rect.rows; y++) {
    const row = slab.rows[y];
    if (row === undefined) continue;
    for (let x = Math.max(0, rect.x); x < rect.x + rect.columns; x++) {
      const code = row[x];
      if (code !== undefined && code !== ' ') count++;
    }
  }
  return count;
}
