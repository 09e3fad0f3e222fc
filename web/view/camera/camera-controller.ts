/**
 * The user's hold on the camera: orbit and pan drags on the canvas, the
 * wheel and the zoom keys on the host, and Space and F anywhere on the page
 * for a fit. It changes the `CameraView` it is given and tells the owner
 * through its hooks; it draws nothing itself.
 */
import type { PerspectiveCamera } from 'three';

import { inOverlay, interactiveSelector, isTextEntry } from '../../editor/keys';
import { orbitBy, panFor, panGroundPoint, pastThreshold, pointerRay } from './drags';
import {
  fit,
  targetPose,
  stopEasing,
  zoomBy,
  zoomIn,
  zoomOut,
  type CameraContext,
  type CameraView,
} from './view-camera';
import { wheelPixels, wheelStep } from './wheel';

export type CameraDragKind = 'orbit' | 'pan';

/** What the controller needs of the view that owns it. */
export interface CameraHooks {
  /** The camera state it changes. */
  readonly view: CameraView;
  /** The angle, the level's bounds, the clock and the motion preference now. */
  context(): CameraContext;
  /** The camera as the last frame placed it (the pan's rays start from it). */
  camera(): PerspectiveCamera;
  /** The host's size in CSS pixels, null while it has none. */
  size(): { readonly width: number; readonly height: number } | null;
  /** Whether a drag may start: the view draws and no other gesture runs. */
  canDrag(): boolean;
  /** The camera state changed: mark the camera dirty and ask for a frame. */
  changed(): void;
  /** A drag started (true) or ended (false). */
  gesture?(on: boolean): void;
  /** The drag under way changed (the cursor follows it). */
  dragChanged?(drag: CameraDragKind | null): void;
  /** A right press ended without moving: the pointer code's context click. */
  contextClick?(event: PointerEvent): void;
}

export interface CameraControllerOptions {
  /**
   * Whether the controller listens for presses on the canvas itself. A
   * caller with its own press handling passes false and calls
   * `pointerDown` from it.
   */
  readonly listenForPresses?: boolean;
  /** Whether Space and F on the whole page fit the view (a document listener). */
  readonly pageKeys?: boolean;
}

interface Drag {
  readonly kind: CameraDragKind;
  readonly pointerId: number;
  readonly start: { x: number; y: number };
  last: { x: number; y: number };
  moved: boolean;
  startPan: readonly [number, number];
  origin: readonly [number, number] | null;
  epoch: number;
}

/** Middle button, or the left with Alt, orbits; the right pans. */
export function dragKindFor(event: Pick<PointerEvent, 'button' | 'altKey'>): CameraDragKind | null {
  if (event.button === 1 || (event.button === 0 && event.altKey)) return 'orbit';
  if (event.button === 2) return 'pan';
  return null;
}

