/** "My levels": the stored levels with their slots and actions, and the buttons that make new ones. */
import { AnimationCallbackEvent } from '@angular/core';
import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  LOCALE_ID,
  computed,
  effect,
  inject,
  signal,
  untracked,
  viewChild,
  viewChildren,
} from '@angular/core';
import { DOCUMENT } from '@angular/common';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatMenuModule, MatMenuTrigger } from '@angular/material/menu';
import { MatSnackBar } from '@angular/material/snack-bar';
import { MatTooltipModule } from '@angular/material/tooltip';

import { APP_LOG } from '../core/app-log';
import { AriaDisabled } from '../core/aria-disabled';
import { readSetting, writeSetting } from '../core/local-settings';
import { LEVELS_IN_EDITORS, OPEN_LEVEL_EDITOR } from '../editor/editor-windows';
import { BadgedIcon } from '../home/badged-icon';
import { UsageStats } from '../privacy/usage-stats';
import { openConfirmation } from './confirmation-dialog';
import { GameHelp } from './game-help';
import { GameHelpState } from './game-help-state';
import { openImportDialog } from './import-dialog';
import { importPicked } from './import-files';
import { importedText, openImportProblems } from './import-problems';
import { LevelOpen } from './level-errors';
import {
  copyName,
  sortLevels,
  sortOfSetting,
  updatedTime,
  type LevelSort,
} from './level-list';
import { LEVEL_STORE } from './level-store';
import { LEVEL_TRANSFER } from './level-transfer';
import { newLevelId, type LevelListItem } from './rules';
import { openSlotDialog } from './slot-dialog';
import { exportText, levelFileName } from './transfer';

const SNACK_MS = 4000;
const LEAVE_MS = 350;
const LEVEL_KIND = $localize`:@@levelFileKind:Level (JSON)`;

/** The previous list's item for every unchanged row, so a reload leaves those rows alone. */
export function keepUnchanged(
  previous: readonly LevelListItem[] | null,
  next: readonly LevelListItem[],
): LevelListItem[] {
  const old = new Map((previous ?? []).map((item) => [item.id, item]));
  return next.map((item) => {
    const was = old.get(item.id);
    return was &&
      was.name === item.name &&
      was.updatedAt === item.updatedAt &&
      was.createdAt === item.createdAt &&
      was.slot === item.slot &&
      was.columns === item.columns &&
      was.rows === item.rows &&
      was.screenshot === item.screenshot
      ? was
      : item;
  });
}

/** A row as the template shows it: the item with its texts, made once per item. */
export interface LevelRow {
  item: LevelListItem;
  nameId: string;
  updatedId: string;
  updated: string;
  slotLabel: string;
  slotTooltip: string;
  moreLabel: string;
}

@Component({
  selector: 'app-my-levels',
  imports: [MatButtonModule, MatMenuModule, MatTooltipModule, AriaDisabled, BadgedIcon, GameHelp],
  templateUrl: './my-levels.html',
  styleUrl: './my-levels.scss',
  changeDetection: ChangeDetectionStrategy.OnPush,
  host: { '[class.empty]': 'empty()', '[class.loading]': 'loading()' },
})
export class MyLevels {
  private readonly store = inject(LEVEL_STORE);
  private readonly transfer = inject(LEVEL_TRANSFER);
  private readonly openEditor = inject(OPEN_LEVEL_EDITOR);
  private readonly dialog = inject(MatDialog);
  private readonly snackBar = inject(MatSnackBar);
  private readonly stats = inject(UsageStats);
  private readonly log = inject(APP_LOG);
  private readonly helpState = inject(GameHelpState);
  private readonly document = inject(DOCUMENT);
  private readonly locale = inject(LOCALE_ID);
  private readonly heading = viewChild.required<ElementRef<HTMLElement>>('heading');
  private readonly slotButtons = viewChildren<ElementRef<HTMLButtonElement>>('slotButton');
  private readonly contextTrigger = viewChild.required('contextTrigger', { read: MatMenuTrigger });
  private readonly contextAnchor = viewChild.required<ElementRef<HTMLElement>>('contextTrigger');

