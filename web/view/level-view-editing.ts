/**
 * Editing in the level view: the pointer's state machine, picking and the
 * spoken texts wired to the canvas, the frame loop and the component's
 * outputs. The component makes one `ViewEditing` once it has started and
 * calls:
 * - `inputsChanged()` after every change of the level inputs (held texts
 *   are spoken or dropped, the pointer's level is read again);
 * - `pickChanged()` on every change of `pick`;
 * - `dispose()` on destruction;
 * - the item menu's events: `menuTurn`, `menuRecolor`, `menuReplace`,
 *   `menuDuplicate`, `menuRemove` and `menuClosed`.
 * It reads `selection`, `cursor` and `hover` (signals) for the template,
 * and opens the item menu when `openMenu` is called.
 */
import { signal } from '@angular/core';
import { Matrix4, Vector3, type Camera } from 'three';

import { objectInSpot, spotOf, type Draft, type Spot } from '../editor/document/public-api';
import type { Clip, GroupMember } from '../editor/edits/public-api';
import { isMac } from '../editor/keys';
import { blockHoverInfo, objectHoverInfo, type HoverInfo } from '../editor/palette/public-api';
import type { EmptyLook, LevelObject, ObjectColor, Slab } from '../levels/rules';
import { project, type CameraController } from './camera';
import type { FrameLoop } from './frame/frame-loop';
import type { MotionCell } from './frame/frame-motion';
import type { Carry, CarryContext } from './carry/carry';
import { ViewCopies } from './level-view-copies';
import {
  NO_SELECTION,
  actingGroup,
  editKey,
  holdsRipple,
  menuClosedFocus,
  menuOpens,
  menuPointOf,
  menuRecolor,
  menuRemove,
  menuReplace,
  menuTurn,
  escapeKey,
  focusAfterRender,
  focusInView,
  focusOf,
  followArea,
  keyPress,
  shiftHeld,
  shiftTarget,
  targetOfFocus,
  tidyGroup,
  type FocusTarget,
  type KeyContext,
  type KeyOutcome,
  type PointerSubject,
  holdSpeech,
  placedButtons,
  projectBoxes,
  viewProjection,
  writePlaces,
  type PlacedButtons,
  type ObjectButton,
  type Project,
  type SectionButton,
  objectSelection,
  rectBetween,
  releaseHeld,
  selectByButton,
  toggleMember,
  type HeldSpeech,
  type Selection,
  type Speech,
  type ViewEvents,
  type ViewSpeaker,
} from './keys';
import type { ViewArea } from './level-bounds';
import { ViewGhost } from './level-view-ghost';
import { ViewOutlines } from './level-view-outlines';
import { hoverFollowsCamera } from './hover-follow';
import { heldStretchPreview } from './stretch-hold';
import type { SceneModel } from './meshes/scene-model';
import { LAND_MS, NO_MOTION, catchingUp, sending, type Motion } from './motion/motion';
import { ViewCarrying } from './view-carrying';
import { NO_LEGEND_POINTER, legendPointer, sameLegendPointer } from './mouse-legend';
import { sameShown } from './same-shown';
import { carriedOffset, holdStretch, liftedOffset } from './motion/motion';
import { partsTop } from './meshes/object-parts';
import {
  grabAt,
  handleLayout,
  knobCarry,
  stretchDrop,
  stretchMarks,
  stretchPreview,
  type HandleLayout,
} from './level-view-handles';
import type { KnobGrab, StretchDrag } from './carry/carry';
import {
  NO_HIT,
  POINTER_START,
  applyPick,
  canStand,
  castRay,
  contextMenuOpens,
  dropPath,
  landingOn,
  standingRules,
  cursorFor,
  hitAt,
  pickScene,
  pickSceneOn,
  placingGhost,
  pointerMarks,
  pointerDown,
  pointerInput,
  pointerLeave,
  pointerLost,
  pointerMove,
  pointerUp,
  pressState,
  shownPath,
  toolLevel,
  underPointer,
  type CanvasPoint,
  type Hit,
  type PickScene,
  type PointerHooks,
  type PointerInput,
  type PointerState,
  type PointerView,
  type ToolLevel,
  type ViewSize,
} from './pointer';

/** The inputs the editing reads, as the component holds them now. */
export interface EditingInputs {
  readonly slabs: readonly Slab[];
  readonly area: ViewArea;
  readonly empty: EmptyLook;
  readonly objects: readonly LevelObject[];
  readonly pick: string | null;
  readonly color: string | null;
  readonly techColor: string;
  readonly beachColor: string;
}

