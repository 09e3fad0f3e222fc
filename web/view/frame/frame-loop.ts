/**
 * The level view's frame loop: what changed since the last frame, at most
 * one pending frame, and the frame's steps in their order. The scene, the
 * camera, the clock and the motion are handed in, so the loop runs the same
 * over three's meshes and over recording stand-ins.
 *
 * What the pointer, key and motion code uses (through `LevelView`):
 * - `model`: the scene model (with its `BlockIndex`) of the current slabs,
 *   area and empty look, the very one the frame draws; `placedObjects`.
 * - Set `ghost`, `path`, `overlays` or `outlines`, then
 *   `mark('ghost' | 'belts' | 'overlays')` (or `invalidate()` for outlines).
 *   Outlines that follow what the frame moves come from `outlinesAt`, asked
 *   at step 12 when set; the guides run from those same targets (step 13):
 *   the ghost among them, else the selected ones.
 * - A `FrameMotion` passed in at construction: its `step(now, inputs, model)`
 *   runs as step 3 and says what became stale, whether it still moves, the
 *   level to draw without the blocks drawn apart, those blocks at their
 *   offset, and the objects moved or spun (steps 4 and 5).
 * - `viewVersion` and `drawnVersion`: signals the buttons and handles follow.
 * - `releaseRipple()` when the undo key held for the ripple is let go.
 */
import { signal } from '@angular/core';
import { PerspectiveCamera, Vector3 } from 'three';

import type { EmptyLook, LevelObject, Slab } from '../../levels/rules';
import type { LevelBounds, ViewArea } from '../level-bounds';
import {
  guideTarget,
  sameGuideTarget,
  type GuideSources,
  type GuideTarget,
} from '../marks/guide-target';
import type { OutlineSelection } from '../marks/outline-pass';
import type { OverlayMarks } from '../marks/overlay';
import { objectGround, sameObjectGround, type PlacedObject } from '../meshes/objects';
import type { Ring } from '../motion/motion';
import type { Vec3 } from '../sun';
import { sceneModel, type SceneModel } from '../meshes/scene-model';
import type { PathCell } from '../../editor/edits/public-api';
import { themeLook, type ReadVariable, type Theme, type ThemeLook } from './theme-colors';

/** The parts of a frame that a change can make stale. */
export type Dirty =
  | 'blocks'
  | 'objects'
  /** The blocks under the objects, which may move them: they are placed again only if so. */
  | 'ground'
  | 'ghost'
  | 'belts'
  | 'overlays'
  | 'lights'
  | 'camera'
  | 'shadows'
  | 'theme'
  | 'size';

const EVERYTHING: readonly Dirty[] = [
  'blocks',
  'objects',
  'ground',
  'ghost',
  'belts',
  'overlays',
  'lights',
  'camera',
  'shadows',
  'theme',
  'size',
];

/** The view's inputs as the frame draws them. */
export interface FrameInputs {
  readonly slabs: readonly Slab[];
  readonly area: ViewArea;
  readonly empty: EmptyLook;
  readonly objects: readonly LevelObject[];
  readonly sun: number;
  readonly fog: number;
  readonly angle: number;
  readonly shadows: boolean;
  readonly waterEffect: boolean;
  readonly guides: boolean;
  readonly jumped: number;
  readonly theme: Theme;
}

/** What the change of each input marks stale (besides a redraw). */
const CHANGES: Readonly<Record<keyof FrameInputs, readonly Dirty[]>> = {
  slabs: ['blocks', 'ground', 'lights', 'camera'],
  area: ['blocks', 'objects', 'lights', 'camera'],
  empty: ['blocks', 'objects', 'lights', 'camera'],
  objects: ['objects', 'camera'],
  sun: ['lights'],
  fog: ['lights'],
  angle: ['camera'],
  shadows: ['shadows'],
  waterEffect: ['blocks'],
  guides: [],
  jumped: [],
  theme: ['theme'],
};

