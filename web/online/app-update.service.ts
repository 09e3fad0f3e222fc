import { Injectable, inject, signal } from '@angular/core';
import { MatDialog, MatDialogRef } from '@angular/material/dialog';

import { readSetting, writeSetting } from '../core/local-settings';
import { AppUpdateDialog } from './app-update-dialog';
import { UPDATES, UpdateInfo } from './updates';

const SEEN = 'updateSeen';

/**
 * Checks for a newer release once per run and remembers what it found; the
 * home page offers it and opens the dialog through here.
 */
@Injectable({ providedIn: 'root' })
export class AppUpdateService {
  private readonly updates = inject(UPDATES);
  private readonly dialog = inject(MatDialog);
  private readonly found = signal<UpdateInfo | null>(null);
  private first: Promise<void> | null = null;
  private readonly firstRunning = signal(false);

  /** The update found, or null. */
  readonly available = this.found.asReadonly();
  /** True while the first check of this run is under way. */
  readonly checking = this.firstRunning.asReadonly();

  /** Starts the run's one first check, or answers the one already started. */
  check(): Promise<void> {
    if (!this.first) {
      this.first = this.firstCheck();
    }
    return this.first;
  }

  /** A check asked for by the user: shares a first check that still runs. */
  async checkNow(): Promise<UpdateInfo | null> {
    if (!this.updates) return null;
    if (this.firstRunning() && this.first) {
      await this.first;
      const found = this.found();
      if (found) return found;
    }
    const found = await this.updates.check();
    this.found.set(found);
    return found;
  }

  seen(version: string): boolean {
    return readSetting(SEEN) === version;
  }

  markSeen(version: string): void {
    writeSetting(SEEN, version);
  }

  /** Opens the dialog for `info`; the focus goes back to `returnFocus` when it closes. */
  open(info: UpdateInfo, returnFocus?: HTMLElement | null): MatDialogRef<AppUpdateDialog> {
    const ref = this.dialog.open(AppUpdateDialog, {
      data: info,
      width: '560px',
      maxWidth: 'calc(100vw - 48px)',
      autoFocus: 'first-heading',
      restoreFocus: returnFocus ?? true,
      ariaLabelledBy: 'app-update-title',
    });
    return ref;
  }

  private async firstCheck(): Promise<void> {
    if (!this.updates) return;
    this.firstRunning.set(true);
    try {
      this.found.set(await this.updates.check());
    } catch {
      // The back end has logged the failed check with its reason; the first
      // check is silent on the page.
    } finally {
      this.firstRunning.set(false);
    }
  }
}
