/**
 * The pointer on the level view as a state machine: one gesture at a time,
 * started by `pointerDown` in a fixed order of steps, moved and ended only
 * by events of its own pointer. It reads the view through `PointerView` and
 * acts through `PointerHooks`: the camera drags, the carries, the selection
 * and the edit requests belong to their own modules, which the component
 * wires in.
 */
import { isTile, type Cell, type Spot } from '../../editor/document/public-api';
import { sectionCells, type GroupMember, type PathCell } from '../../editor/edits/public-api';
import {
  isObjectKind,
  layerOf,
  type Facing,
  type LevelObject,
  type ObjectColor,
  type ObjectKind,
} from '../../levels/rules';
import type { KnobGrab } from '../carry/handles';
import type { FillAtEvent, PlaceEvent } from '../level-view-events';
import { NO_HIT, worldCell, type Hit } from './pick';
import { planePoint, type CanvasPoint, type Ray } from './ray';
import {
  applyPickToCells,
  extendPath,
  fillCollisions,
  fillTarget,
  hoverPath,
  laidPath,
  layPath,
  moveStroke,
  pathBound,
  placingAt,
  rectBetween,
  releasePlace,
  releaseStroke,
  startStroke,
  tileColor,
  tilePreview,
  type Asked,
  type CellsSelection,
  type PaintStroke,
  type TilePreview,
  type ToolLevel,
} from './tools';

/** A pointer event as the machine reads it. */
export interface PointerInput {
  readonly pointerId: number;
  /** 0 left, 1 middle, 2 right, as `PointerEvent.button`. */
  readonly button: number;
  /** Page pixels, for the click threshold. */
  readonly page: { readonly x: number; readonly y: number };
  /** Canvas pixels, for hit testing. */
  readonly point: CanvasPoint;
  readonly shiftKey: boolean;
  readonly altKey: boolean;
  /** The DOM event itself, for hooks that take it (the camera controller's press). */
  readonly event?: PointerEvent;
}

/** The machine's input from a DOM pointer event over the canvas. */
export function pointerInput(event: PointerEvent, canvas: Element): PointerInput {
  const box = canvas.getBoundingClientRect();
  return {
    pointerId: event.pointerId,
    button: event.button,
    page: { x: event.clientX, y: event.clientY },
    point: { x: event.clientX - box.left + 0, y: event.clientY - box.top + 0 },
    shiftKey: event.shiftKey,
    altKey: event.altKey,
    event,
  };
}

/** A press becomes a drag 4 pixels from its start; 3 still make a click. */
export const DRAG_PIXELS = 4;

export function farEnough(start: PointerInput['page'], now: PointerInput['page']): boolean {
  return Math.hypot(now.x - start.x, now.y - start.y) >= DRAG_PIXELS;
}

/**
 * What the view has selected, in the shape the selection module keeps it:
 * an object by its spot, a section by a cell and its top, cells from an
 * anchor to a corner at a height, or a group's members.
 */
export type PointerSelection =
  | null
  | { readonly kind: 'none' }
  | { readonly kind: 'object'; readonly spot: Spot }
  | { readonly kind: 'section'; readonly cell: Cell; readonly top: number }
  | { readonly kind: 'cells'; readonly anchor: Cell; readonly corner: Cell; readonly z: number }
  | { readonly kind: 'group'; readonly members: readonly GroupMember[] };

/** A cells selection as a rectangle and its height. */
export function selectedCells(selection: PointerSelection): CellsSelection | null {
  if (selection?.kind !== 'cells') return null;
  return { rect: rectBetween(selection.anchor, selection.corner), z: selection.z };
}

/** What a press hands to the carrying module. */
export type CarryStart =
  | { readonly kind: 'group'; readonly members: readonly GroupMember[]; readonly hit: Hit }
  | { readonly kind: 'object'; readonly object: LevelObject }
  | { readonly kind: 'region'; readonly cells: CellsSelection; readonly from: Cell }
  | { readonly kind: 'section'; readonly cell: Cell; readonly top: number }
  | { readonly kind: 'knob'; readonly grab: KnobGrab };