/** The outline targets of a frame, with the ghost among the hovered ones that the guides run from. */
export type FrameOutlines = OutlineSelection & GuideSources;

/** The placing ghost and the tile ghost, as the pointer tools make them. */
export interface GhostMarks {
  readonly objects: readonly PlacedObject[];
  readonly blocks: SceneModel | null;
}

/** The scene's parts, as each frame step changes them. */
export interface FrameScene {
  /** Step 2: the background, the base plane and the base grid. */
  setTheme(look: ThemeLook): void;
  /** Step 4: blocks, their lines, the carried blocks, the water plane and its shore. */
  setBlocks(drawn: SceneModel, carried: SceneModel | null, waterEffect: boolean): void;
  /** Step 4, every frame the carried blocks are shown: their world offset. */
  moveCarried(offset: Vec3): void;
  /** Step 5: the object meshes, some moved or spun; answers the objects as placed. */
  setObjects(
    objects: readonly LevelObject[],
    model: SceneModel,
    shown?: ObjectsShown | null,
  ): readonly PlacedObject[];
  /** Step 6. */
  setGhost(ghost: GhostMarks | null): void;
  /** Step 7: the currents' belts and the path being laid; answers whether any are shown. */
  setBelts(objects: readonly LevelObject[], path: readonly PathCell[], area: ViewArea): boolean;
  /** Step 8. */
  setOverlays(marks: OverlayMarks | null, area: ViewArea, look: ThemeLook): void;
  /** Step 9: the sun and fill for the hour fitted to the bounds, and the fog. */
  setLights(sun: number, fog: number, bounds: LevelBounds): void;
  /** Step 10: shadow maps on or off, and the lit materials compiled again. */
  setShadows(on: boolean): void;
  /** Step 12, with the camera's position for the cells' faces. */
  setOutlines(targets: OutlineSelection, camera: PerspectiveCamera): void;
  /** Step 13, when the target or the drawn model changed: the guides of a target over the model, or none. */
  setGuides(target: GuideTarget | null, model: SceneModel): void;
  /** Step 13, every frame: the guides' width and planes for the camera. */
  poseGuides(camera: PerspectiveCamera): void;
  /** Step 14: the shader time of the water and the currents, in seconds. */
  setAnimationTime(seconds: number): void;
  /** Whether animated water is shown. */
  readonly animatedWater: boolean;
  /** Step 15: the scene, then the outlines with the theme's dark colour. */
  render(camera: PerspectiveCamera, dark: string): void;
  /** Step 15: the undo ripple over the frame; answers whether it still runs. */
  ripple(now: number, middle: { x: number; y: number }): boolean;
  startRipple(held: boolean): void;
  releaseRipple(): boolean;
  dispose(): void;
}

/** Places the camera each frame (fit, orbit, pan, zoom and their easing). */
export interface FrameCamera {
  /**
   * Places `camera` for the level's bounds at the host's size (CSS pixels)
   * and lays the planes under it; answers whether it still eases.
   */
  place(
    camera: PerspectiveCamera,
    frame: {
      readonly bounds: LevelBounds;
      readonly angle: number;
      readonly size: { readonly width: number; readonly height: number };
      readonly now: number;
    },
  ): boolean;
  /** The level's angle changed: refit and return to the standard pose at it. */
  angleChanged(angle: number): void;
}

/** How objects are drawn away from their places: world offsets and degrees of spin. */
export interface ObjectsShown {
  readonly offsets: ReadonlyMap<LevelObject, Vec3>;
  /** Degrees counter-clockwise added to an object's facing. */
  readonly turns: ReadonlyMap<LevelObject, number>;
  /** Objects drawn beside the inputs' (copies carried or just put down); never picked. */
  readonly extra?: readonly LevelObject[];
}

