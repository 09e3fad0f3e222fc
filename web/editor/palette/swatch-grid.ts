/** The swatches of one colour slot in a grid of up to four columns, moved through with the arrow keys. */
import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  computed,
  input,
  output,
  signal,
  viewChildren,
} from '@angular/core';
import { MatIconModule } from '@angular/material/icon';
import { MatTooltipModule } from '@angular/material/tooltip';

import { colorChoices, swatchColor, type ColorKind } from '../art/swatches';
import { checkInk, colorName } from './colors';
import { SWATCH_COLUMNS, gridMove } from './grid-keys';

const GATE_SLOTS: readonly ColorKind[] = ['gate', 'inverted-gate', 'switch'];

@Component({
  selector: 'app-swatch-grid',
  imports: [MatIconModule, MatTooltipModule],
  template: `
    <div
      class="grid"
      [style.grid-template-columns]="'repeat(' + columns() + ', 32px)'"
      (keydown)="onKey($event)"
    >
      @for (c of choices(); track c; let i = $index) {
        <button
          #swatch
          type="button"
          class="swatch"
          [tabindex]="i === focused() ? 0 : -1"
          [style.background]="swatchOf(c)"
          [matTooltip]="nameOf(c)"
          [attr.aria-label]="nameOf(c)"
          [attr.aria-pressed]="c === color()"
          (focus)="focused.set(i)"
          (click)="pick(c, $event.shiftKey)"
        >
          @if (c === color()) {
            <mat-icon class="check" [style.color]="inkOf(c)">check</mat-icon>
          }
        </button>
      }
    </div>
    @if (forGates()) {
      <p class="hint" i18n="@@gateColorHint">
        Shift-click a color to use it for all gates and switches.
      </p>
    }
  `,
  styles: `
    :host {
      display: block;
      padding: 8px 12px;
      max-inline-size: 200px;
    }
    .grid {
      display: grid;
      gap: 8px;
    }
    .swatch {
      inline-size: 32px;
      block-size: 32px;
      border: none;
      border-radius: 50%;
      padding: 0;
      cursor: pointer;
      display: grid;
      place-items: center;
      box-shadow: inset 0 0 0 1px rgb(0 0 0 / 0.2);
    }
    .swatch:focus-visible {
      outline: 2px solid var(--mat-sys-primary);
      outline-offset: 2px;
    }
    .check {
      font-size: 20px;
      inline-size: 20px;
      block-size: 20px;
    }
    .hint {
      margin: 8px 0 0;
      font: var(--mat-sys-body-small);
      color: var(--mat-sys-on-surface-variant);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SwatchGrid {
  /** The colour slot. */
  readonly kind = input.required<ColorKind>();
  /** The present colour, marked with a check. */
  readonly color = input<string | null | undefined>(null);
  /** Whether Shift offers the colour to all gates and switches; the item menu recolours one target. */
  readonly offerAll = input(true);
  /** A colour was chosen; `all` with Shift for the gate slots. */
  readonly choose = output<{ color: string; all: boolean }>();

  private readonly swatches = viewChildren<ElementRef<HTMLButtonElement>>('swatch');
  protected readonly choices = computed(() => colorChoices(this.kind()));
  protected readonly columns = computed(() => Math.min(SWATCH_COLUMNS, this.choices().length));
  protected readonly forGates = computed(() => this.offerAll() && GATE_SLOTS.includes(this.kind()));
  /** The swatch holding the roving tab stop. */
  protected readonly focused = signal(0);

  protected swatchOf(color: string): string {
    return swatchColor(this.kind(), color);
  }

  protected nameOf(color: string): string {
    return colorName(color);
  }

  protected inkOf(color: string): string {
    return checkInk(this.swatchOf(color));
  }

  /** Focuses the present colour (the first when it isn't one of the slot's). */
  focusPresent(): void {
    const index = Math.max(0, this.choices().indexOf(this.color() ?? ''));
    this.focusAt(index);
  }

  private focusAt(index: number): void {
    this.focused.set(index);
    // The menu's panel renders its content after it opened; focus once it is there.
    queueMicrotask(() => this.swatches()[index]?.nativeElement.focus());
  }

  protected onKey(event: KeyboardEvent): void {
    const index = this.focused();
    if (
      event.shiftKey &&
      (event.key === 'Enter' || event.key === ' ') &&
      !event.altKey &&
      !event.ctrlKey &&
      !event.metaKey
    ) {
      event.preventDefault();
      event.stopPropagation();
      this.pick(this.choices()[index], true);
      return;
    }
    if (!event.key.startsWith('Arrow')) return;
    // Material's menu acts on these keys too; the grid has them first.
    event.stopPropagation();
    event.preventDefault();
    const next = gridMove(event, index, this.choices().length, this.columns());
    if (next !== null) this.focusAt(next);
  }

  protected pick(color: string, shift: boolean): void {
    this.choose.emit({ color, all: shift && this.forGates() });
  }
}
