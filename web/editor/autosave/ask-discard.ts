/** The question before an editor with unsaved changes closes. */
import { InjectionToken, inject } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';

import { openConfirmation, type ConfirmationData } from '../../levels/confirmation-dialog';

/** Asks the user; resolves true when confirmed. */
export type AskConfirmation = (data: ConfirmationData) => Promise<boolean>;

export const ASK_CONFIRMATION = new InjectionToken<AskConfirmation>('ask confirmation', {
  providedIn: 'root',
  factory: () => {
    const dialog = inject(MatDialog);
    return (data) => openConfirmation(dialog, data);
  },
});

/** The question's texts for a level saved under `name`. */
export function discardQuestion(name: string): ConfirmationData {
  return {
    title: $localize`:@@discardChangesTitle:Discard unsaved changes?`,
    itemName: name,
    description: $localize`:@@discardChangesDescription:Your changes to this level haven't been saved. If you close the editor, they'll be lost.`,
    confirmLabel: $localize`:@@discardChangesConfirm:Close without saving`,
    cancelLabel: $localize`:@@discardChangesCancel:Keep editing`,
    cancelPrimary: true,
  };
}