/** What step 12 knows of where things are drawn, for outlines that follow them. */
export interface OutlineFrame {
  /** The level's objects as placed by the last objects step. */
  readonly placed: readonly PlacedObject[];
  /** Objects the motion draws moved or spun. */
  readonly shown: ObjectsShown | null;
  /** The level's blocks as drawn (without those drawn apart). */
  readonly drawn: SceneModel;
  /** The blocks drawn apart, in the level's cells, and their world offset. */
  readonly carried: SceneModel | null;
  readonly carriedOffset: Vec3 | null;
  /** The selected section's ring on the blocks drawn apart, while they settle from a drop or glide. */
  readonly ring?: Ring | null;
  /** The camera's position: cell faces are chosen by it. */
  readonly camera: Vec3;
}

/** What the motion says at step 3. */
export interface MotionStep {
  /** The level to draw when blocks are drawn apart from it; else the scene model. */
  readonly drawn?: SceneModel;
  /** The carried model, if blocks are carried, held or gliding. */
  readonly carried?: SceneModel | null;
  /** The world offset the carried model is drawn at. */
  readonly carriedOffset?: Vec3;
  /** The selected section's ring on the carried model, when its blocks move with it. */
  readonly ring?: Ring | null;
  readonly objectsShown?: ObjectsShown | null;
  readonly blocks?: boolean;
  readonly objects?: boolean;
  /** Something still moves: another frame. */
  readonly running?: boolean;
  /** Something lifted or carried moved in this frame. */
  readonly moved?: boolean;
}

/** Glides, settles and carries: step 3, read by steps 4 and 5. */
export interface FrameMotion {
  step(now: number, inputs: FrameInputs, model: SceneModel): MotionStep;
}

/** Time and timers; the loop never reads the window's own. */
export interface FrameClock {
  now(): number;
  /** Asks for one frame; answers its cancel. */
  frame(run: () => void): () => void;
  /** Runs a frame at once, as `frame` runs one. */
  frameNow(run: () => void): void;
  after(ms: number, run: () => void): () => void;
}

/** Animation frames where the window has them, else a 16 ms timer. */
export function windowClock(view: Window | null): FrameClock {
  const now = () => (view?.performance ?? performance).now();
  const after = (ms: number, run: () => void) => {
    const id = setTimeout(run, ms);
    return () => clearTimeout(id);
  };
  return {
    now,
    frame: (run) => {
      if (view && typeof view.requestAnimationFrame === 'function') {
        const id = view.requestAnimationFrame(() => run());
        return () => view.cancelAnimationFrame(id);
      }
      return after(FRAME_FALLBACK_MS, run);
    },
    frameNow: (run) => run(),
    after,
  };
}

export const FRAME_FALLBACK_MS = 16;
export const WATER_FRAME_MS = 33;

export interface FrameLoopParts {
  readonly scene: FrameScene;
  readonly camera: FrameCamera;
  readonly clock: FrameClock;
  readonly readVariable: ReadVariable;
  readonly reducedMotion: () => boolean;
  readonly motion?: FrameMotion;
  /** Sets the drawing buffer's size in device pixels, leaving the canvas's CSS size alone. */
  readonly setDrawingSize: (width: number, height: number) => void;
}

/** The scene model of one set of slabs, area and empty look, with its block index. */
interface BuiltModel {
  readonly slabs: readonly Slab[];
  readonly area: ViewArea;
  readonly empty: EmptyLook;
  readonly model: SceneModel;
}

export class FrameLoop {
  /** Grows when the size or the camera changed in a frame. */
  readonly viewVersion = signal(0);
  /** Grows when something lifted or carried moved in a frame. */
  readonly drawnVersion = signal(0);
  /** The camera the view is drawn through. */
  readonly camera = new PerspectiveCamera(35, 16 / 9, 0.2, 500);

