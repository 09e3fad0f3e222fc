/**
 * The move and scale handles over the level view: which knobs are shown
 * for the selection and where (`handleLayout`), which one a press takes
 * (`grabAt`), the carry or stretch that press starts (`knobCarry`), what a
 * stretch's release sends and says (`stretchDrop`), and the SVG that draws
 * the knobs (`drawHandles`). The editing gathers what these read at each
 * event or frame; the component draws the layout after each frame that
 * moved the camera or something carried.
 */
import { objectInSpot, type Cell, type Draft } from '../editor/document/public-api';
import {
  canStretch,
  isVerticalSide,
  sectionCells,
  stretchCells,
  stretchSectionBy,
  stretchTops,
  type GroupMember,
} from '../editor/edits/public-api';
import type { LevelObject, LookName } from '../levels/rules';
import {
  DIMMED_OPACITY,
  MOVE_KNOB_RADIUS,
  SCALE_KNOB_FILL,
  SCALE_KNOB_RADIUS,
  groupCarry,
  groupCentre,
  knobAt,
  moveKnobs,
  objectCentre,
  objectCarry,
  scaleKnobs,
  sectionCarry,
  sectionCentre,
  startDrag,
  stretchBy,
  stretchCollisions,
  stretchDrag,
  stretchOutcome,
  stretchTo,
  verticalAnchor,
  type CanvasPoint,
  type Carry,
  type KnobGrab,
  type MoveKnob,
  type PagePoint,
  type Ray,
  type ScaleKnob,
  type StretchDrag,
} from './carry/carry';
import { describeSection, sectionAt, type Selection } from './keys';
import type { StretchBlocksEvent } from './level-view-events';
import type { Vec3 } from './sun';

/** What the handles read of the view at one moment. */
export interface HandleScene {
  readonly draft: Draft;
  readonly selection: Selection;
  readonly moveControls: boolean;
  readonly scaleControls: boolean;
  /** Started, no problem shown, and the view has a size. */
  readonly shown: boolean;
  /** A world point's canvas point, or none behind the camera. */
  readonly project: (point: Vec3) => CanvasPoint | null;
  readonly carry: Carry | null;
  readonly carryBlocked: boolean;
  /** A copy is being carried. */
  readonly copying: boolean;
  /** The selected section's blocks are drawn apart: lifted, gliding or settling. */
  readonly apart: boolean;
  /** The world offset the carried blocks or the lifted object are shown at now, or none. */
  readonly offset: Vec3 | null;
  /** Where an object is drawn: its base and the top of its parts above it; none when not drawn. */
  readonly drawn: (object: LevelObject) => { readonly at: Vec3; readonly height: number } | null;
}

/** The knob being dragged, drawn in full while the other axes are dimmed. */
export type ActiveKnob = KnobGrab | null;

export interface HandleLayout {
  readonly move: readonly MoveKnob[];
  readonly scale: readonly ScaleKnob[];
  readonly active: ActiveKnob;
  /** A group's knobs are shown but take no press. */
  readonly pressable: boolean;
}

export const NO_HANDLES: HandleLayout = Object.freeze({
  move: [],
  scale: [],
  active: null,
  pressable: false,
});

const NOWHERE: CanvasPoint = Object.freeze({ x: NaN, y: NaN });

const plus = (p: Vec3, d: Vec3 | null): Vec3 =>
  d === null ? p : [p[0] + d[0] + 0, p[1] + d[1] + 0, p[2] + d[2] + 0];

/** The world base of an object standing at its cell and height. */
function cellBase(draft: Draft, o: { x: number; y: number; z: number }): Vec3 {
  return [draft.area.x + o.x + 0, -(draft.area.y + o.y) + 0, o.z];
}

function groupParts(draft: Draft, members: readonly GroupMember[]) {
  const sections: { cells: Cell[]; top: number }[] = [];
  const objects: LevelObject[] = [];
  for (const m of members) {
    if (m.kind === 'section') {
      const cells = sectionCells(draft, m.cell, m.top);
      if (cells.length > 0) sections.push({ cells, top: m.top });
    } else {
      const o = objectInSpot(draft, m.spot);
      if (o !== null) objects.push(o);
    }
  }
  return { sections, objects };
}

/** The cells a stretch being dragged shows, and how far up or down it reaches. */
function stretchShown(
  carry: StretchDrag,
  blocked: boolean,
): { cells: readonly Cell[]; vertical: { side: StretchDrag['side']; by: number } | null } {
  const by = stretchTo(carry, blocked);
  if (isVerticalSide(carry.side)) return { cells: carry.cells, vertical: { side: carry.side, by } };
  const { gained, lost } = stretchCells(carry.cells, carry.side, by);
  const gone = new Set(lost.map((c) => `${c.x},${c.y}`));
  return {
    cells: [...carry.cells.filter((c) => !gone.has(`${c.x},${c.y}`)), ...gained],
    vertical: null,
  };
}