  /** The stored levels as last loaded, latest update first; null until the first load. */
  readonly levels = signal<readonly LevelListItem[] | null>(null);
  /** The last load failed. */
  readonly failed = signal(false);
  /** The chosen order. */
  readonly sort = signal<LevelSort>(sortOfSetting(readSetting('levelSort')));
  /** The levels open in editor windows. */
  readonly inEditors = signal<ReadonlySet<string>>(new Set());
  /** The first-run help is finished for good. */
  readonly helpDone = signal(readSetting('gameHelp') === 'done');
  /** Rows still playing their leave animation. */
  readonly leaving = signal(0);
  /** A file import runs. */
  readonly importing = signal(false);
  /** A dialog is open over the page. */
  private readonly dialogOpen = signal(this.dialog.openDialogs.length > 0);
  /** The help was on screen when the dialogs opened, so it stays under them. */
  private readonly helpHeldOver = signal(false);

  /** The rows in the chosen order. */
  readonly shown = computed(() => sortLevels(this.levels() ?? [], this.sort(), this.locale));
  /** The shown rows with their texts; an unchanged item keeps its row, so its bindings stay still. */
  readonly rows = computed(() => this.shown().map((item) => this.rowOf(item)));
  private readonly madeRows = new WeakMap<LevelListItem, LevelRow>();
  /** The first load runs. */
  readonly loading = computed(() => this.levels() === null && !this.failed());
  /** The list has nothing to show, and no row is still leaving. */
  readonly empty = computed(
    () => !this.failed() && this.levels()?.length === 0 && this.leaving() === 0,
  );
  /** The list has rows to sort and act on. */
  readonly hasRows = computed(() => !this.failed() && (this.levels()?.length ?? 0) > 0);
  /** The first-run help is wanted: levels, none of them in the game, and the help not yet done. */
  readonly helpWanted = computed(() => {
    const levels = this.levels() ?? [];
    return !this.helpDone() && levels.length > 0 && levels.every((l) => l.slot === null);
  });
  /** The help is on screen: wanted, and not started under a dialog. */
  readonly helpShows = computed(
    () => this.helpWanted() && (!this.dialogOpen() || this.helpHeldOver()),
  );
  /** The slot button of the first row, which the help points at. */
  readonly helpTarget = computed(() => {
    if (!this.helpShows()) return null;
    const first = this.shown()[0];
    return (
      this.slotButtons().find((b) => b.nativeElement.dataset['id'] === first?.id)?.nativeElement ??
      null
    );
  });

  /** The tooltip of the delete entry of a level an editor holds. */
  protected readonly openedInEditor = $localize`:@@openedInEditor:Currently opened in editor`;

  /** The menu's opener, which gets the focus back when it closes. */
  private focusAfterMenu: HTMLElement | null = null;
  private loads = 0;
  private loadRunning = false;
  private loadAgain = false;
  private readonly reducedMotion =
    this.document.defaultView?.matchMedia?.('(prefers-reduced-motion: reduce)') ?? null;

  constructor() {
    const destroyRef = inject(DestroyRef);
    this.load();
    const stopChanges = this.store.onChange(() => this.load());
    const stopEditors = inject(LEVELS_IN_EDITORS).watch((ids) => this.inEditors.set(ids));
    const opened = this.dialog.afterOpened.subscribe(() => {
      if (!this.dialogOpen()) this.helpHeldOver.set(untracked(this.helpShows));
      this.dialogOpen.set(true);
    });
    const closed = this.dialog.afterAllClosed.subscribe(() => {
      this.dialogOpen.set(false);
      this.helpHeldOver.set(false);
    });
    destroyRef.onDestroy(() => {
      stopChanges();
      stopEditors();
      opened.unsubscribe();
      closed.unsubscribe();
      this.helpState.set(false, true);
    });

    effect(() => {
      const levels = this.levels();
      if (levels && !untracked(this.helpDone) && levels.some((l) => l.slot !== null)) this.finishHelp();
    });
    effect(() => {
      if (this.levels() !== null || this.failed()) this.helpState.set(this.helpWanted(), true);
    });
  }

  /** Loads the list; a change during a load asks for one more load after it, however many come. */
  load(): void {
    if (this.loadRunning) {
      this.loadAgain = true;
      return;
    }
    this.loadRunning = true;
    const load = ++this.loads;
    this.store.list().then(
      (levels) => {
        if (load !== this.loads) return;
        this.levels.set(keepUnchanged(this.levels(), levels));
        this.failed.set(false);
      },
      (e: unknown) => {
        if (load !== this.loads) return;
        console.error("Couldn't load the levels.", e);
        this.failed.set(true);
      },
    ).finally(() => {
      this.loadRunning = false;
      if (this.loadAgain) {
        this.loadAgain = false;
        this.load();
      }
    });
  }

