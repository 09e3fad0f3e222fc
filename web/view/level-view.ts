/**
 * The editor's 3D view of the level: the canvas, its toolbar and the renderer's
 * life. It owns no level data: every edit goes out as an output and comes back
 * as new inputs. The frame loop (`frame/frame-loop.ts`) draws; this component
 * only feeds it the inputs, the size, the context's state and the theme.
 */
import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  Injector,
  afterNextRender,
  afterRenderEffect,
  computed,
  effect,
  inject,
  input,
  linkedSignal,
  model,
  output,
  signal,
  untracked,
  viewChild,
} from '@angular/core';
import { DOCUMENT } from '@angular/common';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { MatTooltipModule } from '@angular/material/tooltip';
import type { WebGLRenderer } from 'three';

import { AriaDisabled } from '../core/aria-disabled';
import { Appearance } from '../core/appearance';
import type { Draft, Rect, Spot } from '../editor/document/public-api';
import {
  interactiveSelector,
  inOverlay,
  isTextEntry,
  modifierKey,
  modifierLabel,
} from '../editor/keys';
import { HoverPanel, ItemMenu, MouseHelp, type MenuPoint } from '../editor/palette/public-api';
import type { EmptyLook, LevelObject, Slab } from '../levels/rules';
import { captureView, type CaptureTarget } from './capture';
import { viewCaptureTarget } from './capture-target';
import { FrameLoop, windowClock } from './frame/frame-loop';
import { BUTTONS_MEASURE, measured, measuredFrames } from './testing/timing-marks';
import { exposeScene } from './testing/scene-probe';
import { MotionDriver, type MotionCell } from './frame/frame-motion';
import { NO_MOTION } from './motion/motion';
import {
  CameraController,
  angleChanged,
  canZoomIn,
  canZoomOut,
  frameCamera,
  newCameraView,
  targetPose,
  freezeFit,
  thawFit,
  type CameraContext,
  type CameraDragKind,
  type CameraView,
} from './camera';
import { rootVariables } from './frame/theme-colors';
import { ViewScene } from './frame/view-scene';
import type { LevelBounds } from './level-bounds';
import type {
  DuplicateEvent,
  EyedropEvent,
  FillAtEvent,
  GroupEditEvent,
  LayCurrentsEvent,
  MoveBlocksEvent,
  MoveEvent,
  MoveRegionEvent,
  PasteEvent,
  PlaceEvent,
  RaiseEvent,
  RecolorBlocksEvent,
  RecolorEvent,
  RemoveSlabEvent,
  ReplaceBlocksEvent,
  SectionEvent,
  StretchBlocksEvent,
  TurnEvent,
} from './level-view-events';
import { LEVEL_RENDERER } from './render/level-renderer';
import {
  LiveViewSpeaker,
  NO_SELECTION,
  menuTarget,
  placedObjects,
  placedSections,
  selectedButtons,
  viewDraft,
  type ObjectButton,
  type SectionButton,
  type ViewEvents,
} from './keys';
import { ButtonElements } from './keys/button-elements';
import type { GroupMember } from '../editor/edits/public-api';
import { ViewButtonPlacer, ViewEditing } from './level-view-editing';
import { NO_HANDLES, drawHandles } from './level-view-handles';
import { NO_LEGEND_POINTER, mouseLegend } from './mouse-legend';

export type ViewProblem = 'unavailable' | 'lost';

function writeSectionButton(element: HTMLElement, b: SectionButton, before: SectionButton | null) {
  if (before?.top !== b.top) element.dataset['top'] = String(b.top);
  if (before?.cells !== b.cells) element.dataset['cells'] = b.cells;
  if (before?.label !== b.label) element.setAttribute('aria-label', b.label);
}

function writeObjectButton(element: HTMLElement, b: ObjectButton, before: ObjectButton | null) {
  if (before === null) element.dataset['spot'] = b.key;
  if (before?.label !== b.label) element.setAttribute('aria-label', b.label);
}

