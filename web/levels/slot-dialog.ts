/** The game slot of a level: twelve places under the game's sign, one to pick. */
import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  computed,
  inject,
  signal,
  viewChildren,
} from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import {
  MAT_DIALOG_DATA,
  MatDialog,
  MatDialogModule,
  MatDialogRef,
} from '@angular/material/dialog';
import { MatTooltipModule } from '@angular/material/tooltip';

import { LevelNotFound, SlotTaken } from './level-errors';
import { slotAfterKey, slotOrder, takenSlots } from './level-list';
import { LEVEL_STORE } from './level-store';
import type { LevelListItem } from './rules';

/** What the slot dialog opens with: the level and every listed level, to know the taken slots. */
export interface SlotDialogData {
  level: LevelListItem;
  levels: readonly LevelListItem[];
}

/** One column of the slot row: a slot, or the star between slots 1 and 7. */
type Column = { slot: number; letter: string } | { slot: null; letter: '' };

const SIGN = 'HEARTYHEROES';
const columns: readonly Column[] = [
  ...slotOrder.slice(0, 6).map((slot, i) => ({ slot, letter: SIGN[i] })),
  { slot: null, letter: '' as const },
  ...slotOrder.slice(6).map((slot, i) => ({ slot, letter: SIGN[6 + i] })),
];

/** The name shown for a slot another window took while the dialog was open. */
const UNKNOWN_TAKER = '…';

@Component({
  selector: 'app-slot-dialog',
  imports: [MatDialogModule, MatButtonModule, MatTooltipModule],
  templateUrl: './slot-dialog.html',
  styleUrl: './slot-dialog.scss',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SlotDialog {
  private readonly store = inject(LEVEL_STORE);
  private readonly ref = inject<MatDialogRef<SlotDialog, void>>(MatDialogRef);
  private readonly buttons = viewChildren<ElementRef<HTMLButtonElement>>('slotButton');
  /** The level and the list. */
  protected readonly data = inject<SlotDialogData>(MAT_DIALOG_DATA);
  /** The thirteen columns, left to right. */
  protected readonly columns = columns;

  /** The slot chosen so far. */
  readonly picked = signal<number | null>(this.data.level.slot);
  /** Every other level's slot, with its name. */
  readonly taken = signal<ReadonlyMap<number, string>>(takenSlots(this.data.levels, this.data.level.id));
  /** A save runs. */
  readonly busy = signal(false);
  /** The line shown after a failed save. */
  readonly error = signal<string | null>(null);
  /** The one slot button in the tab order: the picked slot, else the first free one. */
  readonly tabStop = computed(() => {
    const picked = this.picked();
    if (picked !== null && !this.taken().has(picked)) return picked;
    return slotOrder.find((slot) => !this.taken().has(slot)) ?? null;
  });

  /** The accessible label of a slot button. */
  label(slot: number): string {
    const name = this.taken().get(slot);
    return name === undefined
      ? $localize`:@@slotLabel:Slot ${slot}:slot:`
      : $localize`:@@slotTakenLabel:Slot ${slot}:slot:, taken by ${name}:name:`;
  }

  /** The tooltip of a taken slot; empty for a free one. */
  tooltip(slot: number): string {
    const name = this.taken().get(slot);
    return name === undefined ? '' : $localize`:@@slotTakenBy:Taken by ${name}:name:`;
  }

  /** Picks a free slot. */
  pick(slot: number): void {
    if (this.busy() || this.taken().has(slot)) return;
    this.picked.set(slot);
    this.error.set(null);
  }

  /** Moves the pick with the arrow keys, Home and End, and focuses the slot picked. */
  onKey(event: KeyboardEvent): void {
    if (this.busy()) return;
    const from = this.picked() ?? this.tabStop();
    const next = slotAfterKey(event.key, from, this.taken());
    if (next === null) return;
    event.preventDefault();
    this.pick(next);
    this.buttons()
      .find((b) => b.nativeElement.dataset['slot'] === String(next))
      ?.nativeElement.focus();
  }

  /** Keeps the picked slot: closes when it is the present one, else saves it. */
  ok(): void {
    const picked = this.picked();
    if (this.busy() || picked === null) return;
    if (picked === this.data.level.slot) this.ref.close();
    else void this.save(picked);
  }

  /** Takes the level out of the game. */
  remove(): void {
    if (!this.busy()) void this.save(null);
  }

  /** Closes without a change; not while saving. */
  cancel(): void {
    if (!this.busy()) this.ref.close();
  }

  private async save(slot: number | null): Promise<void> {
    this.busy.set(true);
    this.ref.disableClose = true;
    this.error.set(null);
    try {
      await this.store.setSlot(this.data.level.id, slot);
      this.ref.close();
    } catch (e) {
      if (e instanceof SlotTaken && slot !== null) {
        this.taken.update((taken) => new Map(taken).set(slot, UNKNOWN_TAKER));
        this.picked.set(null);
        this.error.set($localize`:@@slotJustTaken:Another level just took that slot. Pick another one.`);
      } else if (e instanceof LevelNotFound) {
        this.error.set($localize`:@@slotLevelGone:This level has been deleted.`);
      } else {
        console.error("Couldn't save the level's slot.", e);
        this.error.set($localize`:@@slotSaveFailed:Couldn't save the slot. Try again.`);
      }
    } finally {
      this.busy.set(false);
      this.ref.disableClose = false;
    }
  }
}

/** Opens the slot dialog; the focus goes back to `returnTo`; resolves once it has closed. */
export function openSlotDialog(
  dialog: MatDialog,
  data: SlotDialogData,
  returnTo: HTMLElement | null,
): Promise<void> {
  const ref = dialog.open<SlotDialog, SlotDialogData, void>(SlotDialog, {
    data,
    width: '560px',
    maxWidth: 'calc(100vw - 48px)',
    restoreFocus: returnTo ?? true,
    autoFocus: '.slot[tabindex="0"]',
  });
  return new Promise((resolve) => ref.afterClosed().subscribe(() => resolve()));
}
