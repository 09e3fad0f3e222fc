/** The empty-look button with its Void and Water menu, and the one-time beach note under it. */
import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  computed,
  input,
  output,
  viewChild,
} from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { MatMenuModule } from '@angular/material/menu';
import { MatTooltipModule } from '@angular/material/tooltip';

import type { EmptyLook } from '../levels/rules';

export const BEACH_NOTE_TITLE = $localize`:@@beachNoteTitle:Beaches stand in water`;
export const BEACH_NOTE_TEXT = $localize`:@@beachNoteText:While this level has a beach, its empty space is water. Remove the beach to choose Void again.`;
const FIXED_TOOLTIP = $localize`:@@emptyFixedTooltip:A beach needs water around it. Remove the beach to choose Void.`;

const LOOK_NAMES: Readonly<Record<EmptyLook, string>> = {
  void: $localize`:@@emptyVoid:Void`,
  water: $localize`:@@emptyWater:Water`,
};

@Component({
  selector: 'app-empty-look',
  imports: [MatButtonModule, MatIconModule, MatMenuModule, MatTooltipModule],
  template: `
    <button
      #button
      type="button"
      class="look"
      matButton="outlined"
      [disabled]="fixed()"
      disabledInteractive
      [matTooltip]="fixed() ? fixedTooltip : ''"
      [matMenuTriggerFor]="fixed() ? null : menu"
    >
      <span i18n="@@emptyLookButton">Empty space: {{ lookName() }}</span>
      <mat-icon iconPositionEnd aria-hidden="true">arrow_drop_down</mat-icon>
    </button>
    <mat-menu #menu="matMenu">
      @for (option of options; track option.look) {
        <button
          mat-menu-item
          type="button"
          role="menuitemradio"
          [attr.aria-checked]="option.look === look()"
          (click)="chosen.emit(option.look)"
        >
          <mat-icon aria-hidden="true">{{ option.look === look() ? 'check' : '' }}</mat-icon>
          <span>{{ option.name }}</span>
        </button>
      }
    </mat-menu>
    @if (note()) {
      <div #noteBox class="note" role="group" [attr.aria-label]="noteTitle">
        <mat-icon class="note-icon" aria-hidden="true">water</mat-icon>
        <div class="note-body">
          <p class="note-title">{{ noteTitle }}</p>
          <p class="note-text">{{ noteText }}</p>
          <button type="button" matButton class="got-it" (click)="gotIt()" i18n="@@gotIt">
            Got it
          </button>
        </div>
      </div>
    }
  `,
  styles: `
    :host {
      position: relative;
      display: inline-block;
    }
    .note {
      position: absolute;
      inset-block-start: calc(100% + 8px);
      inset-inline-start: 0;
      z-index: 2;
      display: flex;
      gap: 12px;
      box-sizing: border-box;
      inline-size: 320px;
      padding: 16px 16px 8px;
      border-radius: 12px;
      background: var(--mat-sys-surface-container-high);
      color: var(--mat-sys-on-surface);
      box-shadow: var(--mat-sys-level2);
    }
    .note-icon {
      flex: none;
      color: var(--mat-sys-primary);
    }
    .note-body {
      display: flex;
      flex-direction: column;
    }
    .note-title {
      margin: 0 0 4px;
      font: var(--mat-sys-title-small);
    }
    .note-text {
      margin: 0;
      font: var(--mat-sys-body-medium);
    }
    .got-it {
      align-self: flex-end;
      margin-block-start: 4px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EmptyLookButton {
  /** The level's empty look. */
  readonly look = input.required<EmptyLook>();
  /** A beach holds the look at water: the button is disabled and says why. */
  readonly fixed = input(false);
  /** The beach note is shown. */
  readonly note = input(false);
  /** A look chosen in the menu. */
  readonly chosen = output<EmptyLook>();
  /** "Got it" on the beach note. */
  readonly noteDone = output<void>();

  private readonly button = viewChild.required('button', {
    read: ElementRef<HTMLButtonElement>,
  });
  private readonly noteBox = viewChild<ElementRef<HTMLElement>>('noteBox');
  protected readonly fixedTooltip = FIXED_TOOLTIP;
  protected readonly noteTitle = BEACH_NOTE_TITLE;
  protected readonly noteText = BEACH_NOTE_TEXT;
  protected readonly options = (['void', 'water'] as const).map((look) => ({
    look,
    name: LOOK_NAMES[look],
  }));
  protected readonly lookName = computed(() => LOOK_NAMES[this.look()]);

  /** Hides the note; the focus, when it was in the note, goes to the button rather than the page. */
  protected gotIt(): void {
    const inside = this.noteBox()?.nativeElement.contains(document.activeElement) ?? false;
    this.noteDone.emit();
    if (inside) this.button().nativeElement.focus();
  }
}
