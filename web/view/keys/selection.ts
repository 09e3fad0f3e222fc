/**
 * The view's one selection: nothing, an object, a block section, a
 * rectangle of cells at a height, or a group of objects and sections. Plain
 * values; every change answers a new one.
 */
import type { ItemMenuTarget } from '../../editor/palette/item-menu-target';
import { colorKindOf, type ColorKind } from '../../editor/art/swatches';
import {
  objectInSpot,
  spotOf,
  type Cell,
  type Draft,
  type Rect,
  type Spot,
} from '../../editor/document/public-api';
import type { GroupMember } from '../../editor/edits/public-api';
import { colorsOf, displayColor, facingMatters, type LevelObject } from '../../levels/rules';
import { sectionAt, tileOfLook, type ViewSection } from './sections';
import { describeObject, describeSection, itemsSelected, nothingSelected } from './texts';

export type Selection =
  | { readonly kind: 'none' }
  | { readonly kind: 'object'; readonly spot: Spot }
  | { readonly kind: 'section'; readonly cell: Cell; readonly top: number }
  | { readonly kind: 'cells'; readonly anchor: Cell; readonly corner: Cell; readonly z: number }
  | { readonly kind: 'group'; readonly members: readonly GroupMember[] };

export const NO_SELECTION: Selection = Object.freeze({ kind: 'none' });

/** None for no members, an object or section for one, a group otherwise. */
export function fromMembers(members: readonly GroupMember[]): Selection {
  if (members.length === 0) return NO_SELECTION;
  if (members.length > 1) return { kind: 'group', members };
  const m = members[0];
  return m.kind === 'object'
    ? { kind: 'object', spot: m.spot }
    : { kind: 'section', cell: m.cell, top: m.top };
}

/** The selection's members; a cells selection counts as none. */
export function membersOf(selection: Selection): readonly GroupMember[] {
  switch (selection.kind) {
    case 'object':
      return [{ kind: 'object', spot: selection.spot }];
    case 'section':
      return [{ kind: 'section', cell: selection.cell, top: selection.top }];
    case 'group':
      return selection.members;
    default:
      return [];
  }
}

export function sameSpot(a: Spot, b: Spot): boolean {
  return a.x === b.x && a.y === b.y && a.z === b.z && a.layer === b.layer;
}

/** Members are told apart by the object's spot, or by the section (its first cell) and top. */
export function sameMember(draft: Draft, a: GroupMember, b: GroupMember): boolean {
  if (a.kind === 'object' || b.kind === 'object')
    return a.kind === 'object' && b.kind === 'object' && sameSpot(a.spot, b.spot);
  if (a.top !== b.top) return false;
  if (a.cell.x === b.cell.x && a.cell.y === b.cell.y) return true;
  const first = sectionAt(draft, a.cell, a.top)?.cells[0];
  return first !== undefined && inSection(draft, b.cell, b.top, first);
}

function inSection(draft: Draft, cell: Cell, top: number, first: Cell): boolean {
  const other = sectionAt(draft, cell, top)?.cells[0];
  return other !== undefined && other.x === first.x && other.y === first.y;
}

export function hasMember(draft: Draft, selection: Selection, member: GroupMember): boolean {
  return membersOf(selection).some((m) => sameMember(draft, m, member));
}

/** What a member stands for now, or null when it no longer resolves. */
export function resolveMember(
  draft: Draft,
  member: GroupMember,
): { object: LevelObject } | { section: ViewSection } | null {
  if (member.kind === 'object') {
    const object = objectInSpot(draft, member.spot);
    return object === null ? null : { object };
  }
  const section = sectionAt(draft, member.cell, member.top);
  return section === null ? null : { section };
}

export function describeMember(draft: Draft, member: GroupMember): string | null {
  const found = resolveMember(draft, member);
  if (found === null) return null;
  if ('object' in found) return describeObject(found.object);
  const s = found.section;
  return describeSection(s.look, s.cells[0], s.top);
}

/**
 * Shift+click: the member under the pointer joins the selection, or leaves it
 * when present. Answers the new selection and what to say.
 */
export function toggleMember(
  draft: Draft,
  selection: Selection,
  member: GroupMember,
): { selection: Selection; text: string } {
  const current = membersOf(selection);
  const kept = current.filter((m) => !sameMember(draft, m, member));
  const members = kept.length === current.length ? [...current, member] : kept;
  const next = fromMembers(members);
  const text =
    members.length >= 2
      ? itemsSelected(members.length)
      : members.length === 1
        ? (describeMember(draft, members[0]) ?? nothingSelected())
        : nothingSelected();
  return { selection: next, text };
}

export function rectBetween(a: Cell, b: Cell): Rect {
  return {
    x: Math.min(a.x, b.x) + 0,
    y: Math.min(a.y, b.y) + 0,
    columns: Math.abs(a.x - b.x) + 1,
    rows: Math.abs(a.y - b.y) + 1,
  };
}

