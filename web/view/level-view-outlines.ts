/**
 * What the level view outlines: the selection in gold, and more faintly
 * what the pointer is over (an object, the section under it as a ring, the
 * placing ghost, the tile ghost's cells).
 *
 * Two steps, because the pointer and the keys decide what is outlined but
 * only the frame knows where it is drawn:
 * - `outlineSubjects` (after each event) names the subjects: objects of the
 *   level, placed ghosts, and rings of cells at a top;
 * - `outlineTargets` (at each frame) turns them into the outline pass's
 *   targets: objects as placed and moved by the motion, rings on the carried
 *   blocks at their offset when those are the ones drawn apart.
 * `ViewOutlines` keeps both, answering the very same record while nothing
 * changed, so the pass rebuilds its masks only on a change.
 */
import { objectInSpot, type Cell, type Draft } from '../editor/document/public-api';
import { layerOf, type LevelObject } from '../levels/rules';
import type { FrameOutlines, OutlineFrame } from './frame/frame-loop';
import { movedObject } from './frame/view-scene';
import { rectBetween, resolveMember, sectionAt, type Selection } from './keys';
import type { ViewArea } from './level-bounds';
import type { CellsTarget, OutlineTarget } from './marks/outline-mask';
import type { PlacedObject } from './meshes/objects';
import type { Hit } from './pointer';
import { SettlingRing } from './settling-ring';
import type { Vec3 } from './sun';

export type OutlineSubject =
  /** An object of the level, outlined where the frame draws it. */
  | { readonly kind: 'object'; readonly object: LevelObject }
  /**
   * The carried copy of an object of the level: outlined where the frame
   * draws the copy, which is the carried object drawn beside the level's.
   */
  | { readonly kind: 'copy'; readonly object: LevelObject }
  /** An object already placed: the placing ghost. */
  | { readonly kind: 'placed'; readonly placed: PlacedObject }
  /**
   * A ring: area-relative cells at a top. A ghost ring's own cells count as
   * solid, so the faces between them aren't outlined.
   */
  | {
      readonly kind: 'cells';
      readonly cells: readonly Cell[];
      readonly top: number;
      readonly ghost: boolean;
    };

export interface OutlineSubjects {
  readonly selected: readonly OutlineSubject[];
  readonly hover: readonly OutlineSubject[];
}

export const NO_SUBJECTS: OutlineSubjects = Object.freeze({ selected: [], hover: [] });

/** What decides the subjects at one event. */
export interface OutlineState {
  readonly draft: Draft;
  readonly selection: Selection;
  /** What lies under the pointer (nothing when the pointer is off the view). */
  readonly hit: Hit;
  readonly pick: string | null;
  /** Something is carried or lifted. */
  readonly lifted: boolean;
  /** An edit was sent and the inputs are still those it was sent from. */
  readonly catchingUp: boolean;
  /** The placing ghost, as placed. */
  readonly ghost: readonly PlacedObject[];
  /** The cells of the tile ghost, at its top. */
  readonly tileGhost: readonly { readonly cell: Cell; readonly top: number }[];
  /** The object whose copy is carried: the selection's outline is on the copy instead. */
  readonly copying?: LevelObject | null;
}

const rectCells = (anchor: Cell, corner: Cell): Cell[] => {
  const r = rectBetween(anchor, corner);
  const cells: Cell[] = [];
  for (let y = r.y; y < r.y + r.rows; y++)
    for (let x = r.x; x < r.x + r.columns; x++) cells.push({ x, y });
  return cells;
};

const ring = (cells: readonly Cell[], top: number, ghost = false): OutlineSubject => ({
  kind: 'cells',
  cells,
  top,
  ghost,
});