export type CameraDrag = 'orbit' | 'pan';

interface GestureBase {
  readonly pointer: number;
  readonly button: number;
  readonly start: PointerInput['page'];
  readonly moved: boolean;
}

export type Gesture = GestureBase &
  (
    | { readonly kind: 'camera'; readonly drag: CameraDrag }
    | { readonly kind: 'paint'; readonly stroke: PaintStroke }
    | { readonly kind: 'lay'; readonly path: readonly PathCell[] }
    | { readonly kind: 'place'; readonly object: ObjectKind; readonly force: boolean }
    | {
        readonly kind: 'press';
        readonly block: { readonly cell: Cell; readonly top: number } | null;
      }
    | { readonly kind: 'carry'; readonly carry: CarryStart }
  );

export interface PointerState {
  /** The last canvas point over the canvas, or none. */
  readonly point: CanvasPoint | null;
  readonly gesture: Gesture | null;
  /** The facing the next laid path starts with (R turns it). */
  readonly currentFacing: Facing;
  /** The pick last seen by `applyPick`. */
  readonly lastPick: string | null;
}

export const POINTER_START: PointerState = Object.freeze({
  point: null,
  gesture: null,
  currentFacing: 'east',
  lastPick: null,
});

/** The view as the pointer reads it at one event. */
export interface PointerView {
  /** Started, and no problem shown. */
  readonly ready: boolean;
  readonly level: ToolLevel;
  readonly pick: string | null;
  readonly color: ObjectColor | null;
  readonly techColor: string;
  readonly beachColor: string;
  readonly selection: PointerSelection;
  /** A copy is being carried (it follows any pointer). */
  readonly copyCarried: boolean;
  /** The running carry's target is refused. */
  readonly carryBlocked: boolean;
  /** Shift is held now. */
  readonly shift: boolean;
  /** What lies under a canvas point (`hitAt`). */
  hit(point: CanvasPoint): Hit;
  /** The camera's ray through a canvas point (`castRay`). */
  ray(point: CanvasPoint): Ray | null;
  /** The move or scale knob a press at a canvas point takes (`knobAt`), if any is shown there. */
  knob?(point: CanvasPoint): KnobGrab | null;
}

/** The camera controller's drags (orbit and pan). */
export interface CameraDragHooks {
  start(drag: CameraDrag, input: PointerInput): void;
  move(input: PointerInput): void;
  end(): void;
}

/** The carrying module: copies, objects, sections, regions and groups. */
export interface CarryHooks {
  /** A left press while a copy is carried puts it down. */
  putDownCopy(input: PointerInput): void;
  start(carry: CarryStart, input: PointerInput): void;
  move(input: PointerInput): void;
  /** The release: land it, or send the edit. */
  drop(input: PointerInput): void;
  /** Cancelled, capture lost or ended by a new pick: no edit. */
  lost(): void;
}

export interface PointerHooks {
  /** `setPointerCapture`; a `NotFoundError` (the pointer is already gone) ends the gesture. */
  capture(pointerId: number): void;
  /** Emits `gesture`. */
  gesture(on: boolean): void;
  readonly camera: CameraDragHooks;
  readonly carry: CarryHooks;
  toggleMember(member: GroupMember): void;
  selectObject(object: LevelObject): void;
  selectSection(cell: Cell, top: number): void;
  clearSelection(): void;
  clearPick(): void;
  openMenu(point: CanvasPoint): void;
  /** Emit `fillAt`; speak the text once the editor hands back a changed level. */
  fillAt(asked: Asked<FillAtEvent>): void;
  /** Emit `layCurrents`; the text likewise. */
  layCurrents(asked: Asked<readonly PathCell[]>): void;
  /** Emit `place`, select the object and speak its description. */
  place(edit: PlaceEvent, object: LevelObject): void;
}

function isNotFound(error: unknown): boolean {
  return (
    typeof error === 'object' &&
    error !== null &&
    (error as { name?: unknown }).name === 'NotFoundError'
  );
}

