/**
 * The first-run coach mark: the window dimmed but for a hole around the
 * target, an arrow and a callout under it, and the focus kept in the callout.
 */
import { FocusTrap, FocusTrapFactory } from '@angular/cdk/a11y';
import { DOCUMENT } from '@angular/common';
import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  afterNextRender,
  computed,
  inject,
  input,
  output,
  signal,
  viewChild,
} from '@angular/core';
import { MatButtonModule } from '@angular/material/button';

/** The target's box and the window's size, as last measured. */
export interface HelpGeometry {
  x: number;
  y: number;
  width: number;
  height: number;
  windowWidth: number;
  windowHeight: number;
}

/** Where each part of the coach mark stands for a measured target. */
export interface HelpLayout {
  cx: number;
  cy: number;
  /** The dimmed hole's radius. */
  hole: number;
  /** The pointer blocker's hole: the target's own circle, without the margin. */
  blockerHole: number;
  arrowTop: number;
  calloutTop: number;
  calloutLeft: number;
  calloutWidth: number;
}

const HOLE_MARGIN = 8;
const RING_WIDTH = 3;
const ARROW_SIZE = 32;
const GAP = 8;
const CALLOUT_WIDTH = 340;
const EDGE = 16;

/** The coach mark's layout for a target box in a window. */
export function helpLayout(g: HelpGeometry): HelpLayout {
  const cx = g.x + g.width / 2;
  const cy = g.y + g.height / 2;
  const blockerHole = Math.max(g.width, g.height) / 2;
  const hole = blockerHole + HOLE_MARGIN;
  const arrowTop = cy + hole + RING_WIDTH + GAP;
  const calloutWidth = Math.min(CALLOUT_WIDTH, g.windowWidth - 2 * EDGE);
  const centred = cx - calloutWidth / 2;
  const calloutLeft = Math.max(EDGE, Math.min(centred, g.windowWidth - EDGE - calloutWidth));
  return {
    cx,
    cy,
    hole,
    blockerHole,
    arrowTop,
    calloutTop: arrowTop + ARROW_SIZE + GAP,
    calloutLeft,
    calloutWidth,
  };
}

/** A path of the window's rectangle less a circle, for the even-odd rule. */
function windowLessCircle(w: number, h: number, cx: number, cy: number, r: number): string {
  return (
    `M0 0H${w}V${h}H0Z` +
    `M${cx - r} ${cy}a${r} ${r} 0 1 0 ${2 * r} 0a${r} ${r} 0 1 0 ${-2 * r} 0Z`
  );
}

/** Keys that would scroll the page behind the coach mark. */
const SCROLL_KEYS = new Set([
  'ArrowUp',
  'ArrowDown',
  'ArrowLeft',
  'ArrowRight',
  'PageUp',
  'PageDown',
  'Home',
  'End',
]);

/** Whether the node is inside a menu or dialog, which live in the overlay container. */
function inOverlay(node: EventTarget | null): boolean {
  return node instanceof Element && node.closest('.cdk-overlay-container') !== null;
}

@Component({
  selector: 'app-game-help',
  imports: [MatButtonModule],
  templateUrl: './game-help.html',
  styleUrl: './game-help.scss',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class GameHelp {
  private readonly document = inject(DOCUMENT);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);
  private readonly callout = viewChild.required<ElementRef<HTMLElement>>('callout');
  private readonly dismissButton = viewChild.required('dismissButton', { read: ElementRef<HTMLButtonElement> });
  private readonly focusTraps = inject(FocusTrapFactory);

  /** The element the coach mark points at. */
  readonly target = input.required<HTMLElement>();
  /** The user is done with the help. */
  readonly dismiss = output<void>();

  /** The last measure; null before the first or while the target is off the page. */
  readonly geometry = signal<HelpGeometry | null>(null);
  /** Where the parts stand. */
  readonly layout = computed(() => {
    const g = this.geometry();
    return g ? helpLayout(g) : null;
  });
  /** The dimmed layer's path. */
  readonly dimPath = computed(() => {
    const g = this.geometry();
    const l = this.layout();
    return g && l ? windowLessCircle(g.windowWidth, g.windowHeight, l.cx, l.cy, l.hole) : '';
  });
  /** The pointer blocker's path. */
  readonly blockPath = computed(() => {
    const g = this.geometry();
    const l = this.layout();
    return g && l ? windowLessCircle(g.windowWidth, g.windowHeight, l.cx, l.cy, l.blockerHole) : '';
  });
  /** The ring drawn on the hole's edge. */
  protected readonly ringRadius = computed(() => (this.layout()?.hole ?? 0) + RING_WIDTH / 2);

  private frame = 0;
  private trap: FocusTrap | null = null;

  constructor() {
    const view = this.document.defaultView;
    const listeners: [EventTarget, string, EventListener, AddEventListenerOptions][] = [];
    const on = (target: EventTarget, type: string, fn: EventListener, options: AddEventListenerOptions = {}) => {
      target.addEventListener(type, fn, options);
      listeners.push([target, type, fn, options]);
    };

    afterNextRender(() => {
      const target = this.target();
      target.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
      this.trap = this.focusTraps.create(this.callout().nativeElement);
      this.dismissButton().nativeElement.focus();
      const measure = () => {
        this.measure();
        this.frame = view?.requestAnimationFrame(measure) ?? 0;
      };
      measure();

      on(this.document, 'keydown', (e) => this.onKey(e as KeyboardEvent), { capture: true });
      on(this.document, 'focusin', (e) => this.onFocus(e as FocusEvent));
      const block = (e: Event) => {
        if (!inOverlay(e.target)) e.preventDefault();
      };
      on(this.document, 'wheel', block, { passive: false, capture: true });
      on(this.document, 'touchmove', block, { passive: false, capture: true });
      on(target, 'contextmenu', (e) => e.preventDefault());
    });

    inject(DestroyRef).onDestroy(() => {
      if (this.frame) view?.cancelAnimationFrame(this.frame);
      for (const [target, type, fn, options] of listeners) target.removeEventListener(type, fn, options);
      this.trap?.destroy();
      const active = this.document.activeElement;
      const lost = !active || active === this.document.body || this.host.nativeElement.contains(active);
      if (lost) this.target().focus();
    });
  }

  /** Takes the target's box and the window's size; a detached target is skipped. */
  measure(): void {
    const target = this.target();
    const view = this.document.defaultView;
    if (!target.isConnected || !view) return;
    const box = target.getBoundingClientRect();
    const next: HelpGeometry = {
      x: box.x,
      y: box.y,
      width: box.width,
      height: box.height,
      windowWidth: view.innerWidth,
      windowHeight: view.innerHeight,
    };
    const last = this.geometry();
    if (
      !last ||
      last.x !== next.x ||
      last.y !== next.y ||
      last.width !== next.width ||
      last.height !== next.height ||
      last.windowWidth !== next.windowWidth ||
      last.windowHeight !== next.windowHeight
    )
      this.geometry.set(next);
  }

  /** A press outside a button leaves the focus where it is. */
  protected onPointerDown(event: MouseEvent): void {
    if (!(event.target instanceof Element) || !event.target.closest('button')) event.preventDefault();
  }

  private onKey(event: KeyboardEvent): void {
    if (inOverlay(event.target)) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      this.dismiss.emit();
    } else if (SCROLL_KEYS.has(event.key)) {
      event.preventDefault();
    }
  }

  private onFocus(event: FocusEvent): void {
    const to = event.target;
    if (to instanceof Node && (this.host.nativeElement.contains(to) || inOverlay(to))) return;
    this.dismissButton().nativeElement.focus();
  }
}