/**
 * The knobs shown now. Move knobs: with the move controls on, for a
 * selected object, section or group, unless a stretch or a copy runs.
 * Scale knobs: for a selected section, with the scale controls on or a
 * stretch under way, unless the section is drawn apart.
 */
export function handleLayout(scene: HandleScene): HandleLayout {
  const { draft, selection, carry } = scene;
  if (!scene.shown) return NO_HANDLES;
  const project = (p: Vec3) => scene.project(p) ?? NOWHERE;
  const stretching = carry?.kind === 'stretch' ? carry : null;
  let move: MoveKnob[] = [];
  const pressable = true;
  if (scene.moveControls && stretching === null && !scene.copying) {
    if (selection.kind === 'object') {
      const o = objectInSpot(draft, selection.spot);
      if (o !== null) {
        const drawn = scene.drawn(o);
        const base = drawn?.at ?? cellBase(draft, o);
        const lifted = carry?.kind === 'object' ? scene.offset : null;
        move = moveKnobs(objectCentre(plus(base, lifted), drawn?.height ?? 0), false, project);
      }
    } else if (selection.kind === 'section') {
      const cells = sectionCells(draft, selection.cell, selection.top);
      const centre = sectionCentre(cells, selection.top, draft.area);
      const carried = carry?.kind === 'wall' ? scene.offset : null;
      if (centre !== null) move = moveKnobs(plus(centre, carried), true, project);
    } else if (selection.kind === 'group') {
      const { sections, objects } = groupParts(draft, selection.members);
      const centre = groupCentre(sections, objects, draft.area);
      const carried = carry?.kind === 'wall' ? scene.offset : null;
      if (centre !== null) move = moveKnobs(plus(centre, carried), sections.length > 0, project);
    }
  }
  let scale: ScaleKnob[] = [];
  if (
    selection.kind === 'section' &&
    (scene.scaleControls || stretching !== null) &&
    !scene.apart
  ) {
    const shown =
      stretching !== null && stretching.top === selection.top
        ? stretchShown(stretching, scene.carryBlocked)
        : { cells: sectionCells(draft, selection.cell, selection.top), vertical: null };
    scale = scaleKnobs(shown.cells, selection.top, draft.area, project, shown.vertical);
  }
  const active: ActiveKnob =
    stretching !== null
      ? { kind: 'side', side: stretching.side }
      : carry !== null && carry.kind !== 'region' && carry.axis !== 'none'
        ? { kind: 'axis', axis: carry.axis }
        : null;
  return { move, scale, active, pressable };
}

/** The knob a press at a canvas point takes: the nearer of the move and scale knobs within reach. */
export function grabAt(layout: HandleLayout, point: CanvasPoint): KnobGrab | null {
  if (!layout.pressable) return null;
  const move = knobAt(layout.move, point);
  const scale = knobAt(layout.scale, point);
  const far = (k: { at: CanvasPoint } | null) =>
    k === null ? Infinity : Math.hypot(k.at.x - point.x, k.at.y - point.y);
  if (move !== null && far(move) <= far(scale)) return { kind: 'axis', axis: move.axis };
  return scale === null ? null : { kind: 'side', side: scale.side };
}

/** The press that grabbed a knob, as the carry starts from it. */
export interface KnobPress {
  readonly pointer: number;
  readonly page: PagePoint;
  readonly ray: Ray | null;
  /** The camera's forward direction, for vertical drags. */
  readonly forward: Vec3;
}

/**
 * The carry a knob starts: the selected object or section locked to the
 * axis (a z drag follows the vertical plane through the section's cell),
 * or a stretch of the selected section dragged on the plane at its top
 * (up and down on the vertical plane through the middle of its cells).
 */