/** The group member a hit points at: its object, else the section of its block. */
export function memberAt(hit: Hit): GroupMember | null {
  if (hit.object !== null) {
    const o = hit.object.object;
    return { kind: 'object', spot: { x: o.x, y: o.y, z: o.z, layer: layerOf(o.kind) } };
  }
  if (hit.block?.kind === 'block')
    return { kind: 'section', cell: hit.block.cell, top: hit.block.top };
  return null;
}

function sectionHolds(
  level: ToolLevel,
  section: { cell: Cell; top: number },
  cell: Cell,
  top: number,
) {
  return (
    section.top === top &&
    sectionCells(level.draft, section.cell, section.top).some(
      (c) => c.x === cell.x && c.y === cell.y,
    )
  );
}

/** Whether the hit points at one of the group's members. */
export function onMember(level: ToolLevel, members: readonly GroupMember[], hit: Hit): boolean {
  const at = memberAt(hit);
  if (at === null) return false;
  return members.some((m) =>
    m.kind === 'object'
      ? at.kind === 'object' &&
        m.spot.x === at.spot.x &&
        m.spot.y === at.spot.y &&
        m.spot.z === at.spot.z &&
        m.spot.layer === at.spot.layer
      : at.kind === 'section' && sectionHolds(level, m, at.cell, at.top),
  );
}

function inRect(rect: CellsSelection['rect'], cell: Cell): boolean {
  return (
    cell.x >= rect.x &&
    cell.y >= rect.y &&
    cell.x < rect.x + rect.columns &&
    cell.y < rect.y + rect.rows
  );
}

/** Starts a gesture: capture first, so a pointer already gone starts nothing. */
function begin(
  state: PointerState,
  input: PointerInput,
  gesture: Gesture,
  hooks: PointerHooks,
  started?: () => void,
): PointerState {
  try {
    hooks.capture(input.pointerId);
  } catch (error) {
    if (isNotFound(error)) return state;
    throw error;
  }
  hooks.gesture(true);
  started?.();
  return { ...state, gesture };
}

/** A pointer press, step by step in the order the view answers them. */
export function pointerDown(
  state: PointerState,
  input: PointerInput,
  view: PointerView,
  hooks: PointerHooks,
): PointerState {
  const at = { ...state, point: input.point };
  // 1. A carried copy: a left press puts it down, any other is swallowed.
  if (view.copyCarried) {
    if (input.button === 0) hooks.carry.putDownCopy(input);
    return at;
  }
  // 2. Not drawing, or a gesture already runs.
  if (!view.ready || state.gesture !== null) return at;
  const base = { pointer: input.pointerId, button: input.button, start: input.page, moved: false };
  // 3. The camera.
  const drag: CameraDrag | null =
    input.button === 2
      ? 'pan'
      : input.button === 1 || (input.button === 0 && input.altKey)
        ? 'orbit'
        : null;
  if (drag !== null)
    return begin(at, input, { ...base, kind: 'camera', drag }, hooks, () =>
      hooks.camera.start(drag, input),
    );
  if (input.button !== 0) return at;
  // The handles lie over the level: a knob takes the press before whatever is under it.
  const grab = view.knob?.(input.point) ?? null;
  if (grab !== null) {
    const knob: CarryStart = { kind: 'knob', grab };
    return begin(at, input, { ...base, kind: 'carry', carry: knob }, hooks, () =>
      hooks.carry.start(knob, input),
    );
  }
  const hit = view.hit(input.point);
  const pick = view.pick;
  // 4. Painting with a tile.
  if (pick !== null && isTile(pick)) {
    const target = fillTarget(view.level, hit.block, pick);
    if (target === null || hit.block === null) return at;
    const stroke = startStroke(target, pick, hit.block.point);
    return begin(at, input, { ...base, kind: 'paint', stroke }, hooks);
  }
  // 5. Laying currents.
  if (pick === 'current') {
    if (hit.block === null) return at;
    const path = [{ ...hit.block.cell, facing: state.currentFacing }];
    return begin(at, input, { ...base, kind: 'lay', path }, hooks);
  }
  // 6. Placing another object kind.
  if (pick !== null && isObjectKind(pick)) {
    if (hit.block === null) return at;
    return begin(at, input, { ...base, kind: 'place', object: pick, force: input.shiftKey }, hooks);
  }
  const selection = view.selection;
  // 7. Shift adds or removes the member under the pointer.
  if (input.shiftKey) {
    const member = memberAt(hit);
    if (member !== null) hooks.toggleMember(member);
    return at;
  }
  const carry = (c: CarryStart, select?: () => void) =>
    begin(at, input, { ...base, kind: 'carry', carry: c }, hooks, () => {
      select?.();
      hooks.carry.start(c, input);
    });
  // 8. A member of the selected group.
  if (selection?.kind === 'group' && onMember(view.level, selection.members, hit))
    return carry({ kind: 'group', members: selection.members, hit });
  // 9. An object.
  if (hit.object !== null) {
    const object = hit.object.object;
    return carry({ kind: 'object', object }, () => hooks.selectObject(object));
  }
  // 10. Nothing, or the ground outside the area.
  const block = hit.block;
  if (block === null || (block.kind === 'ground' && !block.inside)) {
    hooks.clearSelection();
    return at;
  }
  // 11. A cell of the selected cells.
  const cells = selectedCells(selection);
  if (cells !== null && inRect(cells.rect, block.cell))
    return carry({ kind: 'region', cells, from: block.cell });
  // 12. A block: its section.
  if (block.kind === 'block') {
    const same =
      selection?.kind === 'section' && sectionHolds(view.level, selection, block.cell, block.top);
    const { cell, top } = block;
    return carry({ kind: 'section', cell, top }, () => {
      if (!same) hooks.selectSection(cell, top);
    });
  }
  // 13. The ground inside the area: a press that clears the selection if it stays a click.
  return begin(at, input, { ...base, kind: 'press', block: null }, hooks);
}

