/** A round colour badge whose menu offers the colours of one slot. */
import {
  ChangeDetectionStrategy,
  Component,
  computed,
  input,
  output,
  viewChild,
} from '@angular/core';
import { MatIconModule } from '@angular/material/icon';
import { MatMenuModule, MatMenuTrigger } from '@angular/material/menu';
import { MatTooltipModule } from '@angular/material/tooltip';

import { swatchColor, type ColorKind } from '../art/swatches';
import { colorName } from './colors';
import { SwatchGrid } from './swatch-grid';

/** A chosen colour; `all` for the gate colours of a Shift-click. */
export interface ColorChoice {
  color: string;
  all: boolean;
}

@Component({
  selector: 'app-color-menu',
  imports: [MatIconModule, MatMenuModule, MatTooltipModule, SwatchGrid],
  template: `
    <button
      type="button"
      class="badge"
      [matMenuTriggerFor]="menu"
      [matTooltip]="label()"
      [attr.aria-label]="label()"
      (menuOpened)="grid()?.focusPresent()"
      (click)="$event.stopPropagation()"
    >
      <span class="dot" [style.background]="swatch()"></span>
    </button>
    <mat-menu #menu="matMenu" [aria-label]="menuLabel()" class="app-color-menu-panel">
      <app-swatch-grid
        [kind]="kind()"
        [color]="color()"
        (choose)="chosen($event)"
        (click)="$event.stopPropagation()"
      />
    </mat-menu>
  `,
  styles: `
    :host {
      display: inline-flex;
    }
    .badge {
      inline-size: 24px;
      block-size: 24px;
      padding: 3px;
      border: none;
      border-radius: 50%;
      background: var(--mat-sys-surface-container-highest);
      cursor: pointer;
    }
    .badge:focus-visible {
      outline: 2px solid var(--mat-sys-primary);
    }
    .dot {
      display: block;
      inline-size: 100%;
      block-size: 100%;
      border-radius: 50%;
      box-shadow: inset 0 0 0 1px rgb(0 0 0 / 0.2);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ColorMenu {
  /** The colour slot. */
  readonly kind = input.required<ColorKind>();
  /** The present colour. */
  readonly color = input.required<string>();
  /** The element's name. */
  readonly name = input.required<string>();
  /** A colour was chosen. */
  readonly choose = output<ColorChoice>();

  protected readonly grid = viewChild(SwatchGrid);
  private readonly trigger = viewChild.required(MatMenuTrigger);

  /** The badge's tooltip and label. */
  protected readonly label = computed(
    () => $localize`:@@colorBadge:${this.name()}:name: color: ${colorName(this.color())}:color:`,
  );
  protected readonly menuLabel = computed(() => $localize`:@@colorMenu:${this.name()}:name: color`);
  protected readonly swatch = computed(() => swatchColor(this.kind(), this.color()));

  protected chosen(choice: ColorChoice): void {
    this.choose.emit(choice);
    this.trigger().closeMenu();
  }
}
