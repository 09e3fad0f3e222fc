/**
 * The editor's save state: the undo history, the level it is saved as, and
 * the rounds that save it after every change. One per editor page.
 */
import { Location } from '@angular/common';
import { Injectable, computed, inject, signal } from '@angular/core';

import { CLOSE_GUARD } from '../../core/close-guard';
import { LevelHistoryGap, LevelNotFound } from '../../levels/level-errors';
import { LEVEL_STORE } from '../../levels/level-store';
import {
  isLevelId,
  newLevelId,
  type LevelContent,
  type LevelHistory,
  type LevelRecord,
} from '../../levels/rules';
import { UsageStats } from '../../privacy/usage-stats';
import { draftFromLevel, levelFromDraft, newDraft, sameDraft, type Draft } from '../document/draft';
import { EDITOR_HOLDS_LEVEL } from '../editor-windows';
import { EditHistory, historyDelta, type HistorySnapshot } from '../history/edit-history';
import { historyFromStored } from '../history/readers';
import { ASK_CONFIRMATION, discardQuestion } from './ask-discard';
import { SAVE_TASK } from './save-task';
import { SCREENSHOT_TIMING } from './screenshot-timing';

export type EditorStatus = 'loading' | 'ready' | 'missing';

/** The name a level without one is saved under. */
export const UNTITLED = $localize`:@@untitledLevel:Untitled level`;

@Injectable()
export class EditorSave {
  private readonly store = inject(LEVEL_STORE);
  private readonly holdsLevel = inject(EDITOR_HOLDS_LEVEL);
  private readonly usage = inject(UsageStats);
  private readonly location = inject(Location);
  private readonly ask = inject(ASK_CONFIRMATION);
  private readonly screenshots = inject(SCREENSHOT_TIMING);
  private readonly guard = inject(CLOSE_GUARD);
  private readonly saveTask = inject(SAVE_TASK);

  private readonly history = new EditHistory<Draft>(newDraft(UNTITLED), sameDraft);
  private readonly present = signal(this.history.snapshot);
  private readonly saved = signal(this.history.snapshot);
  private readonly statusNow = signal<EditorStatus>('ready');
  private readonly deletedNow = signal(false);
  private readonly failed = signal(false);
  private readonly shot = signal<string | null>(null);
  private readonly savedShot = signal<string | null>(null);
  private readonly picked = signal(false);
  private readonly savedPicked = signal(false);

  /** The level's id: a fresh one for a new level, the stored one once opened. */
  id = newLevelId();
  /** The level exists in the store. */
  stored = false;
  /** The snapshot the store is known to hold; null makes the next save write every step. */
  kept: HistorySnapshot<Draft> | null = null;
  /** Saves started, so a deletion check can tell whether one ran meanwhile. */
  saves = 0;
  private saving: Promise<void> | null = null;
  private saveAgain = false;
  private noticePutOff = false;

  /** "loading" while a level opens, "ready" once it is there (a new level from the start), "missing" when opening failed. */
  readonly status = this.statusNow.asReadonly();
  /** The present draft. */
  readonly draft = computed(() => {
    const { steps, index } = this.present();
    return steps[index].state;
  });
  readonly canUndo = computed(() => this.present().index > 0);
  readonly canRedo = computed(() => this.present().index < this.present().steps.length - 1);
  /** The last save failed; only a change or `retry` starts another. */
  readonly saveFailed = this.failed.asReadonly();
  /** The level was found missing from the store while open. */
  readonly deleted = this.deletedNow.asReadonly();
  /** The screenshot (a data URL) or null, and whether the user picked it. */
  readonly screenshot = this.shot.asReadonly();
  readonly screenshotPicked = this.picked.asReadonly();
  /** Something the store doesn't hold yet. */
  readonly unsaved = computed(
    () =>
      this.deletedNow() ||
      this.present() !== this.saved() ||
      this.shot() !== this.savedShot() ||
      this.picked() !== this.savedPicked(),
  );

  /**
   * The page's start: guards the window's close, watches the store for a
   * deletion elsewhere, and opens the level of `id` (a new level without).
   * Answers a function that undoes both.
   */
  start(id: string | null): () => void {
    const unguard = this.guard.install(
      () => this.unsaved(),
      () => this.confirmClose(),
      () => this.screenshots.due(),
    );
    const unwatch = this.store.onChange(() => void this.checkStillThere());
    if (id !== null) void this.open(id);
    return () => {
      unguard();
      unwatch();
    };
  }

  /** Makes `state` the present one (`group` "name" for typing a name) and saves. */
  change(state: Draft, group?: string | null): void {
    this.history.change(state, group);
    this.moved();
  }

  /** Ends the present change group (leaving the name field); the history doesn't move, so nothing is saved. */
  endGroup(): void {
    this.history.endGroup();
  }

  undo(): boolean {
    const moved = this.history.undo();
    if (moved) this.moved();
    return moved;
  }

  redo(): boolean {
    const moved = this.history.redo();
    if (moved) this.moved();
    return moved;
  }

  /** Sets the screenshot and whether the user picked it, and saves. */
  setScreenshot(screenshot: string | null, picked: boolean): void {
    this.shot.set(screenshot);
    this.picked.set(screenshot !== null && picked);
    void this.save();
  }

