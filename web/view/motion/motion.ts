/**
 * View motion: glides, settles, turns and holds, pure over the frame's time.
 *
 * The view keeps one `Motion` (start with `NO_MOTION`) and replaces it with
 * what these functions answer. Times are the frame's clock in milliseconds;
 * `reduced` is the reduced-motion preference. Cells are area-relative;
 * offsets are in world units (rows run against world y).
 *
 * What the component calls:
 * - before every emitted edit: `sending(motion, inputs, now)`; `catchingUp`
 *   then holds while both `slabs` and `objects` are still the values sent
 *   (hover outlines, group tidying and the capture wait on it);
 * - at drawing step 3: `motionFrame(motion, inputs, now, reduced)` →
 *   {motion, ended (mark blocks and objects dirty), running (request a frame)};
 *   then `motionShown(motion, inputs, now)` for what to draw: blocks drawn
 *   apart (`hidden` from the level, `apart` at `offset`, the moving ring),
 *   object offsets and spins by input object, held copies, the carried and
 *   lifted offsets, the region and stretch holds;
 * - when the objects are rebuilt: `objectsChanged(motion, {before, after}, now, reduced)`
 *   (turns, a group move by `findObjectShift`, a single move);
 * - when `slabs` or `area` change: `blocksChanged(motion, {before, after}, now, reduced, selectedRing)`
 *   (`findBlockShift`; pass the scene model's `BlockIndex` as `index` to share it).
 *
 * What the carrying code calls:
 * - while carrying: `carryOffsetTo` (sections, groups, regions) or `liftTo`
 *   (objects; `copy` starts at the target), read back by `carriedOffset` / `liftedOffset`;
 *   `endCarry` when a carry ends without an edit;
 * - at each drop, after `sending`: `dropBlocks` (section, group, region blocks;
 *   also for a zero vector, which glides back), `dropObject`, `holdRegion`,
 *   `holdStretch`, `holdCopies`.
 */
export { findBlockShift, wholeFractions, type BlockLayers, type BlockShift } from './block-shift';
export { blocksChanged, objectsChanged, type IndexedInputs, type InputChange } from './changes';
export {
  carriedOffset,
  carryOffsetTo,
  dropBlocks,
  dropObject,
  endCarry,
  holdCopies,
  holdRegion,
  holdStretch,
  liftTo,
  liftedOffset,
  type BlocksDrop,
} from './drops';
export { motionFrame, type MotionFrame } from './frame';
export { glideAt, glideDone, glideToward, type Glide } from './glide';
export {
  NO_MOTION,
  catchingUp,
  sending,
  worldOf,
  type BlocksApart,
  type CopyHold,
  type LevelInputs,
  type Motion,
  type ObjectSettle,
  type Origin,
  type RegionHold,
  type Ring,
  type Sent,
  type StretchHold,
} from './motion-state';
export {
  findObjectShift,
  objectChange,
  type MovedObject,
  type ObjectChange,
  type ObjectShift,
} from './object-shift';
export { motionShown, type BlocksShown, type MotionShown } from './shown';
export { GLIDE_MS, LAND_MS, TURN_MS, easeOut } from './timing';
export { FACING_ANGLE, startTurns, turnLeft, turnOffset, wrapAngle, type Turn } from './turns';
