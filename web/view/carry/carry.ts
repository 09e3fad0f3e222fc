/**
 * Carrying, handles and copies: the pure maths of dragging things in the 3D view.
 *
 * A carry is one plain record (`Carry`): start it with `beginDrag` (or
 * `copyDrag` for a copy, pointer −1, already moved) and wrap it with
 * `objectCarry`, `sectionCarry`, `groupCarry`, `regionCarry` or `stretchDrag`;
 * `startDrag` finds the start points from the press's ray (`verticalAnchor`
 * says where a vertical drag measures its height).
 * On each pointer move the component casts its ray and calls
 * `followCarry(carry, page, ray, {draft, rules, forward})`, which answers the
 * next record, `blocked` (the "not-allowed" cursor), the `marks` to draw red
 * and the world offset `shown`, which the motion's `carryOffsetTo` (sections,
 * groups, regions) or `liftTo` (objects) glide toward; `carryState` answers
 * the same without a move. A ray that misses the planes keeps the last offset.
 * `CarryRules` takes the view's `landingOn`, `canStand` and `openWaterAt`
 * bound to its standing level.
 *
 * The pieces it is made of, by kind:
 * - object: `carryTarget(carry, rules)` with the view's `landingOn`,
 *   `canStand` and `openWaterAt` passed in `CarryRules`; `keepLastValid`;
 *   at the release `dropSpot`;
 * - section or group: `wallBy`, `wallCollisions` / `wallBlocked`,
 *   `keepLastVector`; at the release `wallDropVector`;
 * - region: `regionBy`;
 * - stretch: `stretchBy`, `stretchCollisions`, `keepLastStretch`; at the release
 *   `stretchTo`, and `stretchOutcome` for where the selection goes and the
 *   numbers the announcement speaks.
 *
 * Copies start at `copyStartPoint` (the pointer over the view, the menu's
 * point, or the selection's projected place). Handles: `moveKnobs` around
 * `objectCentre` / `sectionCentre` / `groupCentre`, `scaleKnobs` on the
 * section's faces, and `knobAt` for a press.
 *
 * Every coordinate these answer is finite and never −0.
 */
export { wallBlocked, wallCollisions, stretchCollisions, type Collisions } from './blocked';
export {
  COPY_POINTER,
  DRAG_THRESHOLD,
  ZERO_VECTOR,
  beginDrag,
  followPointer,
  type Axis,
  type Carry,
  type CellVector,
  type Drag,
  type ObjectCarry,
  type PagePoint,
  type RegionCarry,
  type StretchDrag,
  type WallCarry,
} from './carry-records';
export { groupCarry, objectCarry, regionCarry, sectionCarry, stretchDrag } from './carry-start';
export {
  carryState,
  followCarry,
  startDrag,
  verticalAnchor,
  type CarryContext,
  type CarryStep,
} from './carry-step';
export {
  carryTarget,
  dropSpot,
  keepLastValid,
  type CarryRules,
  type CarryTarget,
} from './carry-target';
export {
  cellPoint,
  copyDrag,
  copySourcePoint,
  copyStartPoint,
  type CanvasPoint,
  type CopySource,
} from './copy-start';
export { planePoint, verticalPoint, type GroundPoint, type Ray } from './drag-plane';
export {
  AXIS_COLORS,
  DIMMED_OPACITY,
  KNOB_HIT_RADIUS,
  MOVE_KNOB_DISTANCE,
  MOVE_KNOB_RADIUS,
  SCALE_KNOB_FILL,
  SCALE_KNOB_OFFSET,
  SCALE_KNOB_RADIUS,
  facePoint,
  groupCentre,
  knobAt,
  moveKnobs,
  objectCentre,
  scaleKnobs,
  sectionCentre,
  type KnobGrab,
  type MoveAxis,
  type MoveKnob,
  type ScaleKnob,
} from './handles';
export { stretchBy, stretchTo, keepLastStretch } from './stretch-by';
export { stretchOutcome, type StretchOutcome } from './stretch-outcome';
export { keepLastVector, regionBy, wallBy, wallDropVector } from './wall-by';
