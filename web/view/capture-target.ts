/**
 * The level view as the capture sees it: its renderer, scene, frame loop and
 * camera fit behind the narrow target of `capture.ts`. Every flag is read
 * when the capture asks, since it waits between its passes and the view may
 * be destroyed, lose its context or start a gesture meanwhile.
 */
import type { CaptureRenderer, CaptureTarget } from './capture';
import { placeCamera } from './camera';
import type { FrameLoop } from './frame/frame-loop';
import type { MotionCell } from './frame/frame-motion';
import type { ViewScene } from './frame/view-scene';
import type { LevelBounds } from './level-bounds';
import { catchingUp, type LevelInputs } from './motion/motion';

const NO_BOUNDS: LevelBounds = { xMin: 0, xMax: 0, yMin: 0, yMax: 0, zMin: 0, zMax: 0 };

/** What the view hands the capture; each function is asked anew at every read. */
export interface ViewCaptureParts {
  renderer(): CaptureRenderer | null;
  scene(): ViewScene | null;
  loop(): FrameLoop | null;
  started(): boolean;
  destroyed(): boolean;
  /** No WebGL, or the context is lost. */
  problem(): boolean;
  /** A pointer gesture (a carry, a paint, an orbit …) runs. */
  gesture(): boolean;
  /** The view's one motion record, where the editing notes each edit it sends. */
  readonly motion: MotionCell;
  /** The level inputs as they stand. */
  inputs(): LevelInputs;
  /** The level's camera angle in degrees. */
  angle(): number;
  /** The frame clock in ms. */
  now(): number;
}

/** The capture's target over the view's parts. */
export function viewCaptureTarget(parts: ViewCaptureParts): CaptureTarget {
  return {
    get renderer() {
      return parts.renderer();
    },
    get scene() {
      return parts.scene()?.scene ?? EMPTY_SCENE;
    },
    get started() {
      return parts.started();
    },
    get destroying() {
      return parts.destroyed();
    },
    get problem() {
      return parts.problem();
    },
    get gestureUnderway() {
      return parts.gesture();
    },
    get stillMoving() {
      return parts.loop()?.moving ?? false;
    },
    get catchingUp() {
      return catchingUp(parts.motion.current, parts.inputs(), parts.now());
    },
    get marks() {
      return parts.scene()?.marks ?? [];
    },
    get bounds() {
      return parts.loop()?.model?.bounds ?? NO_BOUNDS;
    },
    get angle() {
      return parts.angle();
    },
    drawFrame: () => parts.loop()?.drawFrame(),
    // The fit lays the ground and water planes (and the grid's fade) under
    // the picture's camera too: left where the user's orbit, pan and zoom
    // put them, the picture would show the ground cut off or faded wrongly.
    // The frame after the capture lays them back for the screen.
    placeCamera: (camera, box, fitAngle, pose, aspect, far) => {
      placeCamera(camera, box, fitAngle, pose, aspect, far, parts.scene()?.planes);
    },
    viewChanged: () => parts.loop()?.mark('size', 'camera'),
  };
}

/** A scene with nothing to hide, for a view that has none yet. */
const EMPTY_SCENE = { traverse: () => {} } as unknown as CaptureTarget['scene'];