/** What the component hands the editing. */
export interface EditingParts {
  readonly canvas: HTMLCanvasElement;
  readonly loop: FrameLoop;
  readonly controller: CameraController;
  /** The inputs, read without tracking. */
  readonly inputs: () => EditingInputs;
  /** The motion record the frame loop runs; a record of its own when absent. */
  readonly motion?: MotionCell;
  /** Started and no problem shown. */
  readonly ready: () => boolean;
  /** The host's size in CSS pixels, or null before it has one. */
  readonly size: () => ViewSize | null;
  readonly emit: <K extends keyof ViewEvents>(name: K, event: ViewEvents[K]) => void;
  readonly gesture: (on: boolean) => void;
  readonly setPick: (pick: string | null) => void;
  /** Opens the item menu at a viewport point once the selection it shows is rendered. */
  readonly openMenu: (x: number, y: number) => void;
  readonly speaker: ViewSpeaker;
  readonly now: () => number;
  /** The host element, which takes the keys and holds the buttons. */
  readonly host: HTMLElement;
  /** The camera's yaw in degrees, unwrapped. */
  readonly yaw: () => number;
  /** A carry starts or ends: the camera's fit holds still meanwhile. */
  readonly freezeFit: (frozen: boolean) => void;
  /** Lets go of the undo ripple held while an undo or redo key was down. */
  readonly releaseRipple: () => void;
  /** The reduced-motion preference: carried things jump instead of gliding. */
  readonly reducedMotion?: () => boolean;
  /** The handles' switches and the motion preference; without them no handles are shown. */
  readonly handles?: HandleControls;
}

/** What the move and scale handles read of the component. */
export interface HandleControls {
  readonly moveControls: () => boolean;
  readonly scaleControls: () => boolean;
  readonly reducedMotion: () => boolean;
}

/** The keys held for the ripple, by name: a shifted Z lets go as z. */
function rippleKey(key: string): string {
  return key.length === 1 ? key.toLowerCase() : key;
}

/** A cached pointer level: rebuilt only when one of the level inputs is another one. */
interface LevelCache {
  readonly slabs: readonly Slab[];
  readonly area: ViewArea;
  readonly empty: EmptyLook;
  readonly objects: readonly LevelObject[];
  readonly model: SceneModel;
  readonly level: ToolLevel;
}

/** The hover panel's info for what lies under the pointer. */
export function hoverInfo(level: ToolLevel, hit: Hit): HoverInfo | null {
  const under = underPointer(level.standing, hit);
  if (under === null) return null;
  if (under.kind === 'object') return objectHoverInfo(under.object);
  return blockHoverInfo(under.look);
}

/** `project` for the buttons: none for a point behind the camera. */
export function buttonProject(camera: Camera, size: ViewSize): Project {
  const eye = new Vector3();
  return (p) => {
    eye.set(p[0], p[1], p[2]).applyMatrix4(camera.matrixWorldInverse);
    return eye.z >= 0 ? null : project(camera, p, size);
  };
}

/**
 * Places the buttons of both groups over the canvas in one pass, `buttons`
 * in the order of the host's button elements. The boxes and elements are
 * taken again only when the list is another one; only what moved is written.
 */
export class ViewButtonPlacer {
  private placed: PlacedButtons | null = null;
  private places = new Float64Array(0);
  private readonly matrix = new Matrix4();

  /** `elements` answers the buttons' elements in the order of the buttons, by default as the host holds them. */
  constructor(
    host: HTMLElement,
    private readonly elements: () => readonly HTMLElement[] = () => [
      ...host.querySelectorAll<HTMLElement>('[data-key]'),
    ],
  ) {}

  /** Answers how many buttons were written. */
  place(
    buttons: readonly (ObjectButton | SectionButton)[],
    camera: Camera,
    size: ViewSize,
  ): number {
    let placed = this.placed;
    if (placed === null || placed.buttons !== buttons) {
      const elements = this.elements();
      // Not rendered yet: the render that makes them places them.
      if (elements.length !== buttons.length) return 0;
      placed = this.placed = placedButtons(buttons, elements, placed);
      if (this.places.length !== buttons.length * 4)
        this.places = new Float64Array(buttons.length * 4);
    }
    camera.updateMatrixWorld();
    projectBoxes(
      placed.boxes,
      viewProjection(camera, this.matrix).elements,
      size.width,
      size.height,
      this.places,
    );
    return writePlaces(placed, this.places);
  }
}

export class ViewEditing {
  /** The view's one selection. */
  readonly selection = signal<Selection>(NO_SELECTION);
  /** The canvas's cursor, from the press state. */
  readonly cursor = signal('default');
  /** The hover panel's subject. */
  readonly hover = signal<HoverInfo | null>(null);
  /** The mouse legend's part that only the pointer knows. */
  readonly legend = signal(NO_LEGEND_POINTER, { equal: sameLegendPointer });