export function knobCarry(
  grab: KnobGrab,
  draft: Draft,
  selection: Selection,
  press: KnobPress,
): Carry | null {
  const { pointer, page, ray, forward } = press;
  if (selection.kind === 'object' && grab.kind === 'axis' && grab.axis !== 'z') {
    const o = objectInSpot(draft, selection.spot);
    if (o === null) return null;
    const ground = { x: draft.area.x + o.x + 0, y: -(draft.area.y + o.y) + 0 };
    return objectCarry(startDrag(pointer, page, ray, o.z, grab.axis, ground), o);
  }
  if (selection.kind === 'group' && grab.kind === 'axis') {
    // The group is dragged on the plane of its first member, as a press on that member would.
    const first = selection.members[0];
    if (first === undefined) return null;
    const pressed =
      first.kind === 'object'
        ? { cell: { x: first.spot.x, y: first.spot.y }, top: first.spot.z }
        : { cell: first.cell, top: first.top };
    if (grab.axis === 'z' && !selection.members.some((m) => m.kind === 'section')) return null;
    const ground = {
      x: draft.area.x + pressed.cell.x + 0,
      y: -(draft.area.y + pressed.cell.y) + 0,
    };
    const anchor = grab.axis === 'z' ? ground : null;
    const drag = startDrag(pointer, page, ray, pressed.top, grab.axis, ground, anchor, forward);
    return groupCarry(drag, draft, selection.members, pressed, null);
  }
  if (selection.kind !== 'section') return null;
  const { cell, top } = selection;
  if (sectionAt(draft, cell, top) === null) return null;
  const ground = { x: draft.area.x + cell.x + 0, y: -(draft.area.y + cell.y) + 0 };
  if (grab.kind === 'axis') {
    const anchor = grab.axis === 'z' ? ground : null;
    const drag = startDrag(pointer, page, ray, top, grab.axis, ground, anchor, forward);
    return sectionCarry(drag, draft, cell, top);
  }
  const cells = sectionCells(draft, cell, top);
  const flat = stretchDrag(
    startDrag(pointer, page, ray, top, 'none', ground),
    cell,
    top,
    cells,
    grab.side,
  );
  const anchor = verticalAnchor(flat, draft);
  if (anchor === null) return flat;
  const drag = startDrag(pointer, page, ray, top, 'none', ground, anchor, forward);
  return stretchDrag(drag, cell, top, cells, grab.side);
}

/** The cells a stretch being dragged would run into, marked red at the section's top. */
export function stretchMarks(
  draft: Draft,
  carry: Carry | null,
): { readonly blocked: readonly Cell[]; readonly surface: number } | null {
  if (carry?.kind !== 'stretch') return null;
  const blocked = stretchCollisions(draft, carry, stretchBy(carry));
  return blocked.length === 0 ? null : { blocked, surface: carry.top };
}

/** A stretch as it would land, drawn with the marks: the blocks it adds, the cells it gives up. */
export interface StretchPreview {
  readonly blocks: readonly {
    readonly cell: Cell;
    readonly top: number;
    readonly look: LookName;
  }[];
  readonly clears: readonly { readonly cell: Cell; readonly z: number; readonly height: number }[];
}

/** What a stretch being dragged would add and take away, by the amount a release would apply. */
export function stretchPreview(
  draft: Draft,
  carry: Carry | null,
  blocked: boolean,
): StretchPreview | null {
  if (carry?.kind !== 'stretch') return null;
  return stretchPreviewBy(draft, carry, stretchTo(carry, blocked));
}

/** What stretching the section at `stretch.cell` and top by `by` adds and takes away. */
export function stretchPreviewBy(
  draft: Draft,
  stretch: Pick<StretchDrag, 'cell' | 'top' | 'side' | 'cells'>,
  by: number,
): StretchPreview | null {
  const section = sectionAt(draft, stretch.cell, stretch.top);
  if (by === 0 || section === null) return null;
  const { look } = section;
  const { cells, side, top } = stretch;
  if (isVerticalSide(side)) {
    const tops = stretchTops(top, side, by);
    return {
      blocks: tops.flatMap((t) => cells.map((cell) => ({ cell, top: t, look }))),
      clears: [],
    };
  }
  const { gained, lost } = stretchCells(cells, side, by);
  return {
    blocks: gained.map((cell) => ({ cell, top, look })),
    clears: lost.map((cell) => ({ cell, z: top, height: 1 })),
  };
}

export const stretchedUp = (name: string, top: number) =>
  $localize`:@@viewStretchedUp:${name}:name: stretched up to top ${top}:top:`;
export const stretchedDown = (name: string, top: number) =>
  $localize`:@@viewStretchedDown:${name}:name: stretched down to top ${top}:top:`;
export function stretchedSideways(
  name: string,
  extent: { columns: number; rows: number; column: number; row: number },
): string {
  const { columns, rows, column, row } = extent;
  return $localize`:@@viewStretched:${name}:name: stretched: ${columns}:columns: × ${rows}:rows: cells from column ${column}:column:, row ${row}:row:`;
}

/** What a stretch's release sends, where the selection goes and what is said once it lands. */
export interface StretchDrop {
  readonly edit: StretchBlocksEvent;
  /** The selection afterwards, in the cells of the area as it is now. */
  readonly selection: Selection | null;
  readonly text: string;
}