/** The cell under a canvas point on the seen plane, or null. */
function seenCell(view: PointerView, point: CanvasPoint): Cell | null {
  const p = planePoint(view.ray(point), view.level.draft.empty === 'water' ? 0 : -1);
  if (p === null) return null;
  return pathBound(view.level.draft.area, worldCell(view.level.draft.area, p[0], p[1]));
}

export function pointerMove(
  state: PointerState,
  input: PointerInput,
  view: PointerView,
  hooks: PointerHooks,
): PointerState {
  const g = state.gesture;
  const at = { ...state, point: input.point };
  if (g === null || g.pointer !== input.pointerId) return at;
  const moved = g.moved || farEnough(g.start, input.page);
  switch (g.kind) {
    case 'camera':
      hooks.camera.move(input);
      return { ...at, gesture: { ...g, moved } };
    case 'carry':
      hooks.carry.move(input);
      return { ...at, gesture: { ...g, moved } };
    case 'paint': {
      if (!moved) return at;
      const plane = planePoint(view.ray(input.point), g.stroke.height);
      return { ...at, gesture: { ...g, moved, stroke: moveStroke(view.level, g.stroke, plane) } };
    }
    case 'lay': {
      if (!moved) return at;
      const cell = seenCell(view, input.point);
      return {
        ...at,
        gesture: { ...g, moved, path: cell === null ? g.path : extendPath(g.path, cell) },
      };
    }
    default:
      return { ...at, gesture: { ...g, moved } };
  }
}

/** The context click: a right press that ended without moving. */
export function contextClick(view: PointerView, hooks: PointerHooks, point: CanvasPoint): void {
  if (view.pick !== null) {
    hooks.clearPick();
    return;
  }
  const hit = view.hit(point);
  const selection = view.selection;
  if (selection?.kind === 'group' && onMember(view.level, selection.members, hit)) {
    hooks.openMenu(point);
    return;
  }
  if (hit.object !== null) {
    if (selection?.kind !== 'group' || !onMember(view.level, selection.members, hit))
      hooks.selectObject(hit.object.object);
    hooks.openMenu(point);
    return;
  }
  const block = hit.block;
  if (block?.kind !== 'block') return;
  if (selection?.kind !== 'section' || !sectionHolds(view.level, selection, block.cell, block.top))
    hooks.selectSection(block.cell, block.top);
  hooks.openMenu(point);
}