  private state: PointerState = POINTER_START;
  /** The view's one motion record, shared with the frame loop. */
  private readonly motionCell: MotionCell;
  private get motion(): Motion {
    return this.motionCell.current;
  }
  private set motion(motion: Motion) {
    this.motionCell.current = motion;
  }
  private held: HeldSpeech[] = [];
  private cache: LevelCache | null = null;
  private scene: { model: SceneModel; placed: unknown; area: ViewArea; scene: PickScene } | null = null;
  private lastEvent: PointerEvent | null = null;
  private clip: Clip | null = null;
  /** Carries from start to drop: every way of starting one goes through it. */
  readonly carrying: ViewCarrying;
  /** Where the focus goes after the next render. */
  readonly refocus = signal<FocusTarget | null>(null);
  /** The button that last had the focus. */
  private remembered: HTMLElement | null = null;
  private lastArea: ViewArea;
  private shift = false;
  /** Z, Y or their modifier, while down: the undo ripple holds. */
  private readonly rippleKeys = new Set<string>();
  /** The element that had the focus when the item menu opened. */
  private menuOpener: HTMLElement | null = null;
  private readonly removers: (() => void)[] = [];
  private readonly timers = new Set<ReturnType<typeof setTimeout>>();
  private readonly hooks: PointerHooks;
  /** The copy carried after D or the menu's Duplicate, which follows any pointer. */
  private readonly copies: ViewCopies;
  private readonly ghosts = new ViewGhost();
  private readonly outlines = new ViewOutlines();

  constructor(private readonly parts: EditingParts) {
    this.motionCell = parts.motion ?? { current: NO_MOTION };
    this.carrying = new ViewCarrying({
      inputs: () => parts.inputs(),
      context: () => this.carryContext(),
      ray: (point) => this.ray(point),
      hit: (point) => this.hitAt(point),
      motion: this.motionCell,
      reducedMotion: parts.reducedMotion ?? (() => false),
      now: parts.now,
      send: (name, event, speech) => this.send(name, event, speech),
      selection: () => this.selection(),
      select: (selection) => this.selection.set(selection),
      freezeFit: parts.freezeFit,
      redraw: () => parts.loop.invalidate(),
    });
    const { canvas, controller } = parts;
    this.copies = new ViewCopies({
      canvas,
      camera: () => parts.loop.camera,
      size: () => parts.size(),
      context: () => this.carryContext(),
      ray: (point) => this.ray(point),
      inputs: () => parts.inputs(),
      motion: this.motionCell,
      now: () => parts.now(),
      reducedMotion: () => parts.reducedMotion?.() ?? false,
      send: (output, speech) => this.send(output.name, output.event as never, speech),
      select: (selection) => this.selection.set(selection),
      gesture: (on) => parts.gesture(on),
      freezeFit: (frozen) => parts.freezeFit(frozen),
    });
    this.hooks = {
      capture: (id) => canvas.setPointerCapture(id),
      gesture: (on) => parts.gesture(on),
      camera: {
        start: (_drag, input) => {
          const event = input.event ?? this.lastEvent;
          if (event) controller.pointerDown(event);
        },
        // The controller follows its own pointer's moves and release.
        move: () => {},
        end: () => controller.cancelDrag(),
      },
      carry: {
        putDownCopy: (input) => {
          this.copies.follow(input);
          this.copies.putDown();
        },
        start: (start, input) =>
          start.kind === 'knob'
            ? this.grabKnob(start.grab, input)
            : this.carrying.fromPress(start, input),
        move: (input) => this.carrying.move(input),
        drop: (input) => {
          const carry = this.carrying.carry;
          if (carry?.kind === 'stretch') this.dropStretch(carry);
          else this.carrying.drop(input);
        },
        lost: () => this.carrying.end(),
      },
      toggleMember: (member) => this.toggle(member),
      selectObject: (object) => this.selection.set(objectSelection(object)),
      selectSection: (cell, top) => this.selection.set({ kind: 'section', cell, top }),
      clearSelection: () => this.selection.set(NO_SELECTION),
      clearPick: () => parts.setPick(null),
      openMenu: (point) => {
        const box = canvas.getBoundingClientRect();
        this.openMenu(box.left + point.x, box.top + point.y);
      },
      fillAt: (asked) => this.send('fillAt', asked.edit, { kind: 'text', text: asked.text }),
      layCurrents: (asked) =>
        this.send('layCurrents', asked.edit, { kind: 'text', text: asked.text }),
      place: (edit, object) => {
        this.send('place', edit, { kind: 'object', spot: spotOf(object) });
        this.selection.set(objectSelection(object));
      },
    };
    const on = <K extends keyof HTMLElementEventMap>(
      target: EventTarget,
      type: K,
      listener: (event: HTMLElementEventMap[K]) => void,
    ) => {
      target.addEventListener(type, listener as EventListener);
      this.removers.push(() => target.removeEventListener(type, listener as EventListener));
    };
    on(canvas, 'pointerdown', (e) => this.run(e, (s, i, v) => pointerDown(s, i, v, this.hooks)));
    on(canvas, 'pointermove', (e) =>
      this.run(e, (s, i, v) => {
        this.copies.follow(i);
        return pointerMove(s, i, v, this.hooks);
      }),
    );
    on(canvas, 'pointerup', (e) => this.run(e, (s, i, v) => pointerUp(s, i, v, this.hooks)));
    const lost = (e: PointerEvent) => {
      this.state = pointerLost(this.state, e.pointerId, this.hooks);
      this.refresh();
    };
    on(canvas, 'pointercancel', lost);
    on(canvas, 'lostpointercapture', lost);
    on(canvas, 'pointerleave', () => {
      this.state = pointerLeave(this.state);
      this.refresh();
    });
    const doc = canvas.ownerDocument;
    const shiftKey = (e: KeyboardEvent) => {
      if (e.key !== 'Shift' || this.shift === (e.type === 'keydown')) return;
      this.shift = e.type === 'keydown';
      this.refresh();
    };
    on(doc, 'keydown', shiftKey);
    on(doc, 'keyup', shiftKey);
    on(doc, 'keydown', (e) => this.keydown(e));
    on(doc, 'keydown', (e) => {
      if (holdsRipple(e.key, isMac)) this.rippleKeys.add(rippleKey(e.key));
    });
    on(doc, 'keyup', (e) => {
      if (this.rippleKeys.delete(rippleKey(e.key)) && this.rippleKeys.size === 0)
        parts.releaseRipple();
    });
    // A key let go in another window never comes back as a keyup here.
    const window = doc.defaultView;
    if (window !== null)
      on(window, 'blur', () => {
        // Nor does Shift: a placement must not stay forced after the window comes back.
        if (this.shift) {
          this.shift = false;
          this.refresh();
        }
        if (this.rippleKeys.size === 0) return;
        this.rippleKeys.clear();
        parts.releaseRipple();
      });
    on(parts.host, 'contextmenu', (e) => this.contextMenu(e));
    // Capturing: Escape steps back before any other handler sees it.
    doc.addEventListener('keydown', this.escape, true);
    this.removers.push(() => doc.removeEventListener('keydown', this.escape, true));
    on(parts.host, 'focusin', () => {
      const active = doc.activeElement;
      if (targetOfFocus(focusOf(active, parts.host)) !== null)
        this.remembered = active as HTMLElement;
    });
    this.lastArea = parts.inputs().area;
    this.state = { ...this.state, lastPick: parts.inputs().pick };
    parts.loop.outlinesAt = (frame) => this.outlines.at(frame, parts.inputs().area);
  }