  private readonly dirty = new Set<Dirty>(EVERYTHING);
  private inputs: FrameInputs | null = null;
  private built: BuiltModel | null = null;
  private drawnModel: SceneModel | null = null;
  private drawnCarried: SceneModel | null = null;
  private drawnObjectsShown: ObjectsShown | null = null;
  private placed: readonly PlacedObject[] = [];
  /** What the objects drawn were placed on (`objectGround`). */
  private drawnGround: readonly number[] = [];
  private beltsShown = false;
  private look: ThemeLook | null = null;
  private cancelFrame: (() => void) | null = null;
  private cancelWater: (() => void) | null = null;
  private size = { width: 0, height: 0 };
  private running = false;
  private stopped = false;
  private lost = false;

  ghost: GhostMarks | null = null;
  path: readonly PathCell[] = [];
  overlays: OverlayMarks | null = null;
  outlines: FrameOutlines = { selected: null, hover: null };
  /** When set, step 12 takes the outline targets from it (and keeps them in `outlines`). */
  outlinesAt: ((frame: OutlineFrame) => FrameOutlines) | null = null;
  /** What the guides were last worked out from, and the target and level they were built for. */
  private guidesShown: {
    readonly outlines: FrameOutlines | null;
    readonly drawn: SceneModel | null;
    readonly target: GuideTarget | null;
    readonly built: SceneModel | null;
  } = { outlines: null, drawn: null, target: null, built: null };

  constructor(private readonly parts: FrameLoopParts) {
    this.camera.up.set(0, 0, 1);
  }

  /** Whether a frame has been drawn. */
  readonly drawnOnce = signal(false);

  /** Whether a frame is pending. */
  get frameRequested(): boolean {
    return this.cancelFrame !== null;
  }

  /**
   * Whether the last frame drawn asked for another because something still
   * moves: a glide, settle, turn, camera ease or ripple. The water's and the
   * belts' timer doesn't count: it runs for as long as they are shown.
   */
  get moving(): boolean {
    return this.lastAskedAgain;
  }
  private lastAskedAgain = false;

  /** The scene model of the current slabs, area and empty look, shared with the picking. */
  get model(): SceneModel | null {
    return this.inputs === null ? null : this.modelOf(this.inputs);
  }

  get placedObjects(): readonly PlacedObject[] {
    return this.placed;
  }

  /** Starts drawing: until then, changes are only noted. */
  start(): void {
    if (this.stopped) return;
    this.running = true;
    this.invalidate();
  }

  /** Takes the inputs in; each one that changed marks its parts stale and asks for a frame. */
  set(next: FrameInputs): void {
    const before = this.inputs;
    this.inputs = next;
    if (before === null) {
      this.mark(...EVERYTHING);
      return;
    }
    let changed = false;
    for (const key of Object.keys(CHANGES) as (keyof FrameInputs)[]) {
      if (before[key] === next[key]) continue;
      changed = true;
      for (const part of CHANGES[key]) this.dirty.add(part);
    }
    if (before.angle !== next.angle) this.parts.camera.angleChanged(next.angle);
    if (next.jumped !== before.jumped && !this.parts.reducedMotion())
      this.parts.scene.startRipple(false);
    if (changed) this.invalidate();
  }

  /** Marks parts stale and asks for a frame. */
  mark(...parts: Dirty[]): void {
    for (const part of parts) this.dirty.add(part);
    this.invalidate();
  }

  /** The host's size in CSS pixels changed. */
  resize(width: number, height: number): void {
    this.size = { width, height };
    this.mark('size', 'camera');
  }

  /** The drawing context was lost (true) or has come back (false): then everything is rebuilt. */
  setLost(lost: boolean): void {
    this.lost = lost;
    if (lost) return;
    this.drawnModel = null;
    this.drawnCarried = null;
    this.mark(...EVERYTHING);
  }

  /** Lets go of a held undo ripple. */
  releaseRipple(): void {
    if (this.parts.scene.releaseRipple()) this.invalidate();
  }

  /** Asks for one frame, unless one is pending, the loop hasn't started or has stopped. */
  invalidate(): void {
    if (this.cancelFrame !== null || !this.running || this.stopped) return;
    this.cancelFrame = this.parts.clock.frame(() => {
      this.cancelFrame = null;
      this.drawFrame();
    });
  }