  /** Picks the order and keeps it. */
  setSort(sort: LevelSort): void {
    this.sort.set(sort);
    writeSetting('levelSort', sort);
  }

  /** Ends the first-run help for good. */
  finishHelp(): void {
    this.helpDone.set(true);
    writeSetting('gameHelp', 'done');
  }

  private rowOf(item: LevelListItem): LevelRow {
    let row = this.madeRows.get(item);
    if (!row) {
      row = {
        item,
        nameId: this.rowId('name', item),
        updatedId: this.rowId('updated', item),
        updated: this.updated(item),
        slotLabel: this.slotLabel(item),
        slotTooltip: this.slotTooltip(item),
        moreLabel: this.moreLabel(item),
      };
      this.madeRows.set(item, row);
    }
    return row;
  }

  /** "Updated: {time}", or nothing when the time doesn't parse. */
  updated(item: LevelListItem): string {
    const time = updatedTime(item.updatedAt, this.locale);
    return time === '' ? '' : $localize`:@@levelUpdated:Updated: ${time}:time:`;
  }

  /** The ids of a row's name and time, for its open button's label and description. */
  rowId(kind: 'name' | 'updated', item: LevelListItem): string {
    return `${kind}-${item.id}-${item.updatedAt}`;
  }

  /** The slot button's label. */
  slotLabel(item: LevelListItem): string {
    return item.slot === null
      ? $localize`:@@addLevelToGame:Add ${item.name}:name: to the game`
      : $localize`:@@levelInGameSlot:${item.name}:name: is in the game, in slot ${item.slot}:slot:`;
  }

  /** The slot button's tooltip. */
  slotTooltip(item: LevelListItem): string {
    return item.slot === null
      ? $localize`:@@addToGame:Add to the game`
      : $localize`:@@inGameSlot:In the game: slot ${item.slot}:slot:`;
  }

  /** The "more" button's label. */
  moreLabel(item: LevelListItem): string {
    return $localize`:@@moreActionsFor:More actions for ${item.name}:name:`;
  }

  /** Opens the level in an editor window. */
  open(item: LevelListItem): void {
    this.openEditor(item.id).catch((e) => console.error("Couldn't open the level.", e));
  }

  /** Opens an editor window on a new level. */
  newLevel(): void {
    this.openEditor(null).catch((e) => console.error("Couldn't open a level editor window.", e));
  }

  /** Opens the level menu at the pointer. */
  openContextMenu(event: MouseEvent, item: LevelListItem, more: HTMLElement): void {
    event.preventDefault();
    this.focusAfterMenu = more;
    const anchor = this.contextAnchor().nativeElement;
    anchor.style.left = `${event.clientX}px`;
    anchor.style.top = `${event.clientY}px`;
    const trigger = this.contextTrigger();
    trigger.menuData = { item };
    trigger.openMenu();
  }

  /** Remembers the button a menu opened from. */
  menuOpenedFrom(button: HTMLElement): void {
    this.focusAfterMenu = button;
  }

  /** Gives the focus back to the menu's opener, if it is still on the page. */
  menuClosed(): void {
    const to = this.focusAfterMenu;
    const active = this.document.activeElement;
    // An entry that opened a dialog has moved the focus on: leave it there.
    const lost = !active || active === this.document.body || active.closest('.mat-mdc-menu-panel');
    if (to?.isConnected && lost) to.focus();
  }

  /** The slot dialog for a level; the focus comes back to `returnTo`, or the menu's opener. */
  async chooseSlot(item: LevelListItem, returnTo?: HTMLElement): Promise<void> {
    await openSlotDialog(
      this.dialog,
      { level: item, levels: this.levels() ?? [] },
      returnTo ?? this.focusAfterMenu,
    );
  }

  /** Takes the level out of the game. */
  async removeFromGame(item: LevelListItem): Promise<void> {
    try {
      await this.store.setSlot(item.id, null);
      this.snack($localize`:@@removedFromGame:Removed “${item.name}:name:” from the game`);
    } catch (e) {
      console.error("Couldn't take the level out of the game.", e);
      this.snack($localize`:@@removeFromGameFailed:Couldn't remove the level from the game.`);
    }
  }

  /** Stores a copy of the level under a new id and the name of a copy. */
  async duplicate(item: LevelListItem): Promise<void> {
    try {
      const { content } = await this.store.get(item.id);
      const copy = await this.store.save({ ...content, id: newLevelId(), name: copyName(content.name) });
      this.stats.levelMade('duplicate');
      this.snack($localize`:@@duplicatedAs:Duplicated as “${copy.content.name}:name:”`);
    } catch (e) {
      const text = $localize`:@@duplicateFailed:Couldn't duplicate the level.`;
      console.error(text, e);
      this.snack(text);
    }
  }