export function selectedObject(draft: Draft, selection: Selection): LevelObject | null {
  return selection.kind === 'object' ? objectInSpot(draft, selection.spot) : null;
}

export function selectedSection(draft: Draft, selection: Selection): ViewSection | null {
  return selection.kind === 'section' ? sectionAt(draft, selection.cell, selection.top) : null;
}

export function selectedCells(selection: Selection): { rect: Rect; z: number } | null {
  return selection.kind === 'cells'
    ? { rect: rectBetween(selection.anchor, selection.corner), z: selection.z }
    : null;
}

export interface GroupInfo {
  /** No sections, and every object has a facing. */
  readonly turnable: boolean;
  /** The colour slot every member shares, or null. */
  readonly colors: ColorKind | null;
  /** The colour every member shares, or null. */
  readonly color: string | null;
}

function memberColors(found: { object: LevelObject } | { section: ViewSection }): {
  slot: ColorKind | null;
  list: string;
  color: string | null;
} {
  if ('object' in found) {
    const o = found.object;
    return { slot: colorKindOf(o.kind), list: colorsOf(o.kind).join(), color: displayColor(o) };
  }
  const { tile, color } = tileOfLook(found.section.look);
  const slot = colorKindOf(tile);
  return { slot, list: slot === null ? '' : slot, color };
}

export function groupInfo(draft: Draft, members: readonly GroupMember[]): GroupInfo {
  const found = members.map((m) => resolveMember(draft, m)).filter((f) => f !== null);
  const turnable =
    found.length > 0 && found.every((f) => 'object' in f && facingMatters(f.object.kind));
  const colors = found.map(memberColors);
  const shared =
    colors.length > 0 &&
    colors[0].slot !== null &&
    colors.every((c) => c.slot !== null && c.list === colors[0].list);
  const color = shared && colors.every((c) => c.color === colors[0].color) ? colors[0].color : null;
  return { turnable, colors: shared ? colors[0].slot : null, color };
}

/** The group, when every member still resolves and the view is not catching up with an edit. */
export function actingGroup(
  draft: Draft,
  selection: Selection,
  catchingUp: boolean,
): readonly GroupMember[] | null {
  if (selection.kind !== 'group' || catchingUp) return null;
  return selection.members.every((m) => resolveMember(draft, m) !== null)
    ? selection.members
    : null;
}

/** A group whose members partly vanished becomes the rest (not while catching up). */
export function tidyGroup(draft: Draft, selection: Selection, catchingUp: boolean): Selection {
  if (selection.kind !== 'group' || catchingUp) return selection;
  const kept = selection.members.filter((m) => resolveMember(draft, m) !== null);
  return kept.length === selection.members.length ? selection : fromMembers(kept);
}

function shiftCell<C extends Cell>(c: C, dx: number, dy: number): C {
  return { ...c, x: c.x + dx + 0, y: c.y + dy + 0 };
}

export function shiftMember(m: GroupMember, dx: number, dy: number, dz = 0): GroupMember {
  return m.kind === 'object'
    ? { kind: 'object', spot: { ...shiftCell(m.spot, dx, dy), z: m.spot.z + dz } }
    : { kind: 'section', cell: shiftCell(m.cell, dx, dy), top: m.top + dz };
}

/** The selection moved by a vector in cells (and tops). */
export function shiftSelection(selection: Selection, dx: number, dy: number, dz = 0): Selection {
  switch (selection.kind) {
    case 'none':
      return selection;
    case 'cells':
      return {
        kind: 'cells',
        anchor: shiftCell(selection.anchor, dx, dy),
        corner: shiftCell(selection.corner, dx, dy),
        z: selection.z + dz,
      };
    case 'group':
      return { kind: 'group', members: selection.members.map((m) => shiftMember(m, dx, dy, dz)) };
    default:
      return fromMembers(membersOf(selection).map((m) => shiftMember(m, dx, dy, dz)));
  }
}

interface AreaRect {
  readonly x: number;
  readonly y: number;
  readonly columns: number;
  readonly rows: number;
}

function inside(area: AreaRect, c: Cell): boolean {
  return c.x >= 0 && c.y >= 0 && c.x < area.columns && c.y < area.rows;
}

function clampCell(area: AreaRect, c: Cell): Cell {
  return {
    x: Math.min(Math.max(c.x, 0), area.columns - 1) + 0,
    y: Math.min(Math.max(c.y, 0), area.rows - 1) + 0,
  };
}

/**
 * The area's origin moved (the level grew to the west or north, or shrank):
 * every cell moves by the old origin minus the new one. An object or section
 * now outside is dropped, a group keeps its members inside, and a cells
 * rectangle stays, clamped, while it still overlaps the area.
 */
