/**
 * The level's standard picture: the view drawn once at 1280 × 720 from the
 * level's own camera angle, straight from the south and fitted to the whole
 * level, without the marks of work in progress (overlays, guides, ghosts).
 */
import { PerspectiveCamera, Vector2, type Object3D, type WebGLRenderer } from 'three';

import type { LevelBounds } from './level-bounds';

export const CAPTURE_WIDTH = 1280;
export const CAPTURE_HEIGHT = 720;
const CAPTURE_ASPECT = CAPTURE_WIDTH / CAPTURE_HEIGHT;
const CAPTURE_FOV = 35;
const CAPTURE_NEAR = 0.2;
/** Frames drawn after the first while glides and settles finish, and the pause before each. */
const CATCH_UP_PASSES = 12;
const CATCH_UP_PAUSE_MS = 50;
/** Every scene object whose name starts so is a ghost of something about to be placed. */
const GHOST_PREFIX = 'ghost';

/** Where the camera looks from, in degrees, as a factor and in world units. */
export interface CameraPose {
  readonly yaw: number;
  readonly pitch: number;
  readonly zoom: number;
  readonly pan: readonly [number, number];
}

/** Picks the far plane from the fit that placed the camera. */
export type FarRule = (fit: { readonly far: number }) => number;

/** The fit's own far plane: what the picture's camera uses. */
export const fitOwnFar: FarRule = (fit) => fit.far;

/** What the capture asks of the renderer. */
export type CaptureRenderer = Pick<
  WebGLRenderer,
  'domElement' | 'getPixelRatio' | 'setPixelRatio' | 'getSize' | 'setSize' | 'render'
>;

/** The part of the level view that the capture needs. */
export interface CaptureTarget {
  /** The view's renderer, null before it has one. */
  readonly renderer: CaptureRenderer | null;
  readonly scene: Object3D;
  readonly started: boolean;
  readonly destroying: boolean;
  /** No WebGL, or the context is lost. */
  readonly problem: boolean;
  readonly gestureUnderway: boolean;
  /** The frame just drawn asked for another: a glide, settle, ease or ripple runs (the water's timer doesn't count). */
  readonly stillMoving: boolean;
  /** An edit the view sent has not come back as its input yet. */
  readonly catchingUp: boolean;
  /** The overlay mesh and its lines, the carried overlay mesh and its lines, and the guide lines. */
  readonly marks: readonly (Object3D | null)[];
  /** The level model's bounds. */
  readonly bounds: LevelBounds;
  /** The level's camera angle in degrees. */
  readonly angle: number;
  /** Draws one frame now, as the frame loop would. */
  drawFrame(): void;
  /** The view's camera fit: places `camera` to show `box`. */
  placeCamera(
    camera: PerspectiveCamera,
    box: LevelBounds,
    fitAngle: number,
    pose: CameraPose,
    aspect: number,
    far: FarRule,
  ): void;
  /** Marks the size and the camera as changed and asks for a frame. */
  viewChanged(): void;
}

const canDraw = (t: CaptureTarget) =>
  t.started && !t.destroying && t.renderer !== null && !t.problem && !t.gestureUnderway;

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * A PNG of 1280 × 720 pixels of the level as its camera angle shows it, or
 * null when the view can't draw now (or the drawing or the encoding failed).
 */
export async function captureView(target: CaptureTarget): Promise<Blob | null> {
  // Let glides and settles finish first, so the picture shows where things end up.
  for (let pass = 0; ; pass++) {
    if (!canDraw(target)) return null;
    target.drawFrame();
    if ((!target.stillMoving && !target.catchingUp) || pass >= CATCH_UP_PASSES) break;
    await pause(CATCH_UP_PAUSE_MS);
  }
  const renderer = target.renderer!;
  const hidden = hideMarks(target);
  const ratio = renderer.getPixelRatio();
  const size = renderer.getSize(new Vector2());
  let png: Promise<Blob | null> = Promise.resolve(null);
  try {
    renderer.setPixelRatio(1);
    renderer.setSize(CAPTURE_WIDTH, CAPTURE_HEIGHT, false);
    const camera = new PerspectiveCamera(CAPTURE_FOV, CAPTURE_ASPECT, CAPTURE_NEAR);
    const box = { ...target.bounds, zMin: Math.min(target.bounds.zMin, -1) };
    const pose: CameraPose = { yaw: 0, pitch: target.angle, zoom: 1, pan: [0, 0] };
    target.placeCamera(camera, box, target.angle, pose, CAPTURE_ASPECT, fitOwnFar);
    camera.updateProjectionMatrix();
    // Drawn to the canvas, not to a target: only there does three apply tone
    // mapping and the output colour space. The drawing buffer lasts only for
    // this task, so the PNG is asked for in it too.
    renderer.render(target.scene, camera);
    png = canvasPng(renderer.domElement);
  } catch {
    png = Promise.resolve(null);
  } finally {
    // Put the on-screen view back before the PNG arrives: the engines take
    // their copy when asked, and the window must never show the capture.
    for (let i = hidden.length - 1; i >= 0; i--) hidden[i][0].visible = hidden[i][1];
    renderer.setPixelRatio(ratio);
    renderer.setSize(size.x, size.y, false);
    target.viewChanged();
  }
  return png;
}

/** Hides the marks and every ghost; answers each one with the visibility it had. */
function hideMarks(target: CaptureTarget): [Object3D, boolean][] {
  const hidden: [Object3D, boolean][] = [];
  const hide = (object: Object3D) => {
    hidden.push([object, object.visible]);
    object.visible = false;
  };
  for (const mark of target.marks) if (mark) hide(mark);
  target.scene.traverse((object) => {
    if (object.name.startsWith(GHOST_PREFIX)) hide(object);
  });
  return hidden;
}

function canvasPng(canvas: HTMLCanvasElement): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
}
