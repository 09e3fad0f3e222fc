/**
 * The invisible buttons laid over every object ("Objects") and every block
 * section ("Blocks"), so that screen readers and the keyboard reach them.
 * Objects are keyed by spot and sections by their first cell and top, so a
 * redraw reuses the elements that stayed. Placing them over the canvas is
 * one batched pass (`button-places.ts`); `placeBox` says the same of one box.
 * A new level reuses the records of the objects and slabs it kept, so the
 * work after an edit follows what the edit changed.
 */
import { spotOf, type Cell, type Draft, type Spot } from '../../editor/document/public-api';
import type { LevelObject, Slab } from '../../levels/rules';
import type { ViewArea } from '../level-bounds';
import type { Vec3 } from '../sun';
import { lookOfObject } from '../meshes/objects';
import { objectParts, partsTop } from '../meshes/object-parts';
import { sectionAt, sectionKey, slabSections, slabsByTop, type ViewSection } from './sections';
import { membersOf, type Selection } from './selection';
import { describeObject, describeSection } from './texts';

/** A box in world coordinates (z up), as the scene's points. */
export interface WorldBox {
  readonly min: Vec3;
  readonly max: Vec3;
}

export interface ObjectButton {
  readonly key: string;
  readonly spot: Spot;
  readonly label: string;
  readonly box: WorldBox;
}

export interface SectionButton {
  readonly key: string;
  /** The section's first cell. */
  readonly cell: Cell;
  readonly top: number;
  /** Its cells as "x,y" separated by spaces. */
  readonly cells: string;
  readonly label: string;
  readonly box: WorldBox;
}

/**
 * Where a world point shows on the host, in CSS pixels (the camera's
 * `project` bound to the camera and size), or null when it lies behind the
 * camera.
 */
export type Project = (point: Vec3) => { readonly x: number; readonly y: number } | null;

