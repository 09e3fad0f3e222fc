/**
 * The motion bookkeeping of each frame (step 3 of drawing): settles land or
 * end, holds and the sent record expire, finished glides and turns go.
 */
import { ORIGIN, glideAt, glideDone, glideToward, standing } from './glide';
import { NO_MOTION, catchingUp, type LevelInputs, type Motion } from './motion-state';
import { findSpot, inAreaOf } from './shown';
import { GLIDE_MS, LAND_MS } from './timing';
import { turnDone } from './turns';

export interface MotionFrame {
  readonly motion: Motion;
  /** Something ended: blocks and objects must be rebuilt. */
  readonly ended: boolean;
  /** Something still moves or waits: request another frame. */
  readonly running: boolean;
}

/**
 * One frame's bookkeeping at `now` with the inputs as they are. Under
 * reduced motion nothing survives but the sent record.
 */
export function motionFrame(
  motion: Motion,
  inputs: LevelInputs,
  now: number,
  reduced: boolean,
): MotionFrame {
  const sent = motion.sent !== null && catchingUp(motion, inputs, now) ? motion.sent : null;
  if (reduced) {
    // What is carried stays carried, only at its target at once.
    const snap = (g: Motion['carried']) => (g === null ? null : standing(g.to, now));
    const next = { ...NO_MOTION, sent, carried: snap(motion.carried), lifted: snap(motion.lifted) };
    const ended =
      motion.blocks !== null ||
      motion.settle !== null ||
      motion.turns.length > 0 ||
      motion.regionHold !== null ||
      motion.stretchHold !== null ||
      motion.copyHold !== null;
    return { motion: next, ended, running: sent !== null };
  }
  let ended = false;

  let blocks = motion.blocks;
  if (blocks !== null && !blocks.landed) {
    if (inputs.slabs !== blocks.slabs) {
      // Landed: glide from where the blocks are shown into their places.
      const shown = glideAt(blocks.glide, now);
      blocks = { ...blocks, landed: true, glide: glideToward(null, ORIGIN, now, false, shown) };
    } else if (now - blocks.time >= LAND_MS) blocks = null;
  } else if (blocks !== null && glideDone(blocks.glide, now)) blocks = null;
  if (blocks !== motion.blocks && blocks === null) ended = true;

  let settle = motion.settle;
  if (settle !== null) {
    const there = findSpot(
      inputs.objects,
      settle.kind,
      inAreaOf(settle.after, settle.origin, inputs.area),
    );
    if (there !== null) {
      if (settle.glideStart === null) settle = { ...settle, glideStart: now };
      else if (now - settle.glideStart >= GLIDE_MS) settle = null;
    } else {
      const left = findSpot(
        inputs.objects,
        settle.kind,
        inAreaOf(settle.before, settle.origin, inputs.area),
      );
      if (left === null || now - settle.time >= LAND_MS) settle = null;
    }
    if (settle === null) ended = true;
  }

  const turns = motion.turns.filter((t) => !turnDone(t, now));
  if (turns.length !== motion.turns.length) ended = true;

  const held = <T extends { time: number; slabs: LevelInputs['slabs'] }>(h: T | null) =>
    h !== null && (inputs.slabs !== h.slabs || now - h.time >= LAND_MS) ? null : h;
  const regionHold = held(motion.regionHold);
  const stretchHold = held(motion.stretchHold);
  let copyHold = motion.copyHold;
  if (copyHold !== null && (inputs.objects !== copyHold.objects || now - copyHold.time >= LAND_MS))
    copyHold = null;
  if (
    (regionHold === null && motion.regionHold !== null) ||
    (stretchHold === null && motion.stretchHold !== null) ||
    (copyHold === null && motion.copyHold !== null)
  )
    ended = true;

  const next: Motion = {
    sent,
    carried: motion.carried,
    lifted: motion.lifted,
    blocks,
    settle,
    turns: turns.length === motion.turns.length ? motion.turns : turns,
    regionHold,
    stretchHold,
    copyHold,
  };
  const gliding = (g: Motion['carried']) => g !== null && !glideDone(g, now);
  const running =
    sent !== null ||
    gliding(next.carried) ||
    gliding(next.lifted) ||
    blocks !== null ||
    settle !== null ||
    turns.length > 0 ||
    regionHold !== null ||
    stretchHold !== null ||
    copyHold !== null;
  return { motion: next, ended, running };
}