  private moved(): void {
    if (this.history.snapshot === this.present()) return;
    this.present.set(this.history.snapshot);
    void this.save();
  }

  /** Loads the stored level of `id` with its history; a failure leaves the page "missing". */
  async open(id: string): Promise<void> {
    this.statusNow.set('loading');
    try {
      if (!isLevelId(id)) throw new LevelNotFound();
      const record = await this.store.get(id);
      let stored: LevelHistory | null = null;
      try {
        stored = await this.store.history(id);
      } catch (e) {
        if (e instanceof LevelNotFound) throw e;
        console.error("Couldn't load the level's history.", e);
      }
      const loaded = historyFromStored(stored, record.content);
      this.history.restore(
        loaded ?? new EditHistory(draftFromLevel(record.content), sameDraft).snapshot,
      );
      this.kept = loaded ? this.history.snapshot : null;
      this.present.set(this.history.snapshot);
      this.saved.set(this.history.snapshot);
      const screenshot = record.content.screenshot ?? null;
      const picked = screenshot !== null && record.content.screenshotAuto !== true;
      this.shot.set(screenshot);
      this.savedShot.set(screenshot);
      this.picked.set(picked);
      this.savedPicked.set(picked);
      this.id = record.id;
      this.stored = true;
      this.statusNow.set('ready');
      this.tellWindow(record);
      if (this.noticePutOff) void this.checkStillThere();
    } catch (e) {
      console.error("Couldn't open the level.", e);
      this.statusNow.set('missing');
    }
  }

  /**
   * Saves what is unsaved: a round now, or one more after the running one.
   * A round starts at once, and takes and serialises the level in a task of
   * its own after the change's frame.
   */
  save(): Promise<void> {
    if (this.statusNow() !== 'ready') return Promise.resolve();
    this.saveAgain = true;
    if (this.saving) return this.saving;
    const round = (async () => {
      await new Promise<void>((queued) => this.saveTask(queued));
      await this.saveAll();
    })().finally(() => {
      this.saving = null;
      if (this.saveAgain && !this.failed()) void this.save();
      else if (this.noticePutOff) void this.checkStillThere();
    });
    this.saving = round;
    return round;
  }

  /** The "Try again" after a failed save. */
  retry(): Promise<void> {
    return this.save();
  }

  /** Saves rounds until nothing is wanted; a failure ends them. */
  async saveAll(): Promise<void> {
    while (this.saveAgain) {
      this.saveAgain = false;
      const snapshot = this.history.snapshot;
      const screenshot = this.shot();
      const picked = this.picked();
      if (!this.unsaved()) continue;
      const content: LevelContent = {
        ...levelFromDraft(snapshot.steps[snapshot.index].state, this.id, UNTITLED),
        ...(screenshot !== null && !picked ? { screenshotAuto: true as const } : {}),
        ...(screenshot !== null ? { screenshot } : {}),
      };
      this.saves++;
      const wasStored = this.stored;
      try {
        const record = await this.keep(content, snapshot);
        if (!wasStored) this.usage.levelMade('new');
        this.kept = snapshot;
        this.saved.set(snapshot);
        this.savedShot.set(screenshot);
        this.savedPicked.set(picked);
        this.stored = true;
        this.deletedNow.set(false);
        this.failed.set(false);
        // In place: a navigation between the two editor routes would make a
        // new page and lose the history.
        const path = '/editor/' + record.id;
        if (this.location.path() !== path) this.location.replaceState(path);
        this.tellWindow(record);
      } catch (e) {
        console.error("Couldn't save the level.", e);
        this.failed.set(true);
        return;
      }
    }
  }

  /** Stores the content with the history's change; a gap in the stored history is healed by writing it whole. */
  async keep(content: LevelContent, snapshot: HistorySnapshot<Draft>): Promise<LevelRecord> {
    try {
      return await this.store.save(content, historyDelta(this.kept, snapshot));
    } catch (e) {
      if (!(e instanceof LevelHistoryGap)) throw e;
      return await this.store.save(content, historyDelta(null, snapshot));
    }
  }

  /** After a change of the store: marks the level deleted when it is gone. Put off during a load or a save. */
  async checkStillThere(): Promise<void> {
    if (this.statusNow() === 'loading' || this.saving) {
      this.noticePutOff = true;
      return;
    }
    this.noticePutOff = false;
    if (!this.stored || this.deletedNow()) return;
    const count = this.saves;
    try {
      await this.store.get(this.id);
    } catch (e) {
      if (e instanceof LevelNotFound && this.saves === count) {
        this.deletedNow.set(true);
        this.kept = null;
      }
    }
  }

  /** Whether the window may close: after a due screenshot and the running save, asks when work would be lost. */
  async confirmClose(): Promise<boolean> {
    await this.screenshots.now();
    while (this.saving) await this.saving;
    if (!this.unsaved()) return true;
    return this.ask(discardQuestion(levelFromDraft(this.draft(), this.id, UNTITLED).name));
  }

  /** The "Done" button: closes the window through the guard. */
  done(): Promise<void> {
    return this.guard.close();
  }

  /** Tells the app which level this window holds now. */
  tellWindow(record: LevelRecord): void {
    this.holdsLevel(record.id, record.content.name).catch((e) =>
      console.error("Couldn't tell the window which level it holds.", e),
    );
  }
}