export function followArea(selection: Selection, before: AreaRect, after: AreaRect): Selection {
  const moved = shiftSelection(selection, before.x - after.x, before.y - after.y);
  switch (moved.kind) {
    case 'none':
      return moved;
    case 'object':
      return inside(after, moved.spot) ? moved : NO_SELECTION;
    case 'section':
      return inside(after, moved.cell) ? moved : NO_SELECTION;
    case 'group':
      return fromMembers(
        moved.members.filter((m) => inside(after, m.kind === 'object' ? m.spot : m.cell)),
      );
    case 'cells': {
      const r = rectBetween(moved.anchor, moved.corner);
      const overlaps =
        r.x < after.columns && r.y < after.rows && r.x + r.columns > 0 && r.y + r.rows > 0;
      if (!overlaps) return NO_SELECTION;
      return {
        ...moved,
        anchor: clampCell(after, moved.anchor),
        corner: clampCell(after, moved.corner),
      };
    }
  }
}

/**
 * Shift with an arrow: a cells selection's corner moves one cell, kept inside
 * the area; a selected object or section starts one anchored at its cell
 * and height (or the section's selected cell and top) with the corner one
 * step away. Null when nothing moved or there is nothing to start from.
 */
export function extendCells(selection: Selection, step: Cell, area: AreaRect): Selection | null {
  const from =
    selection.kind === 'cells'
      ? { anchor: selection.anchor, corner: selection.corner, z: selection.z }
      : selection.kind === 'object'
        ? { anchor: cellOf(selection.spot), corner: cellOf(selection.spot), z: selection.spot.z }
        : selection.kind === 'section'
          ? { anchor: cellOf(selection.cell), corner: cellOf(selection.cell), z: selection.top }
          : null;
  if (from === null) return null;
  const corner = clampCell(area, { x: from.corner.x + step.x, y: from.corner.y + step.y });
  if (corner.x === from.corner.x && corner.y === from.corner.y) return null;
  return { kind: 'cells', anchor: from.anchor, corner, z: from.z };
}

function cellOf(c: Cell): Cell {
  return { x: c.x, y: c.y };
}

/** What the item menu acts on, or null when nothing it takes is selected. */
export function menuTarget(draft: Draft, selection: Selection): ItemMenuTarget | null {
  if (selection.kind === 'group') {
    const info = groupInfo(draft, selection.members);
    return {
      kind: 'group',
      label: $localize`:@@viewGroupLabel:${selection.members.length}:count: items`,
      turnable: info.turnable,
      colors: info.colors,
      color: info.color,
    };
  }
  const object = selectedObject(draft, selection);
  if (object !== null)
    return {
      kind: 'object',
      label: describeObject(object),
      object: object.kind,
      color: displayColor(object),
    };
  const section = selectedSection(draft, selection);
  if (section !== null) {
    const { tile, color } = tileOfLook(section.look);
    return {
      kind: 'section',
      label: describeSection(section.look, section.cells[0], section.top),
      block: tile,
      color,
    };
  }
  return null;
}

/** Whether the selection can take a colour. */
export function canRecolor(draft: Draft, selection: Selection): boolean {
  if (selection.kind === 'group') return groupInfo(draft, selection.members).colors !== null;
  const object = selectedObject(draft, selection);
  if (object !== null) return colorsOf(object.kind).length > 0;
  const section = selectedSection(draft, selection);
  return section !== null && tileOfLook(section.look).color !== null;
}

/** Whether R would turn something: currents picked, a turnable group or object. */
export function canTurn(draft: Draft, selection: Selection, pick: string | null): boolean {
  if (pick === 'current') return true;
  if (selection.kind === 'group') return groupInfo(draft, selection.members).turnable;
  const object = selectedObject(draft, selection);
  return object !== null && facingMatters(object.kind);
}

/** Whether an object, section or group is selected. */
export function itemSelected(selection: Selection): boolean {
  return selection.kind === 'object' || selection.kind === 'section' || selection.kind === 'group';
}

/** The selection of an object as it stands. */
export function objectSelection(object: LevelObject): Selection {
  return { kind: 'object', spot: spotOf(object) };
}

/** A button's focus or click selects its object or section; a group holding it stays selected. */
export function selectByButton(draft: Draft, selection: Selection, member: GroupMember): Selection {
  if (selection.kind === 'group' && hasMember(draft, selection, member)) return selection;
  if (selection.kind !== 'cells' && hasMember(draft, selection, member)) return selection;
  return fromMembers([member]);
}

/**
 * The selection as the pointer's tools read it: null for none, the selected
 * object itself (null when it no longer resolves), cells as their rectangle
 * and height.
 */
export function pointerSelection(
  draft: Draft,
  selection: Selection,
):
  | null
  | { readonly kind: 'object'; readonly object: LevelObject }
  | { readonly kind: 'section'; readonly cell: Cell; readonly top: number }
  | { readonly kind: 'cells'; readonly rect: Rect; readonly z: number }
  | { readonly kind: 'group'; readonly members: readonly GroupMember[] } {
  switch (selection.kind) {
    case 'none':
      return null;
    case 'object': {
      const object = objectInSpot(draft, selection.spot);
      return object === null ? null : { kind: 'object', object };
    }
    case 'cells':
      return { kind: 'cells', ...selectedCells(selection)! };
    default:
      return selection;
  }
}
