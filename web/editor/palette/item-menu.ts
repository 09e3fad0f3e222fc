/** The menu of the selected object, block section or group, opened at a point of the view. */
import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  computed,
  input,
  output,
  viewChild,
} from '@angular/core';
import { MatIconModule } from '@angular/material/icon';
import { MatMenuModule, MatMenuTrigger } from '@angular/material/menu';

import { ElementArt } from '../art/element-art';
import { swatchColor } from '../art/swatches';
import type { Element } from './catalogue';
import {
  colorItemLabel,
  replaceChoices,
  targetColorKind,
  targetTurnable,
  type ItemMenuTarget,
} from './item-menu-target';
import { SwatchGrid } from './swatch-grid';

/** A point in the page's viewport. */
export interface MenuPoint {
  x: number;
  y: number;
}

@Component({
  selector: 'app-item-menu',
  imports: [ElementArt, MatIconModule, MatMenuModule, SwatchGrid],
  template: `
    <span
      #point
      class="menu-point"
      [matMenuTriggerFor]="menu"
      [matMenuTriggerRestoreFocus]="false"
      (menuClosed)="closed.emit()"
    ></span>
    <mat-menu #menu="matMenu" [aria-label]="target()?.label ?? ''" class="app-item-menu-panel">
      @if (target(); as t) {
        <p class="title" aria-hidden="true">{{ t.label }}</p>
        @if (turnable()) {
          <button mat-menu-item type="button" (click)="turn.emit(-1)">
            <mat-icon>rotate_left</mat-icon>
            <span class="text" i18n="@@itemMenuTurnLeft">Turn left</span>
            <kbd>Shift+R</kbd>
          </button>
          <button mat-menu-item type="button" (click)="turn.emit(1)">
            <mat-icon>rotate_right</mat-icon>
            <span class="text" i18n="@@itemMenuTurnRight">Turn right</span>
            <kbd>R</kbd>
          </button>
        }
        @if (replacements().length > 0) {
          <button mat-menu-item type="button" class="replace" [matMenuTriggerFor]="replaceMenu">
            <mat-icon>swap_horiz</mat-icon>
            <span class="text" i18n="@@itemMenuReplace">Replace</span>
          </button>
        }
        @if (colorKind(); as kind) {
          <button
            mat-menu-item
            type="button"
            class="color"
            [matMenuTriggerFor]="colorMenu"
            (menuOpened)="grid()?.focusPresent()"
          >
            <span class="dot" [style.background]="swatch()"></span>
            <span class="text">{{ colorLabel() }}</span>
          </button>
        }
        <button mat-menu-item type="button" (click)="duplicate.emit(pointOf($event))">
          <mat-icon>content_copy</mat-icon>
          <span class="text" i18n="@@itemMenuDuplicate">Duplicate</span>
          <kbd>D</kbd>
        </button>
        <button mat-menu-item type="button" (click)="remove.emit()">
          <mat-icon>delete</mat-icon>
          <span class="text" i18n="@@itemMenuRemove">Remove</span>
          <kbd i18n="@@itemMenuRemoveKeys">Delete</kbd>
        </button>
      }
    </mat-menu>
    <mat-menu
      #replaceMenu="matMenu"
      i18n-aria-label="@@itemMenuReplaceWith"
      aria-label="Replace with another block"
    >
      <p class="title" aria-hidden="true" i18n="@@itemMenuReplaceWith">
        Replace with another block
      </p>
      @for (e of replacements(); track e.id) {
        <button mat-menu-item type="button" (click)="replace.emit(e.pick)">
          <app-element-art class="art" [kind]="e.art" [color]="artColor(e)" />
          <span class="text">{{ e.name }}</span>
        </button>
      }
    </mat-menu>
    <mat-menu #colorMenu="matMenu" [aria-label]="colorLabel()" class="app-color-menu-panel">
      @if (colorKind(); as kind) {
        <app-swatch-grid
          [kind]="kind"
          [color]="target()?.color"
          [offerAll]="false"
          (choose)="chosen($event.color)"
          (click)="$event.stopPropagation()"
        />
      }
    </mat-menu>
  `,
  styles: `
    :host {
      display: contents;
    }
    .menu-point {
      position: fixed;
      inline-size: 0;
      block-size: 0;
    }
    .title {
      margin: 0;
      padding: 4px 16px 8px;
      max-inline-size: 240px;
      overflow: hidden;
      text-overflow: ellipsis;
      white-space: nowrap;
      font: var(--mat-sys-label-medium);
      color: var(--mat-sys-on-surface-variant);
    }
    kbd {
      margin-inline-start: 24px;
      font: var(--mat-sys-label-small);
      color: var(--mat-sys-on-surface-variant);
    }
    .dot {
      display: inline-block;
      inline-size: 20px;
      block-size: 20px;
      margin-inline-end: 16px;
      border-radius: 50%;
      vertical-align: middle;
      box-shadow: inset 0 0 0 1px rgb(0 0 0 / 0.2);
    }
    .art {
      display: inline-block;
      inline-size: 28px;
      block-size: 28px;
      margin-inline-end: 12px;
      vertical-align: middle;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ItemMenu {
  /** The selection the menu acts on; nothing opens without one. */
  readonly target = input<ItemMenuTarget | null>(null);
  /** The remembered tech colour, for the tech thumbnail. */
  readonly techColor = input<string | null>(null);
  /** The remembered beach colour, for the beach thumbnail. */
  readonly beachColor = input<string | null>(null);
  /** Turn by a quarter: −1 left, 1 right. */
  readonly turn = output<-1 | 1>();
  /** A colour was chosen. */
  readonly recolor = output<string>();
  /** The section's blocks become this tile. */
  readonly replace = output<string>();
  /** Carry a copy, starting at the click's point (the menu's point when chosen by key). */
  readonly duplicate = output<MenuPoint>();
  readonly remove = output<void>();
  /** The menu closed, by a choice or otherwise. */
  readonly closed = output<void>();

  private readonly point = viewChild.required<ElementRef<HTMLElement>>('point');
  private readonly trigger = viewChild.required('point', { read: MatMenuTrigger });
  protected readonly grid = viewChild(SwatchGrid);
  private at: MenuPoint = { x: 0, y: 0 };

  protected readonly turnable = computed(() => {
    const t = this.target();
    return t !== null && targetTurnable(t);
  });
  protected readonly colorKind = computed(() => {
    const t = this.target();
    return t === null ? null : targetColorKind(t);
  });
  protected readonly replacements = computed(() => {
    const t = this.target();
    return t?.kind === 'section' ? replaceChoices(t.block) : [];
  });
  protected readonly colorLabel = computed(() => colorItemLabel(this.target()?.color));
  protected readonly swatch = computed(() => {
    const kind = this.colorKind();
    return kind === null ? null : swatchColor(kind, this.target()?.color);
  });

  /** Opens the menu at a viewport point; nothing without a target. */
  open(x: number, y: number): void {
    if (this.target() === null) return;
    this.at = { x, y };
    // Placed directly rather than through a binding: the overlay measures the trigger as it opens.
    const style = this.point().nativeElement.style;
    style.left = `${x}px`;
    style.top = `${y}px`;
    const trigger = this.trigger();
    if (trigger.menuOpen) trigger.updatePosition();
    else trigger.openMenu();
  }

  isOpen(): boolean {
    return this.trigger().menuOpen;
  }

  protected artColor(e: Element): string | null {
    if (e.pick === 'tech') return this.techColor();
    if (e.pick === 'beach') return this.beachColor();
    return null;
  }

  /** A pointer click's position; a key's "click" has none, so the menu's point stands in. */
  protected pointOf(event: MouseEvent): MenuPoint {
    return event.detail > 0 ? { x: event.clientX, y: event.clientY } : { ...this.at };
  }

  protected chosen(color: string): void {
    this.recolor.emit(color);
    this.trigger().closeMenu();
  }
}