/** Where a button goes over the canvas, in CSS pixels. */
export interface ButtonPlace {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

const MIN_HEIGHT = 0.2;
const drawnHeights = new Map<string, number>();

/** How tall the object is drawn above its base, at least 0.2. */
export function drawnHeight(object: LevelObject): number {
  const key = `${object.kind}/${object.color ?? ''}`;
  let height = drawnHeights.get(key);
  if (height === undefined) {
    height = Math.max(MIN_HEIGHT, partsTop(objectParts(lookOfObject(object))));
    drawnHeights.set(key, height);
  }
  return height;
}

export function spotKey(spot: Spot): string {
  return `${spot.x},${spot.y},${spot.z},${spot.layer}`;
}

/** What a list of records was made from: the area, and each record by what it stands for. */
interface MadeFrom<K, R> {
  readonly area: ViewArea;
  readonly height?: (object: LevelObject) => number;
  readonly records: ReadonlyMap<K, R>;
}

const objectsMadeFrom = new WeakMap<readonly ObjectButton[], MadeFrom<LevelObject, ObjectButton>>();
const sectionsMadeFrom = new WeakMap<
  readonly SectionButton[],
  MadeFrom<Slab, readonly SectionButton[]>
>();

const sameArea = (a: ViewArea, b: ViewArea) =>
  a.x === b.x && a.y === b.y && a.columns === b.columns && a.rows === b.rows;

/**
 * One button per object, in the level's order, over its cell from its
 * height up to its drawn top. They depend on the level only, so a new
 * selection remakes none of them (`selectedButtons` marks them). Given the
 * list made for the level before, an object it held, in the same area, keeps
 * its record; a level whose objects are all kept answers that list itself.
 */
export function placedObjects(
  draft: Pick<Draft, 'area' | 'objects'>,
  height: (object: LevelObject) => number = drawnHeight,
  before: readonly ObjectButton[] | null = null,
): readonly ObjectButton[] {
  const area = draft.area;
  const made = before === null ? undefined : objectsMadeFrom.get(before);
  const kept =
    made !== undefined && made.height === height && sameArea(made.area, area) ? made.records : null;
  const records = new Map<LevelObject, ObjectButton>();
  let all = before !== null && kept !== null && before.length === draft.objects.length;
  const buttons = draft.objects.map((o, i) => {
    let button = kept?.get(o);
    if (button === undefined) {
      const spot = spotOf(o);
      const cx = area.x + o.x;
      const cy = -(area.y + o.y);
      button = {
        key: spotKey(spot),
        spot,
        label: describeObject(o),
        box: {
          min: [cx - 0.5, cy - 0.5, o.z],
          max: [cx + 0.5, cy + 0.5, o.z + Math.max(MIN_HEIGHT, height(o))],
        },
      };
    }
    if (all && before![i] !== button) all = false;
    records.set(o, button);
    return button;
  });
  if (all) return before!;
  objectsMadeFrom.set(buttons, { area: { ...area }, height, records });
  return buttons;
}

/**
 * The keys of the buttons marked selected: the selected object's or
 * section's, or every member's of the selected group.
 */
export function selectedButtons(draft: Draft, selection: Selection): ReadonlySet<string> {
  const keys = new Set<string>();
  for (const m of membersOf(selection)) {
    if (m.kind === 'object') {
      keys.add(spotKey(m.spot));
      continue;
    }
    const first = sectionAt(draft, m.cell, m.top)?.cells[0];
    if (first !== undefined) keys.add(sectionKey(first, m.top));
  }
  return keys;
}

/**
 * One button per section, by top and first cell, over its cells' rectangle
 * from top − 1 to top. Sections depend on their own slab only: given the list
 * made for the level before, a slab it held, in the same area, keeps its
 * records, and in a changed slab a section that kept its cells and look keeps
 * its record; a level whose slabs are all kept answers that list itself.
 */
export function placedSections(
  draft: Pick<Draft, 'area' | 'slabs'>,
  before: readonly SectionButton[] | null = null,
): readonly SectionButton[] {
  const area: ViewArea = draft.area;
  const made = before === null ? undefined : sectionsMadeFrom.get(before);
  const kept = made !== undefined && sameArea(made.area, area) ? made.records : null;
  const oldByKey = new Map<string, SectionButton>();
  const records = new Map<Slab, readonly SectionButton[]>();
  const buttons: SectionButton[] = [];
  let all = kept !== null;
  const slabs = slabsByTop(draft.slabs);
  for (const slab of slabs) {
    let ofSlab = kept?.get(slab);
    if (ofSlab === undefined) {
      all = false;
      if (kept !== null && oldByKey.size === 0)
        for (const list of kept.values()) for (const b of list) oldByKey.set(b.key, b);
      ofSlab = slabSections(slab, area.columns, area.rows).map((s) => {
        const button = sectionButton(s, area);
        const old = oldByKey.get(button.key);
        return old !== undefined && old.cells === button.cells && old.label === button.label
          ? old
          : button;
      });
    }
    records.set(slab, ofSlab);
    for (const b of ofSlab) buttons.push(b);
  }
  if (all && before !== null && records.size === kept!.size && buttons.length === before.length)
    return before;
  sectionsMadeFrom.set(buttons, { area: { ...area }, records });
  return buttons;
}

function sectionButton(s: ViewSection, area: ViewArea): SectionButton {
  const first = s.cells[0];
  let x0 = first.x;
  let x1 = first.x;
  let y0 = first.y;
  let y1 = first.y;
  for (const c of s.cells) {
    if (c.x < x0) x0 = c.x;
    if (c.x > x1) x1 = c.x;
    if (c.y < y0) y0 = c.y;
    if (c.y > y1) y1 = c.y;
  }
  return {
    key: sectionKey(first, s.top),
    cell: first,
    top: s.top,
    cells: s.cells.map((c) => `${c.x},${c.y}`).join(' '),
    label: describeSection(s.look, first, s.top),
    box: {
      min: [area.x + x0 - 0.5, -(area.y + y1) - 0.5, s.top - 1],
      max: [area.x + x1 + 0.5, -(area.y + y0) + 0.5, s.top],
    },
  };
}

/**
 * The screen rectangle over a box's eight corners; null when a corner is
 * behind the camera or the box lies wholly outside the canvas.
 */
export function placeBox(
  box: WorldBox,
  project: Project,
  size: { readonly width: number; readonly height: number },
): ButtonPlace | null {
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const x of [box.min[0], box.max[0]])
    for (const y of [box.min[1], box.max[1]])
      for (const z of [box.min[2], box.max[2]]) {
        const p = project([x, y, z]);
        if (p === null || !Number.isFinite(p.x) || !Number.isFinite(p.y)) return null;
        if (p.x < left) left = p.x;
        if (p.x > right) right = p.x;
        if (p.y < top) top = p.y;
        if (p.y > bottom) bottom = p.y;
      }
  if (right < 0 || bottom < 0 || left > size.width || top > size.height) return null;
  return { left, top, width: right - left, height: bottom - top };
}

/** The versions a placement pass was made for. */
export interface PlacedFor {
  readonly viewVersion: number;
  readonly drawnVersion: number;
}

/** A pass is due after a frame that grew either version, or when the buttons changed. */
export function placementDue(
  last: PlacedFor | null,
  now: PlacedFor,
  buttonsChanged: boolean,
): boolean {
  return (
    buttonsChanged ||
    last === null ||
    now.viewVersion !== last.viewVersion ||
    now.drawnVersion !== last.drawnVersion
  );
}

/** Where the item menu opens for the context-menu key on a button: the middle of its bottom edge. */
export function menuPointOf(place: ButtonPlace): { readonly x: number; readonly y: number } {
  return { x: place.left + place.width / 2, y: place.top + place.height };
}