const MAX_PIXEL_RATIO = 3;
const PIXEL_RATIO_BOOST = 1.5;
const NO_BOUNDS: LevelBounds = { xMin: 0, xMax: 0, yMin: 0, yMax: 0, zMin: 0, zMax: 0 };

/** Numbers the hints of the views on this page. */
let hints = 0;

@Component({
  selector: 'app-level-view',
  imports: [
    AriaDisabled,
    HoverPanel,
    ItemMenu,
    MatButtonModule,
    MatIconModule,
    MatTooltipModule,
    MouseHelp,
  ],
  templateUrl: './level-view.html',
  styleUrl: './level-view.scss',
  changeDetection: ChangeDetectionStrategy.OnPush,
  host: {
    role: 'application',
    tabindex: '0',
    '[attr.aria-label]': 'label',
    '[attr.aria-describedby]': 'hintId',
    '[class.waiting]': 'waiting()',
    '[class.reduced-motion]': 'reducedMotion()',
    '(contextmenu)': '$event.preventDefault()',
  },
})
export class LevelView {
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);
  private readonly document = inject(DOCUMENT);
  private readonly appearance = inject(Appearance);
  private readonly makeRenderer = inject(LEVEL_RENDERER);
  private readonly canvas = viewChild<ElementRef<HTMLCanvasElement>>('canvas');
  private readonly injector = inject(Injector);
  private readonly speaker = inject(LiveViewSpeaker);
  private readonly itemMenu = viewChild(ItemMenu);

  protected readonly label = $localize`:@@levelViewLabel:Level`;
  protected readonly hintId = `level-view-hint-${hints++}`;
  protected readonly hint =
    $localize`:@@levelViewHint:Arrow keys move the selected object or blocks, Shift with them extends the selected cells, Shift with Page Up and Page Down raises and lowers them, Delete removes, ` +
    modifierLabel +
    $localize`:@@levelViewHintCopy:C, X and V copy, cut and paste.`;
  protected readonly undoTip = $localize`:@@undoTip:Undo (shortcut: Z or ${modifierLabel}:modifier:Z)`;
  protected readonly redoTip = $localize`:@@redoTip:Redo (shortcut: Y or ${modifierLabel}:modifier:Y)`;
  protected readonly undoKeys = `Z ${modifierKey}+Z`;
  protected readonly redoKeys = `Y ${modifierKey}+Y`;

  readonly slabs = input.required<readonly Slab[]>();
  readonly area = input.required<Rect>();
  readonly empty = input<EmptyLook>('void');
  readonly objects = input<readonly LevelObject[]>([]);
  readonly sun = input.required<number>();
  readonly fog = input.required<number>();
  readonly angle = input.required<number>();
  readonly shadows = model(true);
  readonly waterEffect = model(true);
  readonly guides = model(true);
  readonly moveControls = model(false);
  readonly scaleControls = model(true);
  readonly pick = model<string | null>(null);
  readonly color = input<string | null>(null);
  readonly techColor = input('copper');
  readonly beachColor = input('sand');
  readonly canUndo = input(false);
  readonly canRedo = input(false);
  readonly jumped = input(0);

  readonly fillAt = output<FillAtEvent>();
  readonly place = output<PlaceEvent>();
  readonly layCurrents = output<LayCurrentsEvent>();
  readonly move = output<MoveEvent>();
  readonly removeSlab = output<RemoveSlabEvent>();
  readonly raise = output<RaiseEvent>();
  readonly moveRegion = output<MoveRegionEvent>();
  /** Not `paste`: the page's own paste events would reach the editor by that name too. */
  readonly pasteCells = output<PasteEvent>();
  readonly turn = output<TurnEvent>();
  readonly recolor = output<RecolorEvent>();
  readonly remove = output<Spot>();
  readonly moveBlocks = output<MoveBlocksEvent>();
  readonly replaceBlocks = output<ReplaceBlocksEvent>();
  readonly recolorBlocks = output<RecolorBlocksEvent>();
  readonly removeBlocks = output<SectionEvent>();
  readonly stretchBlocks = output<StretchBlocksEvent>();
  readonly eyedrop = output<EyedropEvent>();
  readonly duplicate = output<DuplicateEvent>();
  readonly duplicateBlocks = output<MoveBlocksEvent>();
  readonly groupEdit = output<GroupEditEvent>();
  readonly undo = output<void>();
  readonly redo = output<void>();
  readonly gesture = output<boolean>();

  /** Null while the view draws; else why it can't. */
  readonly problem = signal<ViewProblem | null>(null);
  /** The host's client size in CSS pixels. */
  readonly size = signal({ width: 0, height: 0 });
  readonly reducedMotion = signal(false);
  /** The frame loop's signals, once it runs. */
  private readonly loopSignals = signal<{
    view: () => number;
    drawn: () => number;
    first: () => boolean;
  }>({ view: () => 0, drawn: () => 0, first: () => false });
  /** No frame drawn yet and nothing wrong: the host shows the base colour. */
  readonly waiting = computed(() => !this.loopSignals().first() && this.problem() === null);
  protected readonly problemText = computed(() => {
    switch (this.problem()) {
      case 'unavailable':
        return $localize`:@@viewNeedsWebgl:The 3D view needs WebGL.`;
      case 'lost':
        return $localize`:@@viewLost:The 3D view stopped drawing. It comes back once WebGL does.`;
      default:
        return '';
    }
  });

  /** The camera's state; the controller, the toolbar and the frame change it. */
  private cameraView: CameraView | null = null;
  private controller: CameraController | null = null;
  protected readonly canZoomIn = signal(true);
  protected readonly canZoomOut = signal(true);
  /** The camera drag under way: the canvas's cursor follows it. */
  protected readonly drag = signal<CameraDragKind | null>(null);

  private renderer: WebGLRenderer | null = null;
  private viewScene: ViewScene | null = null;
  private loop: FrameLoop | null = null;
  /** The view's one motion record: the editing records what it sends, the frame runs it. */
  private readonly motionCell: MotionCell = { current: NO_MOTION };
  private started = false;
  private destroyed = false;
  /** The last `gesture` sent: the capture refuses to draw during one. */
  private gestureOn = false;
  private readonly undoing: (() => void)[] = [];

  /** Grows when the size or the camera changed in a frame. */
  readonly viewVersion = computed(() => this.loopSignals().view());
  /** Grows when something lifted or carried moved in a frame. */
  readonly drawnVersion = computed(() => this.loopSignals().drawn());

  // ---- Editing: the pointer, the selection and the spoken texts (level-view-editing.ts) ----

  /** The editing wired to the canvas, once the view has started. */
  private readonly editing = signal<ViewEditing | null>(null);
  /** The canvas's cursor. */
  protected readonly cursor = computed(() => this.editing()?.cursor() ?? 'default');
  /** What the hover panel shows. */
  protected readonly hoverInfo = computed(() => this.editing()?.hover() ?? null);
  /** What the mouse legend says a press and the keys would do. */
  protected readonly legend = computed(() => {
    const editing = this.editing();
    return mouseLegend(
      this.draft(),
      this.selection(),
      this.pick(),
      editing?.legend() ?? NO_LEGEND_POINTER,
    );
  });
  /** The level the inputs describe, for the edit checks. */
  private readonly draft = computed(() =>
    viewDraft(this.slabs(), this.area(), this.empty(), this.objects()),
  );
  /** What the item menu acts on. */
  protected readonly menuTarget = computed(() => {
    const editing = this.editing();
    return editing === null ? null : menuTarget(this.draft(), editing.selection());
  });

  private startEditing(canvas: HTMLCanvasElement, loop: FrameLoop, controller: CameraController) {
    const emitters = {
      fillAt: this.fillAt,
      place: this.place,
      layCurrents: this.layCurrents,
      move: this.move,
      removeSlab: this.removeSlab,
      raise: this.raise,
      moveRegion: this.moveRegion,
      pasteCells: this.pasteCells,
      turn: this.turn,
      recolor: this.recolor,
      remove: this.remove,
      moveBlocks: this.moveBlocks,
      replaceBlocks: this.replaceBlocks,
      recolorBlocks: this.recolorBlocks,
      removeBlocks: this.removeBlocks,
      stretchBlocks: this.stretchBlocks,
      eyedrop: this.eyedrop,
      duplicate: this.duplicate,
      duplicateBlocks: this.duplicateBlocks,
      groupEdit: this.groupEdit,
    } as { [K in keyof ViewEvents]: { emit(event: ViewEvents[K]): void } };
    const editing = new ViewEditing({
      canvas,
      loop,
      controller,
      motion: this.motionCell,
      inputs: () =>
        untracked(() => ({
          slabs: this.slabs(),
          area: this.area(),
          empty: this.empty(),
          objects: this.objects(),
          pick: this.pick(),
          color: this.color(),
          techColor: this.techColor(),
          beachColor: this.beachColor(),
        })),
      ready: () => this.started && !this.destroyed && untracked(this.problem) === null,
      size: () => {
        const { width, height } = untracked(this.size);
        return width > 0 && height > 0 ? { width, height } : null;
      },
      emit: (name, event) => emitters[name].emit(event),
      gesture: (on) => {
        this.gestureOn = on;
        this.gesture.emit(on);
      },
      setPick: (pick) => this.pick.set(pick),
      openMenu: (x, y) =>
        afterNextRender(() => this.itemMenu()?.open(x, y), { injector: this.injector }),
      speaker: this.speaker,
      now: () => performance.now(),
      host: this.host.nativeElement,
      yaw: () => (this.cameraView ? targetPose(this.cameraView, untracked(this.angle)).yaw : 0),
      freezeFit: (frozen) => {
        const view = this.cameraView;
        if (view === null) return;
        if (frozen) freezeFit(view, loop.model?.bounds ?? NO_BOUNDS);
        else thawFit(view);
      },
      releaseRipple: () => loop.releaseRipple(),
      reducedMotion: () => untracked(this.reducedMotion),
      handles: {
        moveControls: () => untracked(this.moveControls),
        scaleControls: () => untracked(this.scaleControls),
        reducedMotion: () => untracked(this.reducedMotion),
      },
    });
    this.undoing.push(() => editing.dispose());
    this.editing.set(editing);
  }

  private readonly noSelection = signal(NO_SELECTION);
  private readonly selection = computed(() =>
    (this.editing() ?? { selection: this.noSelection }).selection(),
  );
  /**
   * The accessible buttons of "Objects" and "Blocks". Each list is made from
   * the one before, so an edit remakes only the records of what it changed.
   */
  protected readonly objectButtons = linkedSignal<Draft, readonly ObjectButton[]>({
    source: this.draft,
    computation: (draft, before) => placedObjects(draft, undefined, before?.value ?? null),
  }).asReadonly();
  protected readonly sectionButtons = linkedSignal<Draft, readonly SectionButton[]>({
    source: this.draft,
    computation: (draft, before) => placedSections(draft, before?.value ?? null),
  }).asReadonly();
  /** The keys of the buttons marked selected. */
  protected readonly selectedKeys = computed(() => selectedButtons(this.draft(), this.selection()));

  private readonly sectionGroup = viewChild<ElementRef<HTMLElement>>('sectionGroup');
  private readonly objectGroup = viewChild<ElementRef<HTMLElement>>('objectGroup');
  private buttonGroups: {
    sections: ButtonElements<SectionButton>;
    objects: ButtonElements<ObjectButton>;
  } | null = null;

  /** The two groups' elements, made with their listeners once the template holds the groups. */
  private groups(): typeof this.buttonGroups {
    if (this.buttonGroups !== null) return this.buttonGroups;
    const sectionGroup = this.sectionGroup()?.nativeElement;
    const objectGroup = this.objectGroup()?.nativeElement;
    if (sectionGroup === undefined || objectGroup === undefined) return null;
    const sections = new ButtonElements<SectionButton>(sectionGroup, writeSectionButton);
    const objects = new ButtonElements<ObjectButton>(objectGroup, writeObjectButton);
    const memberOf = (target: EventTarget | null): GroupMember | null => {
      const section = sections.recordOf(target);
      if (section !== null) return { kind: 'section', cell: section.cell, top: section.top };
      const object = objects.recordOf(target);
      return object === null ? null : { kind: 'object', spot: object.spot };
    };
    const focused = (e: FocusEvent) => {
      const member = memberOf(e.target);
      if (member !== null) this.buttonFocused(member);
    };
    const clicked = (e: MouseEvent) => {
      const member = memberOf(e.target);
      if (member !== null) this.buttonClicked(e, member);
    };
    for (const group of [sectionGroup, objectGroup]) {
      group.addEventListener('focusin', focused);
      group.addEventListener('click', clicked);
      this.undoing.push(() => {
        group.removeEventListener('focusin', focused);
        group.removeEventListener('click', clicked);
      });
    }
    this.buttonGroups = { sections, objects };
    return this.buttonGroups;
  }

  /** The item menu's events act on the selection. */
  protected menuTurned(by: -1 | 1): void {
    this.editing()?.menuTurn(by);
  }
  protected menuRecolored(color: string): void {
    this.editing()?.menuRecolor(color);
  }
  protected menuReplaced(kind: string): void {
    this.editing()?.menuReplace(kind);
  }
  protected menuDuplicated(at: MenuPoint): void {
    this.editing()?.menuDuplicate(at.x, at.y);
  }
  protected menuRemoved(): void {
    this.editing()?.menuRemove();
  }
  protected menuClosed(): void {
    this.editing()?.menuClosed();
  }

  /** The `jumped` the loop last saw, to tell when an undo or redo came in. */
  private seenJumped: number | null = null;

  /** An undo or redo while its key is down: the ripple the loop just started holds until the key is let go. */
  private holdRipple(jumped: number): void {
    const before = this.seenJumped;
    this.seenJumped = jumped;
    if (before === null || before === jumped || this.reducedMotion()) return;
    if (this.editing()?.rippleHeld()) this.viewScene?.startRipple(true);
  }

  /** A button's focus or click selects its object or section. */
  protected buttonFocused(member: GroupMember): void {
    this.editing()?.selectByButton(member);
  }

  protected buttonClicked(event: MouseEvent, member: GroupMember): void {
    if (event.shiftKey) this.editing()?.toggleByButton(member);
    else this.editing()?.selectByButton(member);
  }

  /** Both groups in the order of their elements, one list while neither changes. */
  private readonly allButtons = computed(() => [...this.sectionButtons(), ...this.objectButtons()]);
  private readonly buttonPlacer = new ViewButtonPlacer(this.host.nativeElement, () => {
    const groups = this.groups();
    return groups === null ? [] : [...groups.sections.elements, ...groups.objects.elements];
  });

  /** One batched pass over both groups, after a frame that moved the camera or something carried. */
  private placeButtonsAfterFrames(): void {
    // The buttons' elements follow their records, and their pressed marks the selection.
    afterRenderEffect({
      write: () => {
        const sectionButtons = this.sectionButtons();
        const objectButtons = this.objectButtons();
        const keys = this.selectedKeys();
        const groups = this.groups();
        if (groups === null) return;
        groups.sections.show(sectionButtons);
        groups.objects.show(objectButtons);
        groups.sections.press(keys);
        groups.objects.press(keys);
      },
    });
    // After the render that made the buttons: it sees their elements and the frame's camera.
    afterRenderEffect({
      write: () => {
        const buttons = this.allButtons();
        const view = this.viewVersion();
        this.drawnVersion();
        const { width, height } = this.size();
        const loop = this.loop;
        if (loop === null || width <= 0 || height <= 0 || view === 0) return;
        measured(BUTTONS_MEASURE, () =>
          this.buttonPlacer.place(buttons, loop.camera, { width, height }),
        );
      },
    });
    // The focus rules run after each render, once the buttons they name exist.
    afterRenderEffect({
      read: () => {
        const objects = this.objectButtons();
        const sections = this.sectionButtons();
        const editing = this.editing();
        editing?.refocus();
        untracked(() => editing?.afterRender(objects, sections));
      },
    });
  }

  private readonly handlesSvg = viewChild<ElementRef<SVGSVGElement>>('handles');

  /** The knobs, laid out again after a frame that moved the camera or something carried, and when what they show changes. */
  private placeHandlesAfterFrames(): void {
    afterRenderEffect({
      write: () => {
        const editing = this.editing();
        const svg = this.handlesSvg()?.nativeElement;
        const view = this.viewVersion();
        this.drawnVersion();
        this.draft();
        this.size();
        this.moveControls();
        this.scaleControls();
        this.problem();
        editing?.selection();
        editing?.handlesVersion();
        if (editing === null || svg === undefined) return;
        untracked(() => drawHandles(svg, view === 0 ? NO_HANDLES : editing.handleLayout()));
      },
    });
  }

  // ---- End of editing ----

  constructor() {
    this.placeButtonsAfterFrames();
    this.placeHandlesAfterFrames();
    // The editing reads the level again after each change, and speaks what waited for it.
    // It points through the loop's model: the loop takes the new level first, so the
    // hover and its marks are worked out against the level the next frame draws.
    effect(() => {
      this.slabs();
      this.area();
      this.empty();
      this.objects();
      untracked(() => {
        this.feedLoop();
        this.editing()?.inputsChanged();
        this.drawAtRenderEnd();
      });
    });
    effect(() => {
      this.pick();
      untracked(() => this.editing()?.pickChanged());
    });
    // A wheel zoom or a camera key moves the picture under a pointer standing still.
    effect(() => {
      const version = this.viewVersion();
      untracked(() => this.editing()?.cameraMoved(version));
    });
    // Every input the frame draws, folded into the loop; the loop compares them.
    effect(() => {
      this.frameInputs();
      untracked(() => this.feedLoop());
    });
    // A change of the reduced-motion preference redraws.
    effect(() => {
      this.reducedMotion();
      untracked(() => this.loop?.invalidate());
    });
    afterNextRender(() => this.start());
    inject(DestroyRef).onDestroy(() => this.dispose());
  }

  private drawAtRenderEndAsked = false;

  /**
   * A change of the level is drawn at the end of the render that brought it
   * rather than at the next animation frame: that render mostly runs in an
   * animation frame itself, and a frame asked for there waits for the one
   * after, a whole browser frame over every button later.
   */
  private drawAtRenderEnd(): void {
    if (this.drawAtRenderEndAsked) return;
    this.drawAtRenderEndAsked = true;
    afterNextRender(
      {
        write: () => {
          this.drawAtRenderEndAsked = false;
          this.loop?.flush();
        },
      },
      { injector: this.injector },
    );
  }

  /** Hands the loop the inputs as they now are. */
  private feedLoop(): void {
    if (this.loop === null) return;
    const inputs = this.frameInputs();
    this.loop.set(inputs);
    this.holdRipple(inputs.jumped);
  }

  private frameInputs() {
    return {
      slabs: this.slabs(),
      area: this.area(),
      empty: this.empty(),
      objects: this.objects(),
      sun: this.sun(),
      fog: this.fog(),
      angle: this.angle(),
      shadows: this.shadows(),
      waterEffect: this.waterEffect(),
      guides: this.guides(),
      jumped: this.jumped(),
      theme: this.appearance.effective(),
    };
  }

  private cameraContext(): CameraContext {
    return {
      angle: untracked(this.angle),
      bounds: this.loop?.model?.bounds ?? NO_BOUNDS,
      now: performance.now(),
      reducedMotion: this.reducedMotion(),
      started: this.started,
    };
  }

  /** The toolbar follows the camera's zoom. */
  private cameraMoved(): void {
    const view = this.cameraView;
    if (view === null) return;
    this.canZoomIn.set(canZoomIn(view));
    this.canZoomOut.set(canZoomOut(view));
  }

  /** Starts the renderer and the frame loop, once, after the first render. */
  private start(): void {
    const canvas = this.canvas()?.nativeElement;
    if (this.destroyed || this.started || canvas === undefined) return;
    const renderer = this.makeRenderer(canvas);
    if (renderer === null) {
      this.problem.set('unavailable');
      return;
    }
    this.renderer = renderer;
    const view = this.document.defaultView;
    const scene = new ViewScene(renderer);
    this.viewScene = scene;
    this.undoing.push(exposeScene(scene.scene));
    const loop = new FrameLoop({
      scene,
      camera: {
        place: (camera, frame) =>
          frameCamera(this.cameraView!, camera, {
            ...this.cameraContext(),
            size: frame.size.width > 0 && frame.size.height > 0 ? frame.size : null,
            planes: scene.planes,
          }).easing,
        angleChanged: () => {
          angleChanged(this.cameraView!, this.cameraContext());
          this.cameraMoved();
        },
      },
      clock: measuredFrames(windowClock(view)),
      readVariable: rootVariables(this.document),
      reducedMotion: () => this.reducedMotion(),
      motion: new MotionDriver(this.motionCell, () => this.reducedMotion()),
      setDrawingSize: (w, h) => renderer.setSize(w, h, false),
    });
    this.loop = loop;
    loop.set(this.frameInputs());
    this.seenJumped = untracked(this.jumped);
    this.cameraView = newCameraView(loop.model!.bounds);
    this.loopSignals.set({
      view: loop.viewVersion,
      drawn: loop.drawnVersion,
      first: loop.drawnOnce,
    });
    // Removed first on destruction: freeing the context must not look like losing it.
    const lost = (e: Event) => {
      e.preventDefault();
      this.problem.set('lost');
      loop.setLost(true);
    };
    const restored = () => {
      this.problem.set(null);
      loop.setLost(false);
    };
    canvas.addEventListener('webglcontextlost', lost);
    canvas.addEventListener('webglcontextrestored', restored);
    this.undoing.push(() => {
      canvas.removeEventListener('webglcontextlost', lost);
      canvas.removeEventListener('webglcontextrestored', restored);
    });

    this.applyPixelRatio();
    this.watchDensity();
    this.watchMotion();

    const Observer = view?.ResizeObserver;
    if (Observer) {
      const observer = new Observer(() => this.resized());
      observer.observe(this.host.nativeElement);
      this.undoing.push(() => observer.disconnect());
    }
    this.controller = new CameraController(
      canvas,
      this.host.nativeElement,
      {
        view: this.cameraView,
        context: () => this.cameraContext(),
        camera: () => loop.camera,
        size: () => {
          const { width, height } = this.size();
          return width > 0 && height > 0 ? { width, height } : null;
        },
        canDrag: () => this.problem() === null && this.started,
        changed: () => {
          this.cameraMoved();
          loop.mark('camera');
        },
        dragChanged: (drag) => this.drag.set(drag),
      },
      { listenForPresses: false },
    );
    this.undoing.push(() => this.controller?.dispose());
    this.startEditing(canvas, loop, this.controller);
    this.started = true;
    loop.start();
    this.resized();
  }

  private resized(): void {
    const host = this.host.nativeElement;
    this.size.set({ width: host.clientWidth, height: host.clientHeight });
    this.editing()?.resized();
    this.loop?.resize(host.clientWidth, host.clientHeight);
  }

  private applyPixelRatio(): void {
    const ratio = this.document.defaultView?.devicePixelRatio ?? 1;
    this.renderer?.setPixelRatio(Math.min(MAX_PIXEL_RATIO, ratio * PIXEL_RATIO_BOOST));
  }

  /** A resolution query fires only once, for leaving its density: a new one follows each change. */
  private watchDensity(): void {
    const view = this.document.defaultView;
    if (!view || typeof view.matchMedia !== 'function') return;
    let query: MediaQueryList | null = null;
    const changed = () => {
      this.applyPixelRatio();
      this.loop?.mark('size', 'camera');
      listen();
    };
    const listen = () => {
      query?.removeEventListener('change', changed);
      query = view.matchMedia(`(resolution: ${view.devicePixelRatio}dppx)`);
      query.addEventListener('change', changed);
    };
    listen();
    this.undoing.push(() => query?.removeEventListener('change', changed));
  }

  private watchMotion(): void {
    const view = this.document.defaultView;
    if (!view || typeof view.matchMedia !== 'function') return;
    const query = view.matchMedia('(prefers-reduced-motion: reduce)');
    this.reducedMotion.set(query.matches);
    const changed = (e: MediaQueryListEvent) => this.reducedMotion.set(e.matches);
    query.addEventListener('change', changed);
    this.undoing.push(() => query.removeEventListener('change', changed));
  }

  /** Frees everything: listeners first, then the scene, then the renderer and its context. */
  private dispose(): void {
    if (this.destroyed) return;
    this.destroyed = true;
    for (const undo of this.undoing.splice(0)) undo();
    this.loop?.dispose();
    this.loop = null;
    this.viewScene = null;
    const renderer = this.renderer;
    this.renderer = null;
    if (renderer) {
      renderer.dispose();
      renderer.forceContextLoss();
    }
  }

  protected undoClicked(): void {
    if (this.canUndo()) this.undo.emit();
  }

  protected redoClicked(): void {
    if (this.canRedo()) this.redo.emit();
  }

  protected zoomIn(): void {
    if (this.cameraView && canZoomIn(this.cameraView)) this.controller?.zoomIn();
  }

  protected zoomOut(): void {
    if (this.cameraView && canZoomOut(this.cameraView)) this.controller?.zoomOut();
  }

  /** Back to the standard pose. */
  fit(): void {
    this.controller?.fit();
  }

  protected toggleShadows(): void {
    this.shadows.update((on) => !on);
  }
  protected toggleWaterEffect(): void {
    this.waterEffect.update((on) => !on);
  }
  protected toggleGuides(): void {
    this.guides.update((on) => !on);
  }
  protected toggleMoveControls(): void {
    this.moveControls.update((on) => !on);
  }
  protected toggleScaleControls(): void {
    this.scaleControls.update((on) => !on);
  }

  /** A PNG of the level from its own camera angle, or null when the view can't draw now. */
  capture(): Promise<Blob | null> {
    return captureView(this.captureTarget());
  }

  /** The view as the capture sees it. */
  private captureTarget(): CaptureTarget {
    return viewCaptureTarget({
      renderer: () => this.renderer,
      scene: () => this.viewScene,
      loop: () => this.loop,
      started: () => this.started,
      destroyed: () => this.destroyed,
      problem: () => untracked(this.problem) !== null,
      gesture: () => this.gestureOn,
      motion: this.motionCell,
      inputs: () =>
        untracked(() => ({ slabs: this.slabs(), objects: this.objects(), area: this.area() })),
      angle: () => untracked(this.angle),
      now: () => performance.now(),
    });
  }

  /** Focuses the view without scrolling the page. */
  focusSelf(): void {
    this.host.nativeElement.focus({ preventScroll: true });
  }
}
