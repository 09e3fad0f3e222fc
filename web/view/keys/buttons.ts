/**
 * The invisible buttons laid over every object ("Objects") and every block
 * section ("Blocks"), so that screen readers and the keyboard reach them.
 * Objects are keyed by spot and sections by their first cell and top, so a
 * redraw reuses the elements that stayed. Placing them over the canvas is
 * one batched pass (`button-places.ts`); `placeBox` says the same of one box.
 */
import { spotOf, type Cell, type Draft, type Spot } from '../../editor/document/public-api';
import type { LevelObject } from '../../levels/rules';
import type { ViewArea } from '../level-bounds';
import type { Vec3 } from '../sun';
import { lookOfObject } from '../meshes/objects';
import { objectParts, partsTop } from '../meshes/object-parts';
import { levelSections, sectionAt, sectionKey } from './sections';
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

/**
 * One button per object, in the level's order, over its cell from its
 * height up to its drawn top. They depend on the level only, so a new
 * selection remakes none of them (`selectedButtons` marks them).
 */
export function placedObjects(
  draft: Pick<Draft, 'area' | 'objects'>,
  height: (object: LevelObject) => number = drawnHeight,
): ObjectButton[] {
  const area = draft.area;
  return draft.objects.map((o) => {
    const spot = spotOf(o);
    const cx = area.x + o.x;
    const cy = -(area.y + o.y);
    return {
      key: spotKey(spot),
      spot,
      label: describeObject(o),
      box: {
        min: [cx - 0.5, cy - 0.5, o.z],
        max: [cx + 0.5, cy + 0.5, o.z + Math.max(MIN_HEIGHT, height(o))],
      },
    };
  });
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

/** One button per section, by top and first cell, over its cells' rectangle from top − 1 to top. */
export function placedSections(draft: Pick<Draft, 'area' | 'slabs'>): SectionButton[] {
  const area: ViewArea = draft.area;
  const sections = levelSections(draft.slabs, area.columns, area.rows);
  return sections.map((s) => {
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
  });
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
