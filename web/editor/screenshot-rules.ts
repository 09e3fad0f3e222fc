/**
 * When the editor takes a level's automatic screenshot, when it puts one off,
 * and how a picked picture replaces it. A plain class over injected pieces so
 * the rules run under fake timers without a page, a view or a shell.
 */
import { signal } from '@angular/core';

import { ScreenshotUnreadable, type ScreenshotsService } from '../view/screenshots';
import type { ScreenshotTiming } from './autosave/screenshot-timing';
import type { Draft } from './document/draft';

/** Quiet time after the last change before the automatic screenshot. */
export const AUTO_SCREENSHOT_MS = 2000;
const SNACK_MS = 4000;

export const PICK_TITLE = $localize`:@@screenshotPickTitle:Choose a screenshot`;
export const PICK_KIND = $localize`:@@screenshotPickKind:Pictures`;
export const UNREADABLE_TEXT = $localize`:@@screenshotUnreadable:Couldn't read that picture. Try a PNG, JPEG or WebP file.`;
export const PICK_FAILED_TEXT = $localize`:@@screenshotPickFailed:Couldn't add the screenshot.`;

export interface ScreenshotTimers {
  set(callback: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

const realTimers: ScreenshotTimers = {
  set: (callback, ms) => setTimeout(callback, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export interface ScreenshotRulesDeps {
  /** The native service; null in a plain browser. */
  service: ScreenshotsService | null;
  /** The view's capture; null when there is no view or it can't draw now. */
  capture(): Promise<Blob | null>;
  /** A gesture in the view or a slider being dragged (a pick in progress is added here). */
  holding(): boolean;
  /** The page's status is "ready". */
  ready(): boolean;
  /** The level exists in the store. */
  stored(): boolean;
  /** The save state's screenshot and whether the user picked it. */
  screenshot(): string | null;
  picked(): boolean;
  /** Sets both and saves. */
  setScreenshot(screenshot: string | null, picked: boolean): void;
  /** Shows a snack bar without an action. */
  snack(text: string, durationMs: number): void;
  /** Calls back when the main window gains focus; answers a stop function. */
  homeActivated(callback: () => void): () => void;
  timers?: ScreenshotTimers;
}

/** What a screenshot shows of a draft, item by item; compared by identity. */
export function drawnContent(draft: Draft): readonly unknown[] {
  return [
    draft.fill,
    draft.slabs,
    draft.objects,
    draft.area,
    draft.empty,
    draft.sun,
    draft.fog,
    draft.camera,
  ];
}

/**
 * The page's screenshot timing for its save state, which is made before the
 * rules it asks: forwards to them once they are there, and is never due before.
 */
export class ScreenshotTimingRelay implements ScreenshotTiming {
  target: ScreenshotTiming | null = null;
  due(): boolean {
    return this.target?.due() ?? false;
  }
  now(): Promise<void> {
    return this.target?.now() ?? Promise.resolve();
  }
}

function sameItems(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((item, i) => item === b[i]);
}

export class ScreenshotRules {
  private readonly timers: ScreenshotTimers;
  private readonly pickingNow = signal(false);
  private readonly encodingNow = signal(false);
  private autoTimer: unknown = null;
  private autoRun: Promise<void> | null = null;
  private autoAgain = false;
  private autoDeferred = false;
  private drawnLast: readonly unknown[] | null = null;
  private stopHome: (() => void) | null = null;
  private disposed = false;

  /** A pick runs, from the click until the dialog and the encoding are over. */
  readonly picking = this.pickingNow.asReadonly();
  /** The back end is converting a picked file. */
  readonly encoding = this.encodingNow.asReadonly();

  /** What the save state's close guard asks of the screenshots. */
  readonly timing: ScreenshotTiming = {
    due: () => this.screenshotDue() || this.autoRun !== null,
    now: () => this.screenshotNow(),
  };

  constructor(private readonly deps: ScreenshotRulesDeps) {
    this.timers = deps.timers ?? realTimers;
  }

  /** Starts listening for the main window's focus, which takes a pending screenshot at once. */
  start(): void {
    this.stopHome ??= this.deps.homeActivated(() => void this.screenshotNow());
  }

  /** Stops listening and cancels a pending screenshot. */
  dispose(): void {
    this.disposed = true;
    this.stopHome?.();
    this.stopHome = null;
    this.cancelTimer();
  }

  /**
   * The draft's drawn content (blocks, objects, area, empty look, sun, fog,
   * camera angle), given on every draft change; schedules when an item changed
   * by identity. The first report while ready only schedules for a level
   * without a screenshot.
   */
  drawn(items: readonly unknown[]): void {
    if (!this.deps.ready()) return;
    const last = this.drawnLast;
    this.drawnLast = items;
    if (last === null) {
      if (this.deps.screenshot() === null) this.scheduleScreenshot();
      return;
    }
    if (!sameItems(last, items)) this.scheduleScreenshot();
  }

  /** Call when `holding` may have changed: a release takes up a screenshot put off by it. */
  holdingChanged(): void {
    if (this.autoDeferred && !this.holding()) {
      this.autoDeferred = false;
      this.scheduleScreenshot();
    }
  }

  scheduleScreenshot(): void {
    if (this.disposed || !this.deps.service || this.deps.picked()) return;
    this.cancelTimer();
    this.autoTimer = this.timers.set(() => {
      this.autoTimer = null;
      void this.autoScreenshot();
    }, AUTO_SCREENSHOT_MS);
  }

  /** Runs one automatic screenshot; a request during a run is folded into one more run. */
  autoScreenshot(): Promise<void> {
    if (this.autoRun) {
      this.autoAgain = true;
      return this.autoRun;
    }
    const run = this.takeScreenshot().finally(() => {
      this.autoRun = null;
      if (this.autoAgain) {
        this.autoAgain = false;
        void this.autoScreenshot();
      }
    });
    this.autoRun = run;
    return run;
  }

  async takeScreenshot(): Promise<void> {
    const { service, capture, stored, ready, picked } = this.deps;
    if (!service || picked() || !stored() || !ready()) return;
    if (this.holding()) {
      this.autoDeferred = true;
      return;
    }
    try {
      const png = await capture();
      if (!png || this.holding()) {
        if (this.holding()) this.autoDeferred = true;
        return;
      }
      const url = await service.make(png);
      if (this.deps.picked()) return;
      if (this.pickingNow()) {
        this.autoDeferred = true;
        return;
      }
      this.deps.setScreenshot(url, false);
    } catch (e) {
      console.warn("Couldn't take the level's screenshot.", e);
    }
  }

  screenshotDue(): boolean {
    return (
      this.deps.service !== null &&
      this.deps.stored() &&
      !this.deps.picked() &&
      (this.autoTimer !== null || this.autoDeferred || this.deps.screenshot() === null)
    );
  }

  /** Takes a due screenshot at once; resolves when no automatic screenshot runs. */
  async screenshotNow(): Promise<void> {
    if (this.screenshotDue()) {
      this.cancelTimer();
      this.autoDeferred = false;
      void this.autoScreenshot();
    }
    // A run may end by starting another, so wait again after each one.
    while (this.autoRun) await this.autoRun;
  }

  async pickScreenshot(): Promise<void> {
    const service = this.deps.service;
    if (!service || this.pickingNow()) return;
    this.pickingNow.set(true);
    try {
      const url = await service.pick({ title: PICK_TITLE, kind: PICK_KIND }, () =>
        this.encodingNow.set(true),
      );
      if (url !== null) this.deps.setScreenshot(url, true);
    } catch (e) {
      console.error("Couldn't make the screenshot.", e);
      this.deps.snack(
        e instanceof ScreenshotUnreadable ? UNREADABLE_TEXT : PICK_FAILED_TEXT,
        SNACK_MS,
      );
    } finally {
      this.encodingNow.set(false);
      this.pickingNow.set(false);
      // The pick held off automatic screenshots; a put-off one may go now.
      this.holdingChanged();
    }
  }

  /** Deletes the picked screenshot once `confirm` (the box's question) says yes, so an automatic one replaces it. */
  async deleteScreenshot(confirm: () => Promise<boolean>): Promise<void> {
    if (!(await confirm())) return;
    this.deps.setScreenshot(null, false);
    this.scheduleScreenshot();
  }

  private holding(): boolean {
    return this.pickingNow() || this.deps.holding();
  }

  private cancelTimer(): void {
    if (this.autoTimer !== null) this.timers.clear(this.autoTimer);
    this.autoTimer = null;
  }
}
