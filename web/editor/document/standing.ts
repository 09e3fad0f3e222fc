/**
 * The editor's standing rule. Unlike the level rules' check it knows whether
 * a skipping stone may keep floating: one stored floating keeps its place
 * while blocks change around it, but none is newly put on open water.
 */
import {
  MAX_OBJECT_Z,
  isHero,
  isRock,
  isWaterOnlyKind,
  type LevelObject,
  type ObjectKind,
} from '../../levels/rules';
import type { Draft, Spot } from './draft';
import { codeAt, type BlockGrid } from './grid';

/** Whether a block stands at that height of the cell in question. */
export type BlockTest = (height: number) => boolean;
/** Whether an object of a kind passing the test is at that height of the cell in question. */
export type ObjectTest = (kind: (kind: ObjectKind) => boolean, height: number) => boolean;

const noObjects: ObjectTest = () => false;
const isLilyPad = (kind: ObjectKind) => kind === 'lily-pad';

export function standsOn(
  kind: ObjectKind,
  block: BlockTest,
  z: number,
  water: boolean,
  object: ObjectTest,
  keepFloating: boolean,
): boolean {
  const openWater = z === 0 && !block(0) && !block(1);
  if (isWaterOnlyKind(kind)) return openWater;
  if (block(z) && !block(z + 1)) return true;
  if (water && openWater && (isRock(kind) || (kind === 'skip-stone' && keepFloating))) return true;
  if (water && openWater && (kind === 'skip-stone' || isHero(kind)) && object(isLilyPad, 0))
    return true;
  return (
    kind === 'skip-stone' &&
    z <= MAX_OBJECT_Z &&
    !block(z) &&
    !block(z + 1) &&
    object(isRock, z - 1)
  );
}

/** The block test of one cell of a slab list. */
export function slabBlockTest(draft: Draft, x: number, y: number): BlockTest {
  return (height) => {
    const slab = draft.slabs.find((s) => s.top === height);
    const code = slab?.rows[y]?.[x];
    return code !== undefined && code !== ' ';
  };
}

/** The object test of one cell over a list of objects. */
export function objectTestOf(objects: readonly LevelObject[], x: number, y: number): ObjectTest {
  return (test, height) =>
    objects.some((o) => o.x === x && o.y === y && o.z === height && test(o.kind));
}

export function canStandAt(draft: Draft, kind: ObjectKind, spot: Spot): boolean {
  const { x, y, z } = spot;
  if (x < 0 || y < 0 || x >= draft.area.columns || y >= draft.area.rows) return false;
  if (z < 0 || z > MAX_OBJECT_Z) return false;
  return standsOn(
    kind,
    slabBlockTest(draft, x, y),
    z,
    draft.empty === 'water',
    objectTestOf(draft.objects, x, y),
    false,
  );
}

/** Whether `rider` stands on `base` in the same cell, one level deep. */
function ridesOn(rider: LevelObject, base: LevelObject): boolean {
  if (rider.x !== base.x || rider.y !== base.y) return false;
  if (isRock(base.kind)) return rider.kind === 'skip-stone' && rider.z === base.z + 1;
  if (base.kind === 'lily-pad')
    return (rider.kind === 'skip-stone' || isHero(rider.kind)) && rider.z === base.z;
  return false;
}

/** The objects, not among the given ones, standing on one of them. */
export function ridersOf(
  given: readonly LevelObject[],
  all: readonly LevelObject[],
): LevelObject[] {
  const bases = given.filter((o) => isRock(o.kind) || o.kind === 'lily-pad');
  if (bases.length === 0) return [];
  const givenSet = new Set(given);
  const byCell = new Map<number, LevelObject[]>();
  for (const base of bases) {
    const key = cellNumber(base.x, base.y);
    const list = byCell.get(key);
    if (list) list.push(base);
    else byCell.set(key, [base]);
  }
  return all.filter(
    (o) =>
      !givenSet.has(o) && (byCell.get(cellNumber(o.x, o.y))?.some((b) => ridesOn(o, b)) ?? false),
  );
}

/** Whether the object fills the block position at that top. */
export function occupiesTop(object: LevelObject, top: number): boolean {
  return object.z === top - 1 || (isWaterOnlyKind(object.kind) && object.z === top);
}

/**
 * A number for a cell of objects or blocks near the area; unique for cells
 * within a few hundred of the origin either way, which every edit stays in.
 */
export function cellNumber(x: number, y: number): number {
  return (y + 512) * 2048 + (x + 512);
}

/** The objects by cell, for tests that look at one cell many times. */
export function objectsByCell(objects: readonly LevelObject[]): Map<number, LevelObject[]> {
  const byCell = new Map<number, LevelObject[]>();
  for (const o of objects) {
    const key = cellNumber(o.x, o.y);
    const list = byCell.get(key);
    if (list) list.push(o);
    else byCell.set(key, [o]);
  }
  return byCell;
}

function objectTestIn(byCell: Map<number, LevelObject[]>, x: number, y: number): ObjectTest {
  const here = byCell.get(cellNumber(x, y));
  if (here === undefined) return noObjects;
  return (test, height) => here.some((o) => o.z === height && test(o.kind));
}

function gridBlockTest(grid: BlockGrid, x: number, y: number): BlockTest {
  return (height) => codeAt(grid, x, y, height) !== null;
}

const isRiderKind = (kind: ObjectKind) => kind === 'skip-stone' || isHero(kind);

/**
 * The objects that still stand on the grid: every non-rider by itself, then
 * every rider on the surviving non-riders and the riders. The very same list
 * when all stand.
 */
export function keepStanding(
  objects: readonly LevelObject[],
  grid: BlockGrid,
  water: boolean,
  keepFloating: (object: LevelObject) => boolean,
): readonly LevelObject[] {
  const bases = objects.filter(
    (o) =>
      !isRiderKind(o.kind) &&
      standsOn(o.kind, gridBlockTest(grid, o.x, o.y), o.z, water, noObjects, keepFloating(o)),
  );
  const byCell = objectsByCell([...bases, ...objects.filter((o) => isRiderKind(o.kind))]);
  const keptBases = new Set(bases);
  const kept = objects.filter((o) =>
    isRiderKind(o.kind)
      ? standsOn(
          o.kind,
          gridBlockTest(grid, o.x, o.y),
          o.z,
          water,
          objectTestIn(byCell, o.x, o.y),
          keepFloating(o),
        )
      : keptBases.has(o),
  );
  return kept.length === objects.length ? objects : kept;
}
