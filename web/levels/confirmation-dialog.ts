/** The one confirmation dialog of the level list and the editor: ask, optionally run the action, answer. */
import {
  ChangeDetectionStrategy,
  Component,
  inject,
  signal,
} from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import {
  MAT_DIALOG_DATA,
  MatDialog,
  MatDialogModule,
  MatDialogRef,
} from '@angular/material/dialog';

/** What the confirmation dialog asks and does. */
export interface ConfirmationData {
  title: string;
  /** The thing concerned, shown emphasised. */
  itemName?: string;
  description: string;
  confirmLabel: string;
  /** "Cancel" when absent. */
  cancelLabel?: string;
  /** Cancel is the filled button (for a question whose safe answer is to stay). */
  cancelPrimary?: boolean;
  /** Shown when the action fails; "Something went wrong. Try again." when absent. */
  failureMessage?: string;
  /**
   * Run on confirm while the dialog waits: null closes it confirmed, a text
   * is shown and the dialog stays, a failure shows `failureMessage`.
   */
  action?: () => Promise<string | null>;
  /** Whether the focus goes back to where it was when the dialog closes; true when absent. */
  restoreFocus?: boolean;
}

/** A yes-or-no question, with an action that may run before it closes. */
@Component({
  selector: 'app-confirmation-dialog',
  imports: [MatDialogModule, MatButtonModule],
  templateUrl: './confirmation-dialog.html',
  styleUrl: './confirmation-dialog.scss',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ConfirmationDialog {
  private readonly ref = inject<MatDialogRef<ConfirmationDialog, boolean>>(MatDialogRef);
  /** What the dialog shows. */
  protected readonly data = inject<ConfirmationData>(MAT_DIALOG_DATA);
  /** The cancel button's label. */
  protected readonly cancelLabel = this.data.cancelLabel ?? $localize`:@@cancel:Cancel`;
  /** The action runs. */
  readonly busy = signal(false);
  /** The line under the description after a refused or failed action. */
  readonly error = signal<string | null>(null);

  /** Closes unconfirmed; not while the action runs. */
  cancel(): void {
    if (!this.busy()) this.ref.close(false);
  }

  /** Closes confirmed, after the action when there is one. */
  async confirm(): Promise<void> {
    if (this.busy()) return;
    const action = this.data.action;
    if (!action) {
      this.ref.close(true);
      return;
    }
    this.busy.set(true);
    this.ref.disableClose = true;
    this.error.set(null);
    try {
      const refusal = await action();
      if (refusal === null) {
        this.ref.close(true);
        return;
      }
      this.error.set(refusal);
    } catch (e) {
      console.error("Couldn't carry out the confirmed action.", e);
      this.error.set(
        this.data.failureMessage ?? $localize`:@@somethingWentWrong:Something went wrong. Try again.`,
      );
    } finally {
      this.busy.set(false);
      this.ref.disableClose = false;
    }
  }
}

/** Opens the confirmation dialog; resolves true when it closed confirmed, false otherwise. */
export function openConfirmation(dialog: MatDialog, data: ConfirmationData): Promise<boolean> {
  const ref = dialog.open<ConfirmationDialog, ConfirmationData, boolean>(ConfirmationDialog, {
    data,
    width: '480px',
    maxWidth: 'calc(100vw - 48px)',
    restoreFocus: data.restoreFocus ?? true,
  });
  return new Promise((resolve) => ref.afterClosed().subscribe((result) => resolve(result === true)));
}
