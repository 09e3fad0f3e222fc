import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  Injector,
  LOCALE_ID,
  afterNextRender,
  computed,
  inject,
  signal,
  viewChildren,
} from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';

import { GAME } from './game';
import { BackupNotFound, GameBusy, SaveMixed } from './save-backup-errors';
import { SAVE_BACKUPS, backupTime, type RestoreStep, type SaveBackup } from './save-backups';

const STEP_LABELS: Readonly<Record<RestoreStep, string>> = {
  close: $localize`:@@restoreStepClose:Closing the game…`,
  restore: $localize`:@@restoreStepRestore:Restoring your save…`,
};

/** The backups of the save, one to pick and put back. */
@Component({
  selector: 'app-restore-dialog',
  imports: [MatDialogModule, MatButtonModule, MatProgressSpinnerModule],
  templateUrl: './restore-dialog.html',
  styleUrl: './restore-dialog.scss',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class RestoreDialog {
  private readonly backups = inject(SAVE_BACKUPS);
  private readonly game = inject(GAME);
  private readonly ref = inject<MatDialogRef<RestoreDialog, SaveBackup>>(MatDialogRef);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);
  private readonly injector = inject(Injector);
  private readonly locale = inject(LOCALE_ID);
  private readonly rowButtons = viewChildren<ElementRef<HTMLButtonElement>>('row');

  /** The backups, newest first; null until the first list arrives. */
  readonly list = signal<readonly SaveBackup[] | null>(null);
  /** The last attempt to list failed. */
  readonly loadFailed = signal(false);
  /** The picked backup's name. */
  readonly picked = signal<string | null>(null);
  /** The row that holds the list's one tab stop: the picked one while it is listed, else the first. */
  readonly tabStop = computed(() => {
    const list = this.list() ?? [];
    const picked = this.picked();
    if (picked !== null && list.some((r) => r.name === picked)) return picked;
    return list[0]?.name ?? null;
  });
  /** Whether the game runs, as the game service says. */
  readonly running = signal(false);
  /** The restore step under way; null when no restore runs. */
  readonly step = signal<RestoreStep | null>(null);
  /** A restore runs. */
  readonly busy = computed(() => this.step() !== null);
  /** What the status line says of the step under way. */
  readonly stepLabel = computed(() => {
    const step = this.step();
    return step === null ? '' : STEP_LABELS[step];
  });
  /** The message shown under the list. */
  readonly error = signal<string | null>(null);
  /** The accessible label of the list. */
  readonly groupLabel = $localize`:@@backups:Backups`;

  constructor() {
    if (this.game) {
      const stop = this.game.onRunning((running) => this.running.set(running));
      inject(DestroyRef).onDestroy(stop);
      this.game.status().then(
        (status) => this.running.set(status.running),
        () => {},
      );
    }
    void this.load();
  }

  /** When the row's backup was taken, in the page's locale. */
  time(row: SaveBackup): string {
    return backupTime(row, this.locale);
  }

  /** Picks a backup; ignored while a restore runs. */
  pick(name: string): void {
    if (this.busy()) return;
    this.picked.set(name);
    this.error.set(null);
  }

  /** Moves the pick with the arrows, Home and End, wrapping at either end. */
  key(index: number, event: KeyboardEvent): void {
    const list = this.list() ?? [];
    const last = list.length - 1;
    let target: number;
    switch (event.key) {
      case 'ArrowDown':
      case 'ArrowRight':
        target = index >= last ? 0 : index + 1;
        break;
      case 'ArrowUp':
      case 'ArrowLeft':
        target = index <= 0 ? last : index - 1;
        break;
      case 'Home':
        target = 0;
        break;
      case 'End':
        target = last;
        break;
      default:
        return;
    }
    const row = list[target];
    if (!row || this.busy()) return;
    event.preventDefault();
    this.pick(row.name);
    this.rowButtons()[target]?.nativeElement.focus();
  }

  /** Restores the picked backup, when it is listed. */
  restorePicked(): void {
    const row = this.list()?.find((r) => r.name === this.picked());
    if (row) void this.restore(row);
  }

  /** Puts the backup back; closes with its row when done, else shows what went wrong. */
  async restore(row: SaveBackup): Promise<void> {
    const backups = this.backups;
    if (!backups || this.busy()) return;
    this.error.set(null);
    this.step.set(this.running() ? 'close' : 'restore');
    this.ref.disableClose = true;
    // The answer alone ends the restore: a step message after it is stale.
    let ended = false;
    try {
      await backups.restore(row.name, (step) => {
        if (!ended && (step === 'close' || step === 'restore')) this.step.set(step);
      });
      ended = true;
      this.ref.close(row);
    } catch (e) {
      ended = true;
      if (e instanceof BackupNotFound) {
        this.error.set($localize`:@@backupGone:That backup is gone. Pick another one.`);
        this.picked.set(null);
        void this.load();
      } else if (e instanceof GameBusy) {
        this.error.set(
          $localize`:@@restoreWhileStarting:The game is being started. Try again once it's running.`,
        );
      } else if (e instanceof SaveMixed) {
        this.error.set(
          $localize`:@@restoreLeftMixed:Couldn't finish restoring, so your save may be partly changed. Your save from just before is the latest backup: restore it, or try again.`,
        );
        void this.load();
      } else {
        console.error("Couldn't restore the backup.", e);
        this.error.set($localize`:@@restoreFailed:Couldn't restore the backup. Try again.`);
      }
    } finally {
      ended = true;
      this.step.set(null);
      this.ref.disableClose = false;
    }
  }

  /** Shows the backups' folder; ignored while a restore runs. */
  async openFolder(): Promise<void> {
    if (this.busy() || !this.backups) return;
    try {
      await this.backups.openFolder();
    } catch (e) {
      const text = $localize`:@@openBackupsFolderFailed:Couldn't open the backups' folder.`;
      console.error(text, e);
      this.error.set(text);
    }
  }

  /** Closes without a restore; ignored while one runs. */
  cancel(): void {
    if (!this.busy()) this.ref.close();
  }

  /** Lists the backups; the old list stays shown meanwhile. */
  async load(): Promise<void> {
    if (!this.backups) return;
    let list: SaveBackup[];
    try {
      list = await this.backups.list();
    } catch (e) {
      console.error("Couldn't load the backups.", e);
      this.loadFailed.set(true);
      return;
    }
    // The safety backup's pruning may have taken the picked one: a pick that
    // names no row would leave Restore enabled but doing nothing.
    const picked = this.picked();
    if (picked !== null && !list.some((r) => r.name === picked)) this.picked.set(null);
    this.list.set(list);
    this.loadFailed.set(false);
    afterNextRender(() => this.focusTabStop(), { injector: this.injector });
  }

  /** Puts the focus on the list's tab stop unless a control inside the dialog holds it. */
  private focusTabStop(): void {
    const dialog =
      this.host.nativeElement.closest('mat-dialog-container') ?? this.host.nativeElement;
    const active = document.activeElement;
    // The dialog element itself holds the focus when it opens: that isn't a control's focus.
    if (active !== dialog && active !== null && dialog.contains(active)) return;
    const index = (this.list() ?? []).findIndex((r) => r.name === this.tabStop());
    this.rowButtons()[index]?.nativeElement.focus();
  }
}

/**
 * Opens the restore dialog; resolves to the restored backup, or undefined
 * when it was closed without one. The focus goes back to `returnTo`.
 */
export async function openRestoreDialog(
  dialog: MatDialog,
  returnTo?: HTMLElement,
): Promise<SaveBackup | undefined> {
  const ref = dialog.open<RestoreDialog, void, SaveBackup>(RestoreDialog, {
    width: '560px',
    maxWidth: 'calc(100vw - 48px)',
    autoFocus: 'dialog',
    restoreFocus: returnTo ?? true,
  });
  return new Promise((resolve) => ref.afterClosed().subscribe((row) => resolve(row ?? undefined)));
}