  /** The level as the pointer reads it; shares the frame's block index. */
  level(): ToolLevel {
    const inputs = this.parts.inputs();
    const model = this.parts.loop.model;
    const c = this.cache;
    if (
      c !== null &&
      c.slabs === inputs.slabs &&
      c.area === inputs.area &&
      c.empty === inputs.empty &&
      c.objects === inputs.objects &&
      c.model === model
    )
      return c.level;
    const level = toolLevel(inputs, model?.voxels);
    this.cache = { ...inputs, model: model!, level };
    return level;
  }

  private pickScene(): PickScene | null {
    const model = this.parts.loop.model;
    if (model === null) return null;
    const placed = this.parts.loop.placedObjects;
    const area = this.parts.inputs().area;
    const s = this.scene;
    if (s !== null && s.placed === placed && s.model === model && s.area === area) return s.scene;
    // The objects' boxes stay while the objects do: a change of blocks only swaps the model.
    const scene =
      s !== null && s.placed === placed
        ? pickSceneOn(s.scene, model, area)
        : pickScene(model, placed, area);
    this.scene = { model, placed, area, scene };
    return scene;
  }

  /** What lies under a canvas point now. */
  hitAt(point: CanvasPoint): Hit {
    const scene = this.pickScene();
    const size = this.parts.size();
    if (scene === null || size === null) return NO_HIT;
    return hitAt(scene, this.parts.loop.camera, point, size);
  }