function selectedSubjects(draft: Draft, selection: Selection): OutlineSubject[] {
  switch (selection.kind) {
    case 'object': {
      const object = objectInSpot(draft, selection.spot);
      return object === null ? [] : [{ kind: 'object', object }];
    }
    case 'section': {
      const section = sectionAt(draft, selection.cell, selection.top);
      return section === null ? [] : [ring(section.cells, section.top)];
    }
    case 'cells':
      return [ring(rectCells(selection.anchor, selection.corner), selection.z)];
    case 'group':
      return selection.members.flatMap((member): OutlineSubject[] => {
        const found = resolveMember(draft, member);
        if (found === null) return [];
        return 'object' in found
          ? [{ kind: 'object', object: found.object }]
          : [ring(found.section.cells, found.section.top)];
      });
    default:
      return [];
  }
}

const holdsCell = (s: OutlineSubject, cell: Cell, top: number) =>
  s.kind === 'cells' && s.top === top && s.cells.some((c) => c.x === cell.x && c.y === cell.y);

/**
 * The subjects of both outlines. While the view catches up with an edit
 * and nothing is selected any more (a removal, a move whose target isn't
 * there yet), the last selection outline stays, so it doesn't blink.
 */
export function outlineSubjects(state: OutlineState, last: OutlineSubjects): OutlineSubjects {
  const { draft, hit, pick, lifted, catchingUp } = state;
  const copying = state.copying ?? null;
  let selected: readonly OutlineSubject[] =
    copying !== null && state.selection.kind === 'object'
      ? [{ kind: 'copy', object: copying }]
      : selectedSubjects(draft, state.selection);
  if (selected.length === 0 && catchingUp) selected = last.selected;

  const hover: OutlineSubject[] = [];
  const ghostShown = state.ghost.length > 0 || state.tileGhost.length > 0;
  const quiet = pick !== null || lifted || catchingUp;
  const under = hit.object?.object ?? null;
  if (
    under !== null &&
    !ghostShown &&
    !quiet &&
    !selected.some((s) => s.kind === 'object' && s.object === under)
  )
    hover.push({ kind: 'object', object: under });
  for (const placed of state.ghost) hover.push({ kind: 'placed', placed });
  const block = hit.block;
  if (state.tileGhost.length > 0) {
    const cells = state.tileGhost.map((b) => b.cell);
    hover.push(ring(cells, state.tileGhost[0].top, true));
  } else if (block?.kind === 'block' && under === null && !quiet) {
    const section = sectionAt(draft, block.cell, block.top);
    if (section !== null && !selected.some((s) => holdsCell(s, block.cell, block.top)))
      hover.push(ring(section.cells, section.top));
  }
  return { selected, hover };
}

const cellsKey = (cells: readonly Cell[]) => cells.map((c) => `${c.x},${c.y}`).join(' ');

function sameSubject(a: OutlineSubject, b: OutlineSubject): boolean {
  if (a.kind === 'object') return b.kind === 'object' && a.object === b.object;
  if (a.kind === 'copy') return b.kind === 'copy' && a.object === b.object;
  if (a.kind === 'placed') return b.kind === 'placed' && a.placed === b.placed;
  return (
    b.kind === 'cells' &&
    a.top === b.top &&
    a.ghost === b.ghost &&
    (a.cells === b.cells || cellsKey(a.cells) === cellsKey(b.cells))
  );
}

const sameList = (a: readonly OutlineSubject[], b: readonly OutlineSubject[]) =>
  a.length === b.length && a.every((s, i) => sameSubject(s, b[i]));

export function sameSubjects(a: OutlineSubjects, b: OutlineSubjects): boolean {
  return sameList(a.selected, b.selected) && sameList(a.hover, b.hover);
}

const objectKey = (o: LevelObject) => `${o.kind},${o.x},${o.y},${o.z},${layerOf(o.kind)}`;

/**
 * Which side of every face plane of a ring the camera is on, along one
 * axis: the faces a ring shows change only when this does. `u` is the
 * camera's coordinate less the ring's offset, measured so that the ring's
 * faces lie on the integers from `lo` − 1 to `hi`; beyond them every place
 * sees the same faces.
 */
function sideKey(u: number, lo: number, hi: number): string {
  if (u < lo - 1) return '<';
  if (u > hi) return '>';
  return Number.isInteger(u) ? `=${u}` : `${Math.floor(u)}`;
}