/**
 * The release of a stretch (`dropStretch`): `stretchTo` of the drag;
 * nothing for 0 or when `canStretch` refuses.
 */
export function stretchDrop(
  draft: Draft,
  carry: StretchDrag,
  blocked: boolean,
): StretchDrop | null {
  const by = stretchTo(carry, blocked);
  const { cell, top, side } = carry;
  if (by === 0 || !canStretch(draft, cell, top, side, by)) return null;
  const section = sectionAt(draft, cell, top);
  const outcome = stretchOutcome(draft, cell, top, side, by);
  if (section === null || outcome === null) return null;
  const name = describeSection(section.look, section.cells[0], top);
  const edit: StretchBlocksEvent = { cell: { x: cell.x, y: cell.y }, top, side, by };
  if (outcome.kind === 'vertical') {
    const text =
      outcome.side === 'up' ? stretchedUp(name, outcome.top) : stretchedDown(name, outcome.top);
    return { edit, selection: null, text };
  }
  // The outcome counts in the area after the stretch; the selection follows the
  // area's origin by itself once the grown level comes back.
  const after = stretchSectionBy(draft, cell, top, side, by);
  const dx = draft.area.x - after.area.x;
  const dy = draft.area.y - after.area.y;
  const selected = { x: outcome.selected.x - dx + 0, y: outcome.selected.y - dy + 0 };
  return {
    edit,
    selection: { kind: 'section', cell: selected, top },
    text: stretchedSideways(name, outcome),
  };
}

// ---- Drawing ----

const SVG = 'http://www.w3.org/2000/svg';
const HALO = '#ffffff';
const drawnLayouts = new WeakMap<SVGSVGElement, string>();

function element(
  doc: Document,
  name: string,
  attributes: Record<string, string | number>,
): SVGElement {
  const e = doc.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) e.setAttribute(key, String(value));
  return e;
}

const round = (n: number) => Math.round(n * 10) / 10;

function opacityOf(active: ActiveKnob, knob: KnobGrab): number {
  if (active === null || active.kind !== knob.kind) return 1;
  const same = active.kind === 'axis' ? active.axis === (knob as typeof active).axis : true;
  return same ? 1 : DIMMED_OPACITY;
}

/**
 * Draws the layout into the handles' SVG: a stem and a knob per move axis
 * (the dragged one full, the others dimmed), and per scale side a short stem
 * and a small yellow knob outlined in the side's colour. Nothing is written
 * when the layout is what is drawn already.
 */
export function drawHandles(svg: SVGSVGElement, layout: HandleLayout): void {
  const key = JSON.stringify(layout);
  if (drawnLayouts.get(svg) === key) return;
  drawnLayouts.set(svg, key);
  const doc = svg.ownerDocument;
  const groups: SVGElement[] = [];
  for (const k of layout.scale) {
    const g = element(doc, 'g', { 'data-side': k.side });
    if (k.stem)
      g.append(
        element(doc, 'line', {
          x1: round(k.face.x),
          y1: round(k.face.y),
          x2: round(k.at.x),
          y2: round(k.at.y),
          stroke: k.color,
          'stroke-width': 1.5,
          'stroke-linecap': 'round',
        }),
      );
    g.append(
      element(doc, 'circle', {
        class: 'knob',
        cx: round(k.at.x),
        cy: round(k.at.y),
        r: SCALE_KNOB_RADIUS,
        fill: SCALE_KNOB_FILL,
        stroke: k.color,
        'stroke-width': 1.5,
      }),
    );
    groups.push(g);
  }
  for (const k of layout.move) {
    const g = element(doc, 'g', {
      'data-axis': k.axis,
      opacity: opacityOf(layout.active, { kind: 'axis', axis: k.axis }),
    });
    const stem = {
      x1: round(k.centre.x),
      y1: round(k.centre.y),
      x2: round(k.at.x),
      y2: round(k.at.y),
      'stroke-linecap': 'round',
    };
    g.append(
      element(doc, 'line', { ...stem, stroke: HALO, 'stroke-width': 4, 'stroke-opacity': 0.6 }),
      element(doc, 'line', { ...stem, stroke: k.color, 'stroke-width': 2 }),
      element(doc, 'circle', {
        class: 'knob',
        cx: round(k.at.x),
        cy: round(k.at.y),
        r: MOVE_KNOB_RADIUS,
        fill: k.color,
        stroke: HALO,
        'stroke-width': 1.5,
      }),
    );
    groups.push(g);
  }
  svg.replaceChildren(...groups);
}
