import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog, MatDialogModule } from '@angular/material/dialog';

import { UsageStats } from './usage-stats';

/** The privacy notice: what is counted, and the switch. */
@Component({
  selector: 'app-usage-dialog',
  imports: [MatDialogModule, MatButtonModule],
  templateUrl: './usage-dialog.html',
  styleUrl: './usage-dialog.scss',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class UsageDialog {
  /** The switch the dialog shows and flips. */
  protected readonly stats = inject(UsageStats);
}

/** Opens the privacy notice; resolves when it has closed, the focus back on `returnTo`. */
export async function openUsageDialog(dialog: MatDialog, returnTo?: HTMLElement | string): Promise<void> {
  const ref = dialog.open(UsageDialog, {
    width: '520px',
    maxWidth: 'calc(100vw - 48px)',
    autoFocus: '.done',
    restoreFocus: returnTo ?? true,
  });
  await new Promise<void>((resolve) => ref.afterClosed().subscribe(() => resolve()));
}