  /** Asks, then deletes the level; not while an editor holds it. */
  async delete(item: LevelListItem): Promise<void> {
    if (this.inEditors().has(item.id)) return;
    const opener = this.focusAfterMenu;
    const deleted = await openConfirmation(this.dialog, {
      title: $localize`:@@deleteLevelTitle:Delete level`,
      itemName: item.name,
      description: $localize`:@@deleteLevelDescription:This level will be deleted from this computer. This can't be undone.`,
      confirmLabel: $localize`:@@delete:Delete`,
      failureMessage: $localize`:@@deleteLevelFailed:Couldn't delete the level. Try again.`,
      restoreFocus: false,
      action: async () => {
        try {
          await this.store.delete(item.id);
          return null;
        } catch (e) {
          if (e instanceof LevelOpen)
            return $localize`:@@deleteLevelOpen:This level is open in an editor. Close it, then delete the level.`;
          throw e;
        }
      },
    });
    if (deleted) this.heading().nativeElement.focus();
    else if (opener?.isConnected) opener.focus();
  }

  /** Saves the level's export text to a file. */
  saveToFile(item: LevelListItem): void {
    const text = $localize`:@@saveToFileFailed:Couldn't save the level to a file.`;
    this.store
      .get(item.id)
      .then(({ content }) =>
        this.transfer.saveFile(exportText(content), levelFileName(content.name), {
          title: $localize`:@@saveLevelTitle:Save level`,
          kind: LEVEL_KIND,
        }),
      )
      .catch((e) => {
        console.error(text, e);
        this.snack(text);
      });
  }

  /** Puts the level's export text on the clipboard; call it straight from the click. */
  copyJson(item: LevelListItem): void {
    const exported = this.store.get(item.id).then(({ content }) => exportText(content));
    // The clipboard is claimed now, while the click still counts as the user's.
    Promise.all([this.transfer.copy(exported), exported]).then(
      () => {
        this.log?.write('info', `level ${item.id} copied as JSON`);
        this.snack($localize`:@@copiedToClipboard:Copied to clipboard`);
      },
      (e) => {
        const text = $localize`:@@copyFailed:Couldn't copy the level.`;
        console.error(text, e);
        this.snack(text);
      },
    );
  }

  /** Imports picked JSON files, one run at a time. */
  async importFiles(): Promise<void> {
    if (this.importing()) return;
    this.importing.set(true);
    try {
      let files;
      try {
        files = await this.transfer.pickFiles({
          title: $localize`:@@importLevelsTitle:Import levels`,
          kind: LEVEL_KIND,
        });
      } catch (e) {
        console.error("Couldn't pick the level files.", e);
        this.snack($localize`:@@pickFilesFailed:Couldn't open the level files.`);
        return;
      }
      if (files.length === 0) return;
      const outcome = await importPicked(files, this.store, () => this.stats.levelMade('import'));
      if (outcome.failed.length > 0) await openImportProblems(this.dialog, outcome);
      else this.snack(importedText(outcome.imported));
    } finally {
      this.importing.set(false);
    }
  }

  /** Imports a level from pasted text. */
  async importJson(): Promise<void> {
    const record = await openImportDialog(this.dialog);
    if (record) this.snack(importedText([record.content.name]));
  }

  /** Plays a leaving row's collapse; the list counts as empty only once it has ended. */
  rowLeaves(event: AnimationCallbackEvent): void {
    const row = event.target as HTMLElement;
    if (this.reducedMotion?.matches || typeof row.animate !== 'function') {
      event.animationComplete();
      return;
    }
    this.leaving.update((n) => n + 1);
    const height = row.offsetHeight;
    row.style.overflow = 'hidden';
    const collapse = row.animate(
      [
        { height: `${height}px`, opacity: 1 },
        { height: '0px', opacity: 0, paddingBlock: '0px', marginBlock: '0px', minHeight: '0px' },
      ],
      { duration: LEAVE_MS, easing: 'ease-in', fill: 'forwards' },
    );
    const done = () => {
      this.leaving.update((n) => n - 1);
      event.animationComplete();
    };
    collapse.finished.then(done, done);
  }

  private snack(text: string): void {
    this.snackBar.open(text, undefined, { duration: SNACK_MS });
  }
}