  /** Draws the pending frame now instead of at the next animation frame; nothing when none is pending. */
  flush(): void {
    const cancel = this.cancelFrame;
    if (cancel === null) return;
    cancel();
    this.cancelFrame = null;
    this.parts.clock.frameNow(() => this.drawFrame());
  }

  /** Draws one frame now: the steps in order, each only when its parts are stale. */
  drawFrame(): void {
    const inputs = this.inputs;
    if (!this.running || this.stopped || this.lost || inputs === null) return;
    const { scene, clock } = this.parts;
    const now = clock.now();
    const reduced = this.parts.reducedMotion();
    const dirty = new Set(this.dirty);
    this.dirty.clear();
    let again = false;

    // 1. Size.
    if (dirty.has('size')) this.parts.setDrawingSize(this.size.width, this.size.height);
    // 2. Theme: read now, after the page's theme attribute has switched.
    if (dirty.has('theme') || this.look === null) {
      this.look = themeLook(inputs.theme, this.parts.readVariable);
      scene.setTheme(this.look);
      dirty.add('blocks').add('overlays');
    }
    // 3. Motion bookkeeping.
    const model = this.modelOf(inputs);
    const motion: MotionStep = this.parts.motion?.step(now, inputs, model) ?? {};
    if (motion.blocks) dirty.add('blocks').add('objects');
    if (motion.objects) dirty.add('objects');
    if (motion.running) again = true;
    const drawn = motion.drawn ?? model;
    const carried = motion.carried ?? null;
    // 4. Blocks: the level without what is drawn apart, and that at its offset.
    if (dirty.has('blocks') || drawn !== this.drawnModel || carried !== this.drawnCarried) {
      scene.setBlocks(drawn, carried, inputs.waterEffect);
      this.drawnModel = drawn;
      this.drawnCarried = carried;
    }
    if (carried !== null) scene.moveCarried(motion.carriedOffset ?? [0, 0, 0]);
    // 5. Objects, placed on the whole level; while something moves, every frame.
    let objectsBuilt = false;
    const objectsShown = motion.objectsShown ?? null;
    const ground = dirty.has('ground') ? objectGround(inputs.objects, model) : this.drawnGround;
    if (
      dirty.has('objects') ||
      motion.running ||
      objectsShown !== this.drawnObjectsShown ||
      !sameObjectGround(ground, this.drawnGround)
    ) {
      this.placed = scene.setObjects(inputs.objects, model, objectsShown);
      this.drawnObjectsShown = objectsShown;
      this.drawnGround = dirty.has('ground') ? ground : objectGround(inputs.objects, model);
      objectsBuilt = true;
    }
    // 6. Ghost.
    if (dirty.has('ghost')) scene.setGhost(this.ghost);
    // 7. Current belts.
    if (dirty.has('belts') || objectsBuilt)
      this.beltsShown = scene.setBelts(inputs.objects, this.path, inputs.area);
    // 8. Overlays.
    if (dirty.has('overlays')) scene.setOverlays(this.overlays, inputs.area, this.look);
    // 9. Lights.
    if (dirty.has('lights')) scene.setLights(inputs.sun, inputs.fog, model.bounds);
    // 10. Shadows.
    if (dirty.has('shadows')) scene.setShadows(inputs.shadows);
    // 11. Camera.
    let cameraMoved = false;
    if (dirty.has('camera') || this.easing) {
      this.easing = this.parts.camera.place(this.camera, {
        bounds: model.bounds,
        angle: inputs.angle,
        size: this.size,
        now,
      });
      this.camera.updateProjectionMatrix();
      this.camera.updateMatrixWorld();
      // A level change marks the camera, yet the fit often stays where it was.
      cameraMoved = this.poseChanged();
      if (this.easing) again = true;
    }
    // 12. Outline targets, where this frame draws them.
    if (this.outlinesAt !== null) {
      const { x, y, z } = this.camera.position;
      this.outlines = this.outlinesAt({
        placed: this.placed,
        shown: objectsShown,
        drawn,
        carried,
        carriedOffset: carried === null ? null : (motion.carriedOffset ?? [0, 0, 0]),
        ring: carried === null ? null : (motion.ring ?? null),
        camera: [x, y, z],
      });
    }
    scene.setOutlines(this.outlines, this.camera);
    // 13. Guides, rebuilt only when their target or the drawn level changed.
    this.stepGuides(inputs.guides ? this.outlines : null, drawn);
    // 14. Water and current animation.
    const animated = scene.animatedWater || this.beltsShown;
    scene.setAnimationTime(reduced ? 0 : now / 1000);
    if (animated && !reduced && this.cancelWater === null)
      this.cancelWater = clock.after(WATER_FRAME_MS, () => {
        this.cancelWater = null;
        this.invalidate();
      });
    // 15. Render, outlines, ripple.
    scene.render(this.camera, this.look.dark);
    if (scene.ripple(now, this.levelMiddle(model.bounds))) again = true;
    // 16. Bookkeeping.
    if (!this.drawnOnce()) this.drawnOnce.set(true);
    if (dirty.has('size') || cameraMoved) this.viewVersion.update((v) => v + 1);
    if (motion.moved) this.drawnVersion.update((v) => v + 1);
    this.lastAskedAgain = again;
    if (again) this.invalidate();
  }

