/** Finding the objects a change moved together, by one shift, so they can glide from their old places. */
import type { LevelObject } from '../../levels/rules';
import type { CellVector } from '../carry/carry-records';

export interface MovedObject {
  /** The object as it was, in the new area's cells. */
  readonly before: LevelObject;
  /** The object of the new input it became. */
  readonly after: LevelObject;
}

export interface ObjectShift {
  readonly by: CellVector;
  readonly moved: readonly MovedObject[];
}

/** The objects of both inputs that are not in the other one. */
export interface ObjectChange {
  readonly disappeared: readonly LevelObject[];
  readonly appeared: readonly LevelObject[];
}

const keyOf = (o: LevelObject, by: CellVector = { x: 0, y: 0, z: 0 }) =>
  `${o.kind},${o.x + by.x},${o.y + by.y},${o.z + by.z},${o.facing},${o.color ?? ''}`;

/**
 * The objects that disappeared (the old ones shifted by the change of the
 * area's corner, `before.x − after.x` and the same for y) and those that appeared.
 */
export function objectChange(
  before: readonly LevelObject[],
  after: readonly LevelObject[],
  origin: { readonly x: number; readonly y: number },
): ObjectChange {
  const shifted =
    origin.x === 0 && origin.y === 0
      ? before
      : before.map((o) => ({ ...o, x: o.x + origin.x, y: o.y + origin.y }));
  const count = new Map<string, number>();
  for (const o of after) count.set(keyOf(o), (count.get(keyOf(o)) ?? 0) + 1);
  const disappeared: LevelObject[] = [];
  for (const o of shifted) {
    const n = count.get(keyOf(o)) ?? 0;
    if (n > 0) count.set(keyOf(o), n - 1);
    else disappeared.push(o);
  }
  const left = new Map<string, number>();
  for (const o of shifted) left.set(keyOf(o), (left.get(keyOf(o)) ?? 0) + 1);
  const appeared: LevelObject[] = [];
  for (const o of after) {
    const n = left.get(keyOf(o)) ?? 0;
    if (n > 0) left.set(keyOf(o), n - 1);
    else appeared.push(o);
  }
  return { disappeared, appeared };
}

/** Pairs every disappeared object moved by `by` with an appeared one of the same kind, facing and colour. */
function match(change: ObjectChange, by: CellVector): MovedObject[] {
  const waiting = new Map<string, LevelObject[]>();
  for (const o of change.appeared) {
    const list = waiting.get(keyOf(o));
    if (list) list.push(o);
    else waiting.set(keyOf(o), [o]);
  }
  const moved: MovedObject[] = [];
  for (const before of change.disappeared) {
    const after = waiting.get(keyOf(before, by))?.shift();
    if (after !== undefined) moved.push({ before, after });
  }
  return moved;
}

/**
 * One shift that carries every disappeared object onto an appeared object
 * of the same kind, facing and colour, with as many appeared as disappeared;
 * none otherwise. Candidates run from the first disappeared object to each
 * appeared object like it.
 *
 * With `given` (the shift of blocks that moved), the objects that moved by it
 * are answered, none when no object did: an object the move left behind or
 * took away keeps the others from gliding with their blocks no longer.
 */
export function findObjectShift(change: ObjectChange, given?: CellVector): ObjectShift | null {
  const { disappeared, appeared } = change;
  if (disappeared.length === 0) return null;
  if (given !== undefined) {
    const moved = match(change, given);
    return moved.length === 0 ? null : { by: given, moved };
  }
  if (appeared.length !== disappeared.length) return null;
  const first = disappeared[0];
  const like = (o: LevelObject) =>
    o.kind === first.kind && o.facing === first.facing && (o.color ?? '') === (first.color ?? '');
  const seen = new Set<string>();
  for (const o of appeared) {
    if (!like(o)) continue;
    const by = { x: o.x - first.x + 0, y: o.y - first.y + 0, z: o.z - first.z + 0 };
    const k = `${by.x},${by.y},${by.z}`;
    if (seen.has(k) || (by.x === 0 && by.y === 0 && by.z === 0)) continue;
    seen.add(k);
    const moved = match(change, by);
    if (moved.length === disappeared.length) return { by, moved };
  }
  return null;
}