  /** The view as the pointer reads it at one event. */
  private view(): PointerView {
    const inputs = this.parts.inputs();
    const level = this.level();
    const hits = new Map<string, Hit>();
    return {
      ready: this.parts.ready(),
      level,
      pick: inputs.pick,
      color: inputs.color as ObjectColor | null,
      techColor: inputs.techColor,
      beachColor: inputs.beachColor,
      selection: this.selection(),
      copyCarried: this.copies.carrying,
      carryBlocked: this.carrying.blocked,
      shift: this.shift,
      hit: (point) => {
        // Asked for the same point several times per event.
        const key = `${point.x},${point.y}`;
        let hit = hits.get(key);
        if (hit === undefined) hits.set(key, (hit = this.hitAt(point)));
        return hit;
      },
      ray: (point) => {
        const size = this.parts.size();
        return size === null ? null : castRay(this.parts.loop.camera, point, size);
      },
      knob: (point) => grabAt(this.handleLayout(), point),
    };
  }

  private run(
    event: PointerEvent,
    step: (state: PointerState, input: PointerInput, view: PointerView) => PointerState,
  ): void {
    this.lastEvent = event;
    this.shift = event.shiftKey;
    this.state = step(this.state, pointerInput(event, this.parts.canvas), this.view());
    this.lastEvent = null;
    this.refresh();
  }

  /** The host's size changed: what was under the pointer no longer is. */
  resized(): void {
    this.state = pointerLeave(this.state);
    this.refresh();
  }

  /** The camera version the hover was last worked out at. */
  private hoverVersion = 0;

  /** A frame moved the camera (`viewVersion` grew): the hover follows what is now under a still pointer. */
  cameraMoved(version: number): void {
    const follows = hoverFollowsCamera(this.hoverVersion, version, this.state);
    this.hoverVersion = version;
    if (follows) this.refresh();
  }

  /** The motion record and the carried copy the last refresh saw. */
  private drawnMotion: Motion | null = null;
  private drawnCopying: MotionCell['copying'] = null;

  /**
   * The cursor, the hover panel, the ghost, the laid path and the marks,
   * after each event: each compared with what is shown, and a frame asked
   * for only when one of them changed.
   */
  private refresh(): void {
    const view = this.view();
    const state = this.state;
    const loop = this.parts.loop;
    const hit = state.point === null ? NO_HIT : view.hit(state.point);
    this.cursor.set(
      this.copies.carrying
        ? cursorFor(this.copies.refused ? 'blocked' : 'carry')
        : cursorFor(pressState(state, view)),
    );
    const hover = state.point === null ? null : hoverInfo(view.level, hit);
    if (!sameShown(hover, this.hover())) this.hover.set(hover);
    this.legend.set(legendPointer(state, view, hit));
    const lifted = state.gesture?.kind === 'carry' || this.copies.carrying;
    const marks = pointerMarks(state, view, hit, lifted);
    const inputs = this.parts.inputs();
    const ghost = this.ghosts.update({
      object: placingGhost(state, view),
      tile: marks.tileGhost,
      model: loop.model,
      area: inputs.area,
      empty: inputs.empty,
    });
    if (ghost !== loop.ghost) {
      loop.ghost = ghost;
      loop.mark('ghost');
    }
    const path = shownPath(state, view);
    if (!sameShown(path, loop.path)) {
      loop.path = path;
      loop.mark('belts');
    }
    const carryMarks = this.copies.carrying ? this.copies.marks : this.carrying.marks;
    const overlays = {
      hover: marks.hover,
      preview:
        stretchPreview(view.level.draft, this.carrying.carry, this.carrying.blocked) ??
        heldStretchPreview(
          view.level.draft,
          this.motion.stretchHold,
          inputs.slabs,
          this.parts.now(),
        ) ??
        marks.preview,
      snap: marks.snap ?? stretchMarks(view.level.draft, this.carrying.carry),
      refused: carryMarks.level,
      carriedRefused: carryMarks.carried,
    };
    if (!sameShown(overlays, loop.overlays)) {
      loop.overlays = overlays;
      loop.mark('overlays');
    }
    // The frame reads the outlines' subjects at step 12; a change needs only a redraw.
    const outlined = this.outlines.update({
      draft: view.level.draft,
      selection: this.selection(),
      hit,
      pick: view.pick,
      lifted,
      catchingUp: this.catchingUp(),
      ghost: ghost?.objects ?? [],
      tileGhost: marks.tileGhost,
      copying: this.copies.copyingObject,
    });
    // A copy being carried moves what the frame draws through the motion
    // record (a carry asks for its own frames); every frame writes the record
    // anew, so it counts only while a copy is carried.
    const cell = this.motionCell;
    const copyMoved =
      cell.copying !== this.drawnCopying ||
      (this.copies.carrying && cell.current !== this.drawnMotion);
    if (outlined || copyMoved) loop.invalidate();
    this.drawnMotion = cell.current;
    this.drawnCopying = cell.copying;
    if (this.carrying.carry !== this.drawnCarry) {
      this.drawnCarry = this.carrying.carry;
      this.handlesVersion.update((v) => v + 1);
    }
  }