/** A ring's cells' extent in world columns and rows, kept per cell list. */
type Extent = readonly [number, number, number, number];
const extents = new WeakMap<
  readonly Cell[],
  { readonly area: ViewArea; readonly extent: Extent }
>();

function extentOf(cells: readonly Cell[], area: ViewArea): Extent {
  const kept = extents.get(cells);
  if (kept !== undefined && kept.area === area) return kept.extent;
  let xMin = Infinity;
  let xMax = -Infinity;
  let yMin = Infinity;
  let yMax = -Infinity;
  for (const c of cells) {
    xMin = Math.min(xMin, c.x);
    xMax = Math.max(xMax, c.x);
    yMin = Math.min(yMin, c.y);
    yMax = Math.max(yMax, c.y);
  }
  const extent: Extent = [area.x + xMin, area.x + xMax, -(area.y + yMax), -(area.y + yMin)];
  extents.set(cells, { area, extent });
  return extent;
}

/** A ghost ring's cells, to test against; kept per cell list, as the frame asks every time. */
const owned = new WeakMap<readonly Cell[], ReadonlySet<string>>();

function ownCells(cells: readonly Cell[]): ReadonlySet<string> {
  let set = owned.get(cells);
  if (set === undefined) owned.set(cells, (set = new Set(cells.map((c) => `${c.x},${c.y}`))));
  return set;
}

/** One resolved target with what its mask is built from, to tell an unchanged frame. */
interface Resolved {
  readonly target: OutlineTarget;
  readonly parts: readonly unknown[];
  /** The placing ghost or the tile ghost's ring: the guides run from it. */
  readonly ghost?: boolean;
}

/** The placed objects of a frame by object, and by place for objects the subjects still name by an older list. */
class PlacedLookup {
  private byObject = new Map<LevelObject, PlacedObject>();
  private byKey = new Map<string, PlacedObject>();
  private of: readonly PlacedObject[] | null = null;

  find(placed: readonly PlacedObject[], object: LevelObject): PlacedObject | null {
    if (this.of !== placed) {
      this.of = placed;
      this.byObject = new Map(placed.map((p) => [p.object, p]));
      this.byKey = new Map(placed.map((p) => [objectKey(p.object), p]));
    }
    return this.byObject.get(object) ?? this.byKey.get(objectKey(object)) ?? null;
  }
}

/**
 * The offset at which the frame draws the carried copy of an object: the
 * last object drawn beside the level's at the source's own place (the
 * carried copy comes after the copies just put down, which stand elsewhere).
 */
function copyOffset(shown: OutlineFrame['shown'], source: LevelObject): Vec3 | null {
  const extra = shown?.extra ?? [];
  const key = objectKey(source);
  for (let i = extra.length - 1; i >= 0; i--) {
    const o = extra[i];
    if (objectKey(o) !== key) continue;
    const offset = shown!.offsets.get(o);
    if (offset !== undefined) return offset;
  }
  return null;
}