  private easing = false;
  /** The camera's world and projection matrices as last drawn. */
  private readonly pose = new Float64Array(32).fill(NaN);

  private poseChanged(): boolean {
    const world = this.camera.matrixWorld.elements;
    const projection = this.camera.projectionMatrix.elements;
    let changed = false;
    for (let i = 0; i < 16; i++) {
      if (this.pose[i] !== world[i] || this.pose[16 + i] !== projection[i]) changed = true;
      this.pose[i] = world[i];
      this.pose[16 + i] = projection[i];
    }
    return changed;
  }

  private stepGuides(outlines: FrameOutlines | null, drawn: SceneModel): void {
    const shown = this.guidesShown;
    if (outlines !== shown.outlines || drawn !== shown.drawn) {
      const target = outlines === null ? null : guideTarget(outlines);
      // Without guides the level they'd run over doesn't matter.
      const built = target === null ? null : drawn;
      if (built !== shown.built || !sameGuideTarget(target, shown.target))
        this.parts.scene.setGuides(target, drawn);
      this.guidesShown = { outlines, drawn, target, built };
    }
    this.parts.scene.poseGuides(this.camera);
  }

  /** The model of the current slabs, area and empty look: rebuilt only when one of them is another one. */
  private modelOf(inputs: FrameInputs): SceneModel {
    const b = this.built;
    if (
      b !== null &&
      b.slabs === inputs.slabs &&
      b.area === inputs.area &&
      b.empty === inputs.empty
    )
      return b.model;
    const model = sceneModel(inputs.slabs, inputs.area, inputs.empty);
    this.built = { slabs: inputs.slabs, area: inputs.area, empty: inputs.empty, model };
    return model;
  }

  /** The middle of the level's box, in 0 … 1 of the view from the top left. */
  private levelMiddle(b: LevelBounds): { x: number; y: number } {
    const p = new Vector3((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, (b.zMin + b.zMax) / 2);
    p.project(this.camera);
    return { x: (p.x + 1) / 2, y: (1 - p.y) / 2 };
  }

  /** Stops for good: no more frames, the timers cancelled, the scene freed. */
  dispose(): void {
    if (this.stopped) return;
    this.stopped = true;
    this.cancelFrame?.();
    this.cancelFrame = null;
    this.cancelWater?.();
    this.cancelWater = null;
    this.parts.scene.dispose();
  }
}