  private carryContext(): CarryContext {
    const level = this.level();
    const camera = this.parts.loop.camera;
    const forward = camera.getWorldDirection(new Vector3());
    return {
      draft: level.draft,
      rules: standingRules(level.standing),
      forward: [forward.x, forward.y, forward.z],
    };
  }

  private ray(point: CanvasPoint) {
    const size = this.parts.size();
    return size === null ? null : castRay(this.parts.loop.camera, point, size);
  }

  /** Shift+click: a member joins or leaves the selection, said at once. */
  private toggle(member: GroupMember): void {
    const { selection, text } = toggleMember(this.level().draft, this.selection(), member);
    this.selection.set(selection);
    void this.parts.speaker.say(text);
  }

  /**
   * Emits an edit. Its text waits for the editor's answer: the editor may
   * refuse what the view allowed, and then nothing is said.
   */
  send<K extends keyof ViewEvents>(name: K, event: ViewEvents[K], speech: Speech | null): void {
    const inputs = this.parts.inputs();
    this.motion = sending(this.motion, inputs, this.parts.now());
    if (speech !== null)
      this.held.push(holdSpeech(speech, { slabs: inputs.slabs, objects: inputs.objects }));
    this.parts.emit(name, event);
    // Once the sent record has run out, a text whose edit never came back is dropped.
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      this.recordRanOut();
    }, LAND_MS + 20);
    this.timers.add(timer);
  }

  /** The level inputs changed, or a sent record may have run out. */
  inputsChanged(): void {
    const inputs = this.parts.inputs();
    const before = this.lastArea;
    if (before !== inputs.area) {
      // Everything that names a cell follows the area's origin.
      const dx = before.x - inputs.area.x;
      const dy = before.y - inputs.area.y;
      this.selection.set(followArea(this.selection(), before, inputs.area));
      this.held = shiftHeld(this.held, dx, dy);
      this.refocus.set(shiftTarget(this.refocus(), dx, dy));
      this.lastArea = inputs.area;
    }
    this.settleHeld();
    this.copies.levelChanged();
    this.refresh();
  }

  /**
   * A sent record has run out. The edit's own inputs, when it came back,
   * drew and placed everything already: what is left is a group member that
   * never came and a held text, dropped, and any mark that waited for the
   * view to catch up, each redrawn only when it changed.
   */
  private recordRanOut(): void {
    this.settleHeld();
    this.refresh();
  }

  /** The selection keeps only members that exist; each held text is spoken or dropped. */
  private settleHeld(): void {
    this.selection.set(tidyGroup(this.level().draft, this.selection(), this.catchingUp()));
    if (this.held.length === 0) return;
    const draft = this.level().draft;
    const stands = catchingUp(this.motion, this.parts.inputs(), this.parts.now());
    const { say, held } = releaseHeld(this.held, draft, stands);
    this.held = held;
    for (const text of say) void this.parts.speaker.say(text);
  }

  private catchingUp(): boolean {
    return catchingUp(this.motion, this.parts.inputs(), this.parts.now());
  }

  /** What the pointer is over, for the keys. */
  private under(): PointerSubject | null {
    const point = this.state.point;
    if (point === null) return null;
    const hit = this.hitAt(point);
    if (hit.object !== null) return { kind: 'object', object: hit.object.object };
    const block = hit.block;
    if (block === null) return null;
    if (block.kind === 'block') return { kind: 'block', cell: block.cell, top: block.top };
    return block.inside ? { kind: 'ground', cell: block.cell } : null;
  }

  private keyContext(): KeyContext {
    const inputs = this.parts.inputs();
    const level = this.level();
    return {
      draft: level.draft,
      selection: this.selection(),
      focus: focusOf(this.parts.host.ownerDocument.activeElement, this.parts.host),
      pick: inputs.pick,
      clip: this.clip,
      under: this.under(),
      yaw: this.parts.yaw(),
      currentFacing: this.state.currentFacing,
      gesture: this.state.gesture !== null || this.copies.carrying,
      catchingUp: this.catchingUp(),
      drawn: this.parts.loop.drawnOnce(),
      mac: isMac,
      landingOn: (cell, object) => landingOn(level.standing, cell, object),
      canStand: (spot, object) => canStand(level.standing, spot, object),
    };
  }

  /** A key anywhere on the page: the key table decides; a key it leaves keeps its default. */
  keydown(event: KeyboardEvent): void {
    if (!this.parts.ready()) return;
    const outcome = editKey(keyPress(event), this.keyContext());
    if (outcome === null) return;
    event.preventDefault();
    this.apply(outcome);
  }

  /** What a handled key (or a menu action) asks for. */
  apply(outcome: KeyOutcome): void {
    if (outcome.emit !== undefined) {
      const { name, event } = outcome.emit;
      this.send(name, event as never, outcome.sayAfterEdit ?? null);
    }
    if (outcome.selection !== undefined) this.selection.set(outcome.selection);
    if (outcome.clip !== undefined) this.clip = outcome.clip;
    if (outcome.currentFacing !== undefined)
      this.state = { ...this.state, currentFacing: outcome.currentFacing };
    if (outcome.refocus !== undefined) this.refocus.set(outcome.refocus);
    if (outcome.say !== undefined) void this.parts.speaker.say(outcome.say);
    if (outcome.startCopy) this.startCopy(this.state.point);
    this.refresh();
  }

  /** Starts carrying a copy of the selection at a canvas point, or under the selection. */
  private startCopy(at: CanvasPoint | null): void {
    if (!this.parts.ready() || !this.parts.loop.drawnOnce() || this.state.gesture !== null) return;
    const draft = this.level().draft;
    const selection = this.selection();
    this.copies.start(draft, selection, actingGroup(draft, selection, this.catchingUp()), at);
  }

  private readonly escape = (event: KeyboardEvent) => {
    const focus = focusOf(this.parts.host.ownerDocument.activeElement, this.parts.host);
    const g = this.state.gesture;
    const step = escapeKey(keyPress(event), {
      focus,
      laying: g?.kind === 'lay',
      carrying: g?.kind === 'carry' || this.copies.carrying,
      selection: this.selection(),
      pick: this.parts.inputs().pick,
    });
    if (step === null) return;
    event.preventDefault();
    if (step === 'drop-path') this.state = dropPath(this.state, this.hooks);
    else if (step === 'drop-carry' && this.copies.carrying) this.copies.drop();
    else if (step === 'drop-carry' && g !== null)
      this.state = pointerLost(this.state, g.pointer, this.hooks);
    else if (step === 'clear-selection') this.selection.set(NO_SELECTION);
    else if (step === 'clear-pick') this.parts.setPick(null);
    this.refresh();
  };

  /** An undo or redo key (or its modifier) is down: a ripple started now holds. */
  rippleHeld(): boolean {
    return this.rippleKeys.size > 0;
  }

  /** Opens the item menu at a viewport point, remembering who had the focus. */
  private openMenu(x: number, y: number): void {
    const active = this.parts.host.ownerDocument.activeElement;
    this.menuOpener = active instanceof HTMLElement ? active : null;
    this.parts.openMenu(x, y);
  }

  /**
   * A "contextmenu" on the host (its default is always suppressed). The
   * mouse's opens nothing here: it comes with the right press, and the
   * release opens the menu. The key's, on a focused object or section
   * button, selects it and opens the menu under the button.
   */
  private contextMenu(event: MouseEvent): void {
    event.preventDefault();
    if (!this.parts.ready()) return;
    const active = this.parts.host.ownerDocument.activeElement;
    const target = targetOfFocus(focusOf(active, this.parts.host));
    const onButton = target !== null && event.target === active;
    if (target === null || target.kind === 'view' || !contextMenuOpens(this.state, onButton))
      return;
    this.selectByButton(target);
    if (!menuOpens(this.selection(), this.state.gesture !== null)) return;
    const box = (active as HTMLElement).getBoundingClientRect();
    const at = menuPointOf({ left: box.left, top: box.top, width: box.width, height: box.height });
    this.openMenu(at.x, at.y);
  }

  /** The menu's Turn left (−1) and Turn right (1). */
  menuTurn(by: -1 | 1): void {
    this.menuAction(menuTurn(this.keyContext(), by));
  }

  menuRecolor(color: string): void {
    this.menuAction(menuRecolor(this.keyContext(), color));
  }

  menuReplace(kind: string): void {
    this.menuAction(menuReplace(this.keyContext(), kind));
  }

  /** The menu's Duplicate: a copy starts at the click's viewport point (the menu's own for a key). */
  menuDuplicate(x: number, y: number): void {
    const box = this.parts.canvas.getBoundingClientRect();
    this.startCopy({ x: x - box.left + 0, y: y - box.top + 0 });
    this.refresh();
  }

  menuRemove(): void {
    this.menuAction(menuRemove(this.keyContext()));
  }

  private menuAction(outcome: KeyOutcome | null): void {
    if (outcome !== null && this.parts.ready()) this.apply(outcome);
  }

  /** The menu closed: a focus that fell to the page's body goes back into the view. */
  menuClosed(): void {
    const doc = this.parts.host.ownerDocument;
    const opener = this.menuOpener;
    this.menuOpener = null;
    // A choice that sends the focus somewhere (Remove: to the view) has the last word.
    if (this.refocus() !== null) return;
    const back = menuClosedFocus(
      doc.activeElement === doc.body || doc.activeElement === null,
      opener !== null && opener.isConnected,
      this.selection(),
    );
    if (back === 'remembered') opener!.focus({ preventScroll: true });
    else if (back !== null) this.refocus.set(back);
  }

  /** After a render: the focus rules. */
  afterRender(objects: readonly ObjectButton[], sections: readonly SectionButton[]): void {
    const host = this.parts.host;
    const doc = host.ownerDocument;
    const { focus, keep } = focusAfterRender(
      {
        refocus: this.refocus(),
        rememberedGone: this.remembered !== null && !this.remembered.isConnected,
        focusOnBody: doc.activeElement === doc.body || doc.activeElement === null,
        selection: this.selection(),
        catchingUp: this.catchingUp(),
      },
      objects,
      sections,
    );
    if (focus !== null) {
      this.remembered = null;
      focusInView(host, focus);
    }
    if (keep !== this.refocus()) this.refocus.set(keep);
  }

  /** The pick changed. */
  pickChanged(): void {
    if (this.parts.inputs().pick === this.state.lastPick) return;
    // A new pick ends an object or section copy as it ends their carries.
    if (this.parts.inputs().pick !== null && this.copies.endsWithPick) this.copies.drop();
    this.state = applyPick(this.state, this.view(), this.hooks);
    this.refresh();
  }

  /** A button's focus or click selects its object or section (a group holding it stays). */
  selectByButton(member: GroupMember): void {
    this.selection.set(selectByButton(this.level().draft, this.selection(), member));
    this.refresh();
  }

  /** Shift+click on a button toggles its member. */
  toggleByButton(member: GroupMember): void {
    this.toggle(member);
    this.refresh();
  }

  // ---- The move and scale handles (level-view-handles.ts) ----

  /** Grows whenever a carry starts, moves or ends: the knobs follow it. */
  readonly handlesVersion = signal(0);
  /** The carry the knobs were last laid out for. */
  private drawnCarry: Carry | null = null;

  /** The knobs shown now, in canvas pixels. */
  handleLayout(): HandleLayout {
    const controls = this.parts.handles;
    const size = this.parts.size();
    const loop = this.parts.loop;
    const carry = this.carrying.carry;
    const now = this.parts.now();
    const motion = this.motion;
    const offset =
      carry?.kind === 'object' ? liftedOffset(motion, now) : carriedOffset(motion, now);
    const placed = loop.placedObjects;
    const project = size === null ? () => null : buttonProject(loop.camera, size);
    return handleLayout({
      draft: this.level().draft,
      selection: this.selection(),
      moveControls: controls?.moveControls() ?? false,
      scaleControls: controls?.scaleControls() ?? false,
      shown: controls !== undefined && this.parts.ready() && size !== null,
      project: (p) => {
        const at = project(p);
        return at === null ? null : { x: at.x + 0, y: at.y + 0 };
      },
      carry,
      carryBlocked: this.carrying.blocked,
      copying: (carry?.kind === 'object' || carry?.kind === 'wall') && carry.copy,
      apart:
        (carry?.kind === 'wall' && carry.moved) ||
        motion.carried !== null ||
        motion.blocks !== null,
      offset,
      drawn: (object) => {
        const p = placed.find((q) => q.object === object);
        return p === undefined ? null : { at: p.at, height: partsTop(p.parts) };
      },
    });
  }

  /** A knob pressed: the selection carried along its axis, or its section stretched. */
  private grabKnob(grab: KnobGrab, input: PointerInput): void {
    const forward = this.carryContext().forward;
    const carry = knobCarry(grab, this.level().draft, this.selection(), {
      pointer: input.pointerId,
      page: input.page,
      ray: this.ray(input.point),
      forward,
    });
    if (carry !== null) this.carrying.begin(carry);
  }

  /** A stretch let go: by its last unblocked amount, held drawn until the level comes back. */
  private dropStretch(carry: StretchDrag): void {
    const draft = this.level().draft;
    const drop = stretchDrop(draft, carry, this.carrying.blocked);
    if (drop !== null) {
      const inputs = this.parts.inputs();
      this.send('stretchBlocks', drop.edit, { kind: 'text', text: drop.text });
      const reduced = this.parts.handles?.reducedMotion() ?? false;
      this.motion = holdStretch(this.motion, drop.edit, inputs, this.parts.now(), reduced);
      if (drop.selection !== null) this.selection.set(drop.selection);
    }
    this.carrying.end();
  }

  dispose(): void {
    this.parts.loop.outlinesAt = null;
    for (const remove of this.removers.splice(0)) remove();
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
  }
}
