/**
 * The editor's document: one immutable value per state of the level. Every
 * function answers its input itself when nothing changes, so callers test
 * "changed" by identity.
 */
import {
  CAMERA_DEFAULT,
  FOG_DEFAULT,
  SUN_DEFAULT,
  commonExposedFloor,
  compareObjects,
  layerOf,
  trimName,
  upgradeLegacyLooks,
  type EmptyLook,
  type FloorKind,
  type Layer,
  type LevelContent,
  type LevelObject,
  type Slab,
} from '../../levels/rules';
import { waterIfNeeded } from './area';

/** A rectangle of cells; `x` and `y` are its north-west corner. */
export interface Rect {
  readonly x: number;
  readonly y: number;
  readonly columns: number;
  readonly rows: number;
}

/** One cell, area-relative unless said otherwise. */
export interface Cell {
  readonly x: number;
  readonly y: number;
}

/** The place of one object: at most one object holds a spot. */
export interface Spot {
  readonly x: number;
  readonly y: number;
  readonly z: number;
  readonly layer: Layer;
}

/** The level being edited; `area.x` and `area.y` place it in the editor's own frame. */
export interface Draft {
  readonly name: string;
  readonly area: Rect;
  readonly empty: EmptyLook;
  readonly sun: number;
  readonly fog: number;
  readonly camera: number;
  readonly fill: FloorKind;
  readonly slabs: readonly Slab[];
  readonly objects: readonly LevelObject[];
}

const NEW_SIDE = 10;

/** A 10 × 10 cobblestone floor over void. */
export function newDraft(name: string): Draft {
  return {
    name,
    area: { x: 0, y: 0, columns: NEW_SIDE, rows: NEW_SIDE },
    empty: 'void',
    sun: SUN_DEFAULT,
    fog: FOG_DEFAULT,
    camera: CAMERA_DEFAULT,
    fill: 'cobblestone',
    slabs: [{ top: 0, rows: Array.from({ length: NEW_SIDE }, () => 'c'.repeat(NEW_SIDE)) }],
    objects: [],
  };
}

export function draftFromLevel(level: LevelContent): Draft {
  const slabs = tidySlabs(upgradeLegacyLooks(level.blocks));
  return waterIfNeeded({
    name: level.name,
    area: { x: 0, y: 0, columns: level.size.columns, rows: level.size.rows },
    empty: level.empty,
    sun: level.sun ?? SUN_DEFAULT,
    fog: level.fog ?? FOG_DEFAULT,
    camera: level.camera ?? CAMERA_DEFAULT,
    fill: level.fill ?? commonExposedFloor(slabs),
    slabs,
    objects: level.objects,
  });
}

/** The level to store, without its screenshot fields; an empty trimmed name takes the fallback. */
export function levelFromDraft(draft: Draft, id: string, fallback: string): LevelContent {
  const name = trimName(draft.name);
  return {
    format: 2,
    id,
    name: name === '' ? fallback : name,
    size: { columns: draft.area.columns, rows: draft.area.rows },
    empty: draft.empty,
    sun: draft.sun,
    fog: draft.fog,
    camera: draft.camera,
    fill: draft.fill,
    blocks: draft.slabs.map((slab) => ({ top: slab.top, rows: [...slab.rows] })),
    objects: draft.objects.map((object) => ({ ...object })),
  };
}

export function sameSlabs(a: readonly Slab[], b: readonly Slab[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const p = a[i];
    const q = b[i];
    if (p === q) continue;
    if (p.top !== q.top || p.rows.length !== q.rows.length) return false;
    for (let y = 0; y < p.rows.length; y++) if (p.rows[y] !== q.rows[y]) return false;
  }
  return true;
}

export function sameObject(a: LevelObject, b: LevelObject): boolean {
  return (
    a === b ||
    (a.kind === b.kind &&
      a.x === b.x &&
      a.y === b.y &&
      a.z === b.z &&
      a.facing === b.facing &&
      a.color === b.color)
  );
}

export function sameObjects(a: readonly LevelObject[], b: readonly LevelObject[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (!sameObject(a[i], b[i])) return false;
  return true;
}

export function sameArea(a: Rect, b: Rect): boolean {
  return a.x === b.x && a.y === b.y && a.columns === b.columns && a.rows === b.rows;
}

export function sameDraft(a: Draft, b: Draft): boolean {
  return (
    a === b ||
    (a.name === b.name &&
      sameArea(a.area, b.area) &&
      a.empty === b.empty &&
      a.sun === b.sun &&
      a.fog === b.fog &&
      a.camera === b.camera &&
      a.fill === b.fill &&
      sameSlabs(a.slabs, b.slabs) &&
      sameObjects(a.objects, b.objects))
  );
}

const BLOCK = /[^ ]/;

/** The slabs holding a block, by top ascending; the very same list when it already is so. */
export function tidySlabs(slabs: readonly Slab[]): Slab[] {
  const kept = slabs.filter((slab) => slab.rows.some((row) => BLOCK.test(row)));
  const sorted = kept.every((slab, i) => i === 0 || kept[i - 1].top <= slab.top)
    ? kept
    : [...kept].sort((a, b) => a.top - b.top);
  return sorted === kept && kept.length === slabs.length ? (slabs as Slab[]) : sorted;
}

export function spotOf(object: LevelObject): Spot {
  return { x: object.x, y: object.y, z: object.z, layer: layerOf(object.kind) };
}

export function objectInSpot(draft: Draft, spot: Spot): LevelObject | null {
  return (
    draft.objects.find(
      (o) => o.x === spot.x && o.y === spot.y && o.z === spot.z && layerOf(o.kind) === spot.layer,
    ) ?? null
  );
}

/** The objects in level order; the very same list when it already is. */
export function sortObjects(objects: readonly LevelObject[]): readonly LevelObject[] {
  for (let i = 1; i < objects.length; i++)
    if (compareObjects(objects[i - 1], objects[i]) > 0) return [...objects].sort(compareObjects);
  return objects;
}

/** The draft holding these objects in level order; the draft itself when they are its own. */
export function withObjects(draft: Draft, objects: readonly LevelObject[]): Draft {
  const sorted = sortObjects(objects);
  return sameObjects(sorted, draft.objects) ? draft : { ...draft, objects: sorted };
}