function resolve(
  subjects: readonly OutlineSubject[],
  frame: OutlineFrame,
  area: ViewArea,
  lookup: PlacedLookup,
): Resolved[] {
  const out: Resolved[] = [];
  for (const s of subjects) {
    if (s.kind === 'placed') {
      out.push({ target: s.placed, parts: [s.placed], ghost: true });
      continue;
    }
    if (s.kind === 'copy') {
      const placed = lookup.find(frame.placed, s.object);
      const offset = placed === null ? null : copyOffset(frame.shown, s.object);
      // Without its copy drawn (not yet, or just put down) nothing is outlined.
      if (placed === null || offset === null) continue;
      const at: Vec3 = [
        placed.at[0] + offset[0],
        placed.at[1] + offset[1],
        placed.at[2] + offset[2],
      ];
      out.push({ target: { ...placed, at }, parts: [placed, ...at] });
      continue;
    }
    if (s.kind === 'object') {
      const placed = lookup.find(frame.placed, s.object);
      if (placed === null) continue;
      const shown = frame.shown === null ? placed : movedObject(placed, frame.shown);
      out.push({
        target: shown,
        parts: [placed, ...(shown === placed ? [] : [...shown.at, shown.spin])],
      });
      continue;
    }
    // A ring on blocks drawn apart (carried, settling, gliding) follows them.
    const carried = frame.carried;
    const apart =
      !s.ghost &&
      carried !== null &&
      frame.carriedOffset !== null &&
      s.cells.every((c) => carried.voxels.has(c.x, c.y, s.top));
    const model = apart ? carried : frame.drawn;
    const offset: Vec3 = apart ? frame.carriedOffset! : [0, 0, 0];
    const index = model.voxels;
    const own = s.ghost ? ownCells(s.cells) : null;
    const solid = (x: number, y: number, top: number) =>
      index.has(x, y, top) || (own !== null && top === s.top && own.has(`${x},${y}`));
    const [cx, cy, cz] = frame.camera;
    const [xLo, xHi, yLo, yHi] = extentOf(s.cells, area);
    const target: CellsTarget = apart
      ? { cells: s.cells, area, top: s.top, offset, solid }
      : { cells: s.cells, area, top: s.top, solid };
    out.push({
      target,
      ghost: s.ghost,
      parts: [
        s,
        model,
        ...offset,
        sideKey(cx - offset[0] - 0.5, xLo, xHi),
        sideKey(cy - offset[1] - 0.5, yLo, yHi),
        sideKey(cz - offset[2], s.top, s.top),
      ],
    });
  }
  return out;
}

const flatParts = (list: readonly Resolved[]) => list.flatMap((r) => [r.parts.length, ...r.parts]);

const sameParts = (a: readonly unknown[], b: readonly unknown[]) =>
  a.length === b.length && a.every((p, i) => p === b[i]);

const targetsOf = (r: readonly Resolved[]) => (r.length === 0 ? null : r.map((x) => x.target));

/** The targets of both outlines, and the ghost among the hovered ones. */
function frameOutlines(selected: readonly Resolved[], hover: readonly Resolved[]): FrameOutlines {
  return {
    selected: targetsOf(selected),
    hover: targetsOf(hover),
    ghost: targetsOf(hover.filter((r) => r.ghost === true)),
  };
}

/** The outline pass's targets of the subjects at one frame. */
export function outlineTargets(
  subjects: OutlineSubjects,
  frame: OutlineFrame,
  area: ViewArea,
): FrameOutlines {
  const lookup = new PlacedLookup();
  return frameOutlines(
    resolve(subjects.selected, frame, area, lookup),
    resolve(subjects.hover, frame, area, lookup),
  );
}

const NO_TARGETS: FrameOutlines = Object.freeze({ selected: null, hover: null, ghost: null });

export class ViewOutlines {
  private subjects: OutlineSubjects = NO_SUBJECTS;
  private shown: FrameOutlines = NO_TARGETS;
  private shownParts: readonly unknown[] = [];
  private readonly lookup = new PlacedLookup();
  private readonly settling = new SettlingRing();
  private sectionSelected = false;

  /** The subjects as now decided. */
  get current(): OutlineSubjects {
    return this.subjects;
  }

  /** Takes the state after an event in; answers whether the outlines changed (then redraw). */
  update(state: OutlineState): boolean {
    this.sectionSelected = state.selection.kind === 'section';
    const next = outlineSubjects(state, this.subjects);
    if (sameSubjects(next, this.subjects)) return false;
    this.subjects = next;
    return true;
  }

  /** The targets at a frame: the very same record while nothing they are built from changed. */
  at(frame: OutlineFrame, area: ViewArea): FrameOutlines {
    const subjects = this.settling.subjects(
      this.subjects,
      frame.ring ?? null,
      this.sectionSelected,
    );
    const selected = resolve(subjects.selected, frame, area, this.lookup);
    const hover = resolve(subjects.hover, frame, area, this.lookup);
    const parts = [subjects, area, ...flatParts(selected), -1, ...flatParts(hover)];
    if (sameParts(parts, this.shownParts)) return this.shown;
    this.shownParts = parts;
    this.shown = frameOutlines(selected, hover);
    return this.shown;
  }
}
