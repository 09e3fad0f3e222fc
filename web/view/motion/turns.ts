/**
 * Turned objects spin into their new facing. An object is drawn at its new
 * facing plus what is left of its spin, easing to nothing in `TURN_MS`; a
 * second turn before the first ended goes on from where the first had got to.
 */
import type { Facing, LevelObject, ObjectKind } from '../../levels/rules';
import { TURN_MS, easeOut } from './timing';

/** A facing's angle in degrees, counter-clockwise seen from above. */
export const FACING_ANGLE: Readonly<Record<Facing, number>> = {
  north: 0,
  west: 90,
  south: 180,
  east: 270,
};

/** The angle wrapped into [−180°, 180°): a half turn spins −180°, as the camera's yaw does. */
export function wrapAngle(degrees: number): number {
  const wrapped = ((((degrees + 180) % 360) + 360) % 360) - 180;
  return wrapped + 0;
}

export interface Turn {
  readonly kind: ObjectKind;
  readonly x: number;
  readonly y: number;
  readonly z: number;
  /** The facing it turns to. */
  readonly facing: Facing;
  /** The signed spin in degrees from where it was shown to its facing. */
  readonly angle: number;
  readonly start: number;
}

/** The degrees still to spin at `now`: added back to the facing's angle when drawing. */
export function turnLeft(turn: Turn, now: number): number {
  const k = (now - turn.start) / TURN_MS;
  return k >= 1 ? 0 : turn.angle * (1 - easeOut(k)) + 0;
}

/** The degrees to add to the object's facing angle when drawing it: the spin turned back. */
export function turnOffset(turn: Turn, now: number): number {
  return -turnLeft(turn, now) + 0;
}

export function turnDone(turn: Turn, now: number): boolean {
  return now - turn.start >= TURN_MS;
}

const placeKey = (o: { kind: ObjectKind; x: number; y: number; z: number }) =>
  `${o.kind},${o.x},${o.y},${o.z}`;

export function turnOf(turns: readonly Turn[], object: LevelObject): Turn | null {
  const key = placeKey(object);
  return turns.find((t) => placeKey(t) === key && t.facing === object.facing) ?? null;
}

/**
 * The turns after a change of the objects: each object whose kind, place and
 * colour stayed but whose facing changed starts one, taking on what remained
 * of its unfinished turn; unfinished turns of objects left as they were go on.
 * `before` is in the new area's cells.
 */
export function startTurns(
  turns: readonly Turn[],
  before: readonly LevelObject[],
  after: readonly LevelObject[],
  now: number,
): Turn[] {
  const was = new Map<string, LevelObject>();
  for (const o of before) was.set(`${placeKey(o)},${o.color ?? ''}`, o);
  const out: Turn[] = [];
  for (const o of after) {
    const old = was.get(`${placeKey(o)},${o.color ?? ''}`);
    if (old === undefined) continue;
    const running = turnOf(turns, old);
    const left = running === null ? 0 : turnLeft(running, now);
    if (old.facing !== o.facing) {
      const angle = wrapAngle(FACING_ANGLE[o.facing] - FACING_ANGLE[old.facing]) + left;
      out.push({ kind: o.kind, x: o.x, y: o.y, z: o.z, facing: o.facing, angle, start: now });
    } else if (running !== null && left !== 0) out.push(running);
  }
  return out;
}