function end(state: PointerState, hooks: PointerHooks): PointerState {
  hooks.gesture(false);
  return { ...state, gesture: null };
}

export function pointerUp(
  state: PointerState,
  input: PointerInput,
  view: PointerView,
  hooks: PointerHooks,
): PointerState {
  const g = state.gesture;
  const at = { ...state, point: input.point };
  if (g === null || g.pointer !== input.pointerId) return at;
  const moved = g.moved || farEnough(g.start, input.page);
  switch (g.kind) {
    case 'camera':
      hooks.camera.end();
      if (g.drag === 'pan' && g.button === 2 && !moved) contextClick(view, hooks, input.point);
      break;
    case 'carry':
      hooks.carry.drop(input);
      break;
    case 'paint': {
      const asked = releaseStroke(view.level, g.stroke, tileColor(g.stroke.tile, view));
      if (asked !== null) hooks.fillAt(asked);
      break;
    }
    case 'lay': {
      const asked = layPath(view.level, g.path);
      if (asked !== null) hooks.layCurrents(asked);
      break;
    }
    case 'place': {
      const placed = releasePlace(
        view.level,
        view.hit(input.point),
        g.object,
        g.force || input.shiftKey,
        view.color,
      );
      if (placed !== null) hooks.place(placed.edit, placed.object);
      break;
    }
    case 'press':
      if (!moved) hooks.clearSelection();
      break;
  }
  return end(at, hooks);
}

/** "pointercancel" or "lostpointercapture": the gesture ends without an edit. */
export function pointerLost(
  state: PointerState,
  pointerId: number,
  hooks: PointerHooks,
): PointerState {
  const g = state.gesture;
  if (g === null || g.pointer !== pointerId) return state;
  if (g.kind === 'camera') hooks.camera.end();
  if (g.kind === 'carry') hooks.carry.lost();
  return end(state, hooks);
}

/** "pointerleave": the pointer is forgotten; a captured gesture goes on. */
export function pointerLeave(state: PointerState): PointerState {
  return state.point === null ? state : { ...state, point: null };
}

/** Escape while laying: the path is dropped and the gesture ends. */
export function dropPath(state: PointerState, hooks: PointerHooks): PointerState {
  return state.gesture?.kind === 'lay' ? end(state, hooks) : state;
}

const FACINGS_CLOCKWISE: readonly Facing[] = ['north', 'east', 'south', 'west'];

/** R: the next path starts a quarter turn clockwise. */
export function turnCurrentFacing(state: PointerState): PointerState {
  const i = FACINGS_CLOCKWISE.indexOf(state.currentFacing);
  return { ...state, currentFacing: FACINGS_CLOCKWISE[(i + 1) % 4] };
}

/**
 * A change of the pick (`applyPick`): the tools of another element end; a
 * new pick ends an object, section or region carry and clears an object,
 * section or group selection; with cells selected, it is applied to them at
 * once and then cleared.
 */
export function applyPick(
  state: PointerState,
  view: PointerView,
  hooks: PointerHooks,
): PointerState {
  const pick = view.pick;
  let next: PointerState = { ...state, lastPick: pick };
  const g = state.gesture;
  if (g !== null) {
    const element =
      g.kind === 'paint'
        ? g.stroke.tile
        : g.kind === 'lay'
          ? 'current'
          : g.kind === 'place'
            ? g.object
            : null;
    if (element !== null && element !== pick) next = end(next, hooks);
    if (pick !== null && g.kind === 'carry' && g.carry.kind !== 'group') {
      hooks.carry.lost();
      next = end(next, hooks);
    }
  }
  if (pick === null) return next;
  const selection = view.selection;
  if (selection?.kind === 'object' || selection?.kind === 'section' || selection?.kind === 'group')
    hooks.clearSelection();
  const cells = selectedCells(selection);
  if (cells !== null && pick !== state.lastPick && next.gesture === null) {
    const applied = applyPickToCells(view.level, cells, pick, view);
    if (applied?.kind === 'fill') hooks.fillAt(applied.asked);
    else if (applied?.kind === 'place') hooks.place(applied.edit, applied.object);
    hooks.clearPick();
    next = { ...next, lastPick: null };
  }
  return next;
}

