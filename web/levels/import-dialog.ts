/** Importing a level from pasted JSON. */
import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';

import { UsageStats } from '../privacy/usage-stats';
import { LEVEL_STORE } from './level-store';
import type { LevelRecord } from './rules';
import { importLevel, parseImport } from './transfer';

let dialogs = 0;

@Component({
  selector: 'app-import-dialog',
  imports: [MatDialogModule, MatButtonModule, MatFormFieldModule, MatInputModule],
  templateUrl: './import-dialog.html',
  styleUrl: './import-dialog.scss',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ImportDialog {
  private readonly store = inject(LEVEL_STORE);
  private readonly stats = inject(UsageStats);
  private readonly ref = inject<MatDialogRef<ImportDialog, LevelRecord>>(MatDialogRef);

  /** The text area's id; the error line's is this and "-error". */
  readonly fieldId = `import-field-${++dialogs}`;
  /** The pasted text. */
  readonly text = signal('');
  /** An import runs. */
  readonly busy = signal(false);
  /** Why the last attempt failed. */
  readonly error = signal<string | null>(null);
  /** Import can be asked for. */
  readonly canImport = computed(() => !this.busy() && this.text().trim() !== '');

  /** Takes what was typed and clears the error. */
  onInput(event: Event): void {
    this.text.set((event.target as HTMLTextAreaElement).value);
    this.error.set(null);
  }

  /** Reads, checks and stores the level; closes with the stored record. */
  async submit(event?: Event): Promise<void> {
    event?.preventDefault();
    if (!this.canImport()) return;
    this.busy.set(true);
    this.ref.disableClose = true;
    try {
      const content = parseImport(this.text());
      if (content === 'newer') {
        this.error.set(
          $localize`:@@importNewer:That level is from a newer version of Tessaloom. Update the app to import it.`,
        );
      } else if (content === 'invalid') {
        this.error.set($localize`:@@importInvalid:That isn't a level's JSON. Copy all of it and try again.`);
      } else {
        try {
          const record = await importLevel(this.store, content);
          this.stats.levelMade('import');
          this.ref.close(record);
        } catch (e) {
          console.error("Couldn't import the level.", e);
          this.error.set($localize`:@@importFailed:Couldn't import the level. Try again.`);
        }
      }
    } finally {
      this.busy.set(false);
      this.ref.disableClose = false;
    }
  }

  /** Closes without a level; not while importing. */
  cancel(): void {
    if (!this.busy()) this.ref.close();
  }
}

/** Opens the import dialog; resolves with the imported level, or nothing. */
export function openImportDialog(dialog: MatDialog): Promise<LevelRecord | undefined> {
  const ref = dialog.open<ImportDialog, void, LevelRecord>(ImportDialog, {
    width: '560px',
    maxWidth: 'calc(100vw - 48px)',
    autoFocus: 'first-tabbable',
  });
  return new Promise((resolve) => ref.afterClosed().subscribe((record) => resolve(record)));
}