/** Whether a page key press is a fit: Space or F, unmodified, outside fields and overlays. */
export function isFitKey(event: KeyboardEvent, focus: Element | null): boolean {
  const space = event.key === ' ';
  const f = event.key === 'f' || event.key === 'F';
  if (!space && !f) return false;
  if (event.repeat || event.defaultPrevented) return false;
  if (event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return false;
  if (focus !== null && focus.closest(interactiveSelector) !== null) return false;
  if (f && (isTextEntry(focus) || inOverlay(focus))) return false;
  return true;
}

/** The zoom keys of the focused host: a step in or out, or a fit. */
export function zoomKey(event: KeyboardEvent): 1 | -1 | 'fit' | null {
  if (event.ctrlKey || event.metaKey || event.altKey) return null;
  switch (event.key) {
    case '+':
    case '=':
      return 1;
    case '-':
    case '_':
      return -1;
    case '0':
      return 'fit';
    default:
      return null;
  }
}

export class CameraController {
  private drag: Drag | null = null;
  private readonly removers: (() => void)[] = [];

  constructor(
    private readonly canvas: HTMLCanvasElement,
    private readonly host: HTMLElement,
    private readonly hooks: CameraHooks,
    options: CameraControllerOptions = {},
  ) {
    const on = <K extends keyof HTMLElementEventMap>(
      target: HTMLElement | Document,
      type: K,
      listener: (event: HTMLElementEventMap[K]) => void,
      opts?: AddEventListenerOptions,
    ) => {
      target.addEventListener(type, listener as EventListener, opts);
      this.removers.push(() => target.removeEventListener(type, listener as EventListener, opts));
    };
    if (options.listenForPresses ?? true) on(canvas, 'pointerdown', (e) => this.pointerDown(e));
    on(canvas, 'pointermove', (e) => this.pointerMove(e));
    on(canvas, 'pointerup', (e) => this.pointerUp(e));
    on(canvas, 'pointercancel', (e) => this.endDrag(e, false));
    on(canvas, 'lostpointercapture', (e) => this.endDrag(e, false));
    // Not passive: the page must not scroll or zoom under the view.
    on(host, 'wheel', (e) => this.wheel(e), { passive: false });
    on(host, 'keydown', (e) => this.keydown(e));
    if (options.pageKeys ?? true) on(host.ownerDocument, 'keydown', (e) => this.pageKeydown(e));
  }

  /** The drag under way, if any. */
  get dragging(): CameraDragKind | null {
    return this.drag?.kind ?? null;
  }

  /**
   * Starts an orbit or pan drag for a press on the canvas; answers whether
   * it did. The drag captures the pointer.
   */
  pointerDown(event: PointerEvent): boolean {
    if (this.drag !== null) return false;
    const kind = dragKindFor(event);
    if (kind === null || !this.hooks.canDrag()) return false;
    const at = this.at(event);
    const view = this.hooks.view;
    const drag: Drag = {
      kind,
      pointerId: event.pointerId,
      start: at,
      last: at,
      moved: false,
      startPan: view.pan,
      origin: null,
      epoch: view.panEpoch,
    };
    if (kind === 'pan') drag.origin = this.groundUnder(at, drag.startPan);
    this.drag = drag;
    try {
      this.canvas.setPointerCapture(event.pointerId);
    } catch {
      // A pointer that is already gone ends the drag on its own.
    }
    event.preventDefault();
    this.hooks.gesture?.(true);
    this.hooks.dragChanged?.(kind);
    return true;
  }

  /** Fit, as the toolbar's button and the keys do. */
  fit(): void {
    fit(this.hooks.view, this.hooks.context());
    this.hooks.changed();
  }

  zoomIn(): void {
    zoomIn(this.hooks.view, this.hooks.context());
    this.hooks.changed();
  }

  zoomOut(): void {
    zoomOut(this.hooks.view, this.hooks.context());
    this.hooks.changed();
  }

  /** Ends a drag under way without a context click, as when the view goes away. */
  cancelDrag(): void {
    const drag = this.drag;
    if (drag === null) return;
    this.drag = null;
    if (this.canvas.hasPointerCapture?.(drag.pointerId))
      this.canvas.releasePointerCapture(drag.pointerId);
    this.hooks.gesture?.(false);
    this.hooks.dragChanged?.(null);
  }

  dispose(): void {
    this.cancelDrag();
    for (const remove of this.removers.splice(0)) remove();
  }

  private at(event: MouseEvent): { x: number; y: number } {
    const rect = this.canvas.getBoundingClientRect();
    return { x: event.clientX - rect.left, y: event.clientY - rect.top };
  }

  private shownPan(): readonly [number, number] {
    const view = this.hooks.view;
    return view.shownPose?.pan ?? view.pan;
  }

  private groundUnder(at: { x: number; y: number }, startPan: readonly [number, number]) {
    const size = this.hooks.size();
    if (size === null || size.width <= 0 || size.height <= 0) return null;
    const ray = pointerRay(this.hooks.camera(), at.x, at.y, size.width, size.height);
    return panGroundPoint(ray, startPan, this.shownPan());
  }

  private pointerMove(event: PointerEvent): void {
    const drag = this.drag;
    if (drag === null || event.pointerId !== drag.pointerId) return;
    const at = this.at(event);
    if (!drag.moved && !pastThreshold(drag.start, at.x, at.y)) return;
    drag.moved = true;
    const view = this.hooks.view;
    const size = this.hooks.size();
    const ctx = this.hooks.context();
    if (drag.kind === 'orbit') {
      const dx = at.x - drag.last.x;
      const dy = at.y - drag.last.y;
      drag.last = at;
      if (size === null || size.width <= 0 || size.height <= 0) return;
      const pose = targetPose(view, ctx.angle);
      stopEasing(view);
      view.orbit = orbitBy({ yaw: pose.yaw, pitch: pose.pitch }, dx, dy, size.width, size.height);
    } else {
      if (drag.epoch !== view.panEpoch) {
        // The view was unpanned under the drag: carry on from there.
        drag.epoch = view.panEpoch;
        drag.startPan = view.pan;
        drag.origin = null;
      }
      const point = this.groundUnder(at, drag.startPan);
      if (point === null) return;
      drag.origin ??= point;
      view.pan = panFor(drag.startPan, point, drag.origin);
      stopEasing(view);
    }
    this.hooks.changed();
  }

  private pointerUp(event: PointerEvent): void {
    const drag = this.drag;
    if (drag === null || event.pointerId !== drag.pointerId) return;
    this.endDrag(event, drag.kind === 'pan' && !drag.moved);
  }

  private endDrag(event: PointerEvent, contextClick: boolean): void {
    const drag = this.drag;
    if (drag === null || event.pointerId !== drag.pointerId) return;
    this.cancelDrag();
    if (contextClick) this.hooks.contextClick?.(event);
  }

  private wheel(event: WheelEvent): void {
    if (event.target !== this.canvas && event.target !== this.host) return;
    if (event.ctrlKey || event.deltaY === 0) return;
    event.preventDefault();
    const view = this.hooks.view;
    const { steps, remainder } = wheelStep(
      view.wheelRemainder,
      wheelPixels(event.deltaY, event.deltaMode),
    );
    view.wheelRemainder = remainder;
    if (steps === 0) return;
    zoomBy(view, steps, this.hooks.context(), false);
    this.hooks.changed();
  }

  private keydown(event: KeyboardEvent): void {
    if (event.target !== this.host) return;
    const key = zoomKey(event);
    if (key === null) return;
    event.preventDefault();
    if (key === 'fit') fit(this.hooks.view, this.hooks.context());
    else zoomBy(this.hooks.view, key, this.hooks.context(), false);
    this.hooks.changed();
  }

  private pageKeydown(event: KeyboardEvent): void {
    const doc = this.host.ownerDocument;
    if (!isFitKey(event, doc.activeElement)) return;
    this.fit();
  }
}