/**
 * A "contextmenu" event, always suppressed by the caller. On Linux the
 * mouse's comes with the right button going down, so the menu opens from
 * the right release instead; only a keyboard one, on a focused object or
 * section button, opens it from the event itself.
 */
export function contextMenuOpens(state: PointerState, onFocusedButton: boolean): boolean {
  return onFocusedButton && state.gesture?.button !== 2;
}

// ---- Derived state ----

/** The fill preview: the stroke's rectangle, or the one cell a press would fill. */
export function paintPreview(state: PointerState, view: PointerView, hit: Hit): TilePreview | null {
  const g = state.gesture;
  if (g?.kind === 'paint')
    return tilePreview(view.level, g.stroke.cells, g.stroke.top, g.stroke.tile);
  if (g !== null || view.pick === null || !isTile(view.pick)) return null;
  const target = fillTarget(view.level, hit.block, view.pick);
  if (target === null) return null;
  return tilePreview(view.level, { ...target.cell, columns: 1, rows: 1 }, target.top, view.pick);
}

export type PressState = 'orbit' | 'pan' | 'carry' | 'blocked' | 'paint' | 'take' | null;

/** The press state, which sets the cursor and the marks. */
export function pressState(state: PointerState, view: PointerView): PressState {
  const g = state.gesture;
  if (g?.kind === 'camera') return g.drag;
  if (g?.kind === 'carry') return view.carryBlocked ? 'blocked' : 'carry';
  const hit = state.point === null ? NO_HIT : view.hit(state.point);
  const preview = paintPreview(state, view, hit);
  if (
    preview !== null &&
    fillCollisions(view.level, preview.rect, preview.top, preview.tile).length > 0
  )
    return 'blocked';
  if (hit.object === null && hit.block === null) return null;
  const pick = view.pick;
  if (pick !== null && isTile(pick))
    return hit.block === null || fillTarget(view.level, hit.block, pick) !== null
      ? 'paint'
      : 'blocked';
  if (pick !== null && isObjectKind(pick)) {
    const force = (g?.kind === 'place' && g.force) || view.shift;
    const p = placingAt(view.level, hit, pick, force, view.color);
    return p !== null && !p.refused && p.object !== null ? 'paint' : 'blocked';
  }
  return hit.object !== null || hit.block?.kind === 'block' ? 'take' : null;
}

const CURSORS: Readonly<Record<Exclude<PressState, null>, string>> = {
  paint: 'crosshair',
  blocked: 'not-allowed',
  take: 'pointer',
  carry: 'grabbing',
  orbit: 'move',
  pan: 'all-scroll',
};

/** The canvas's cursor for a press state. */
export function cursorFor(press: PressState): string {
  return press === null ? 'default' : CURSORS[press];
}

/** The object placing would add, drawn as the ghost; none while carrying or when refused. */
export function placingGhost(state: PointerState, view: PointerView): LevelObject | null {
  const pick = view.pick;
  if (pick === null || !isObjectKind(pick) || pick === 'current' || view.copyCarried) return null;
  if (state.gesture?.kind === 'carry' || state.point === null) return null;
  const force = (state.gesture?.kind === 'place' && state.gesture.force) || view.shift;
  const p = placingAt(view.level, view.hit(state.point), pick, force, view.color);
  return p === null || p.refused ? null : p.object;
}

/** The current path shown as ghost belts: the path being laid, or the cell a press would start. */
export function shownPath(state: PointerState, view: PointerView): PathCell[] {
  const g = state.gesture;
  if (g?.kind === 'lay') return laidPath(view.level, g.path);
  if (g !== null || view.pick !== 'current' || state.point === null) return [];
  const block = view.hit(state.point).block;
  return hoverPath(view.level, block?.cell ?? null, state.currentFacing);
}
