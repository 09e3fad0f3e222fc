/**
 * What the view starts when its inputs change: turns and moves of objects
 * (`objectsChanged`, at each rebuild of the objects) and the glide of moved
 * blocks (`glideMoved`, when `slabs` or `area` change).
 */
import { BlockIndex, sameArea, spotOf } from '../../editor/document/public-api';
import type { LevelObject } from '../../levels/rules';
import { findBlockShift } from './block-shift';
import { ORIGIN, glideAt, glideToward, subtractPoints } from './glide';
import { worldOf, type LevelInputs, type Motion, type Ring } from './motion-state';
import { findObjectShift, objectChange } from './object-shift';
import { startTurns } from './turns';

/** Inputs with the block index the scene already built for their slabs, when there is one. */
export interface IndexedInputs extends LevelInputs {
  readonly index?: BlockIndex;
}

/** The inputs as last drawn and as they came. */
export interface InputChange {
  readonly before: IndexedInputs;
  readonly after: IndexedInputs;
}

const originChange = ({ before, after }: InputChange) => ({
  x: before.area.x - after.area.x,
  y: before.area.y - after.area.y,
});

function shifted(objects: readonly LevelObject[], by: { x: number; y: number }): LevelObject[] {
  return objects.map((o) =>
    by.x === 0 && by.y === 0 ? o : { ...o, x: o.x + by.x, y: o.y + by.y },
  );
}

/** Turns, then a group move, else a single move of the objects; nothing under reduced motion. */
export function objectsChanged(
  motion: Motion,
  change: InputChange,
  now: number,
  reduced: boolean,
): Motion {
  if (reduced) return motion;
  const { before, after } = change;
  const origin = originChange(change);
  const old = shifted(before.objects, origin);
  let next: Motion = { ...motion, turns: startTurns(motion.turns, old, after.objects, now) };
  const quiet =
    next.blocks === null &&
    next.settle === null &&
    next.regionHold === null &&
    next.stretchHold === null &&
    next.carried === null &&
    next.lifted === null;
  if (!quiet) return next;
  const moves = objectChange(before.objects, after.objects, origin);
  if (moves.disappeared.length > 1 && before.slabs === after.slabs) {
    const shift = findObjectShift(moves);
    if (shift !== null)
      return {
        ...next,
        blocks: {
          cause: 'shift',
          blocks: [],
          from: [],
          origin: { x: after.area.x, y: after.area.y },
          objects: shift.moved,
          by: shift.by,
          ring: null,
          time: now,
          slabs: after.slabs,
          landed: true,
          glide: glideToward(null, ORIGIN, now, false, subtractPoints(ORIGIN, worldOf(shift.by))),
        },
      };
  }
  const single =
    before.objects.length === after.objects.length &&
    moves.disappeared.length === 1 &&
    moves.appeared.length === 1 &&
    moves.disappeared[0].kind === moves.appeared[0].kind;
  if (single) {
    const [gone] = moves.disappeared;
    const [came] = moves.appeared;
    next = {
      ...next,
      settle: {
        kind: came.kind,
        before: spotOf(gone),
        after: spotOf(came),
        origin: { x: after.area.x, y: after.area.y },
        shown: ORIGIN,
        time: now,
        glideStart: null,
      },
    };
  }
  return next;
}

/**
 * The glide of blocks that moved together (`glideMoved`): drawn apart at
 * their old places, or on from where the same blocks are shown gliding,
 * and gliding to their new places with the objects that moved along.
 * Nothing under reduced motion, while a region or stretch is held, while
 * something is carried, or while a dropped section waits for its edit
 * (it glides into place itself).
 */
export function blocksChanged(
  motion: Motion,
  change: InputChange,
  now: number,
  reduced: boolean,
  selected: Ring | null = null,
): Motion {
  if (reduced) return motion;
  if (motion.regionHold !== null || motion.stretchHold !== null) return motion;
  if (motion.carried !== null || motion.lifted !== null) return motion;
  const { before, after } = change;
  // A drop glides into place itself once its edit lands, whichever runs first.
  const drop = motion.blocks?.cause === 'drop' ? motion.blocks : null;
  if (drop !== null && (!drop.landed || drop.slabs === before.slabs)) return motion;
  if (before.slabs === after.slabs && sameArea(before.area, after.area)) return motion;
  const shift = findBlockShift(
    { index: before.index ?? new BlockIndex(before.slabs), area: before.area },
    { index: after.index ?? new BlockIndex(after.slabs), area: after.area },
  );
  if (shift === null) return motion;
  const by = worldOf(shift.by);
  const movedKeys = new Set(shift.moved.map((b) => `${b.x},${b.y},${b.top}`));
  let from = subtractPoints(ORIGIN, by);
  const running = motion.blocks;
  if (running !== null && running.blocks.length > 0) {
    // The same blocks gliding already: go on from where they are shown.
    const dx = running.origin.x - after.area.x;
    const dy = running.origin.y - after.area.y;
    const same =
      running.blocks.length === shift.moved.length &&
      running.blocks.every((b) =>
        movedKeys.has(`${b.x + dx + shift.by.x},${b.y + dy + shift.by.y},${b.top + shift.by.z}`),
      );
    if (same) from = subtractPoints(glideAt(running.glide, now), by);
  }
  const objects =
    findObjectShift(objectChange(before.objects, after.objects, originChange(change)), shift.by)
      ?.moved ?? [];
  const ring =
    selected !== null && selected.cells.every((c) => movedKeys.has(`${c.x},${c.y},${selected.top}`))
      ? selected
      : null;
  return {
    ...motion,
    blocks: {
      cause: 'shift',
      blocks: shift.moved,
      from: shift.moved.map((b) => ({
        x: b.x - shift.by.x,
        y: b.y - shift.by.y,
        top: b.top - shift.by.z,
      })),
      origin: { x: after.area.x, y: after.area.y },
      objects,
      by: shift.by,
      ring,
      time: now,
      slabs: after.slabs,
      landed: true,
      glide: glideToward(null, ORIGIN, now, false, from),
    },
  };
}
