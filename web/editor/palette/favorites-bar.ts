/** The favourites over the view's left edge: one small button per favourite, by palette group. */
import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  Injector,
  afterNextRender,
  computed,
  inject,
  input,
  model,
  output,
  signal,
  viewChild,
  viewChildren,
} from '@angular/core';
import { MatIconModule } from '@angular/material/icon';
import { MatMenuModule, MatMenuTrigger } from '@angular/material/menu';
import { MatTooltipModule } from '@angular/material/tooltip';

import { ElementArt } from '../art/element-art';
import { colorKindOf } from '../art/swatches';
import type { PaletteColors } from './colors';
import type { Unavailable } from './element-palette';
import { FavoriteStore, type FavoriteItem } from './favorites';
import { pickHoverInfo } from './hover-info';

@Component({
  selector: 'app-favorites-bar',
  imports: [ElementArt, MatIconModule, MatMenuModule, MatTooltipModule],
  template: `
    @if (groups().length > 0) {
      <div class="bar" role="group" i18n-aria-label="@@favorites" aria-label="Favorites">
        <mat-icon class="heart" aria-hidden="true">favorite</mat-icon>
        @for (g of groups(); track g.id; let last = $last) {
          <div class="row">
            @for (item of g.items; track item.key) {
              <button
                #button
                type="button"
                class="favorite"
                [class.unavailable]="reasonOf(item) !== undefined"
                [attr.data-key]="item.key"
                [attr.aria-label]="labelOf(item)"
                [attr.aria-pressed]="pressed(item)"
                [attr.aria-disabled]="reasonOf(item) !== undefined ? 'true' : null"
                [matTooltip]="labelOf(item)"
                matTooltipPosition="right"
                (click)="clicked(item)"
                (contextmenu)="openMenu($event, item)"
              >
                <app-element-art
                  class="art"
                  [kind]="item.element.art"
                  [hue]="item.element.hue ?? 0"
                  [color]="item.favorite.color"
                />
              </button>
            }
          </div>
          @if (!last) {
            <hr class="divider" />
          }
        }
      </div>
    }
    <span
      class="menu-point"
      [style.left.px]="menuAt().x"
      [style.top.px]="menuAt().y"
      [matMenuTriggerFor]="menu"
      [matMenuTriggerRestoreFocus]="false"
    ></span>
    <mat-menu #menu="matMenu">
      <button mat-menu-item type="button" (click)="removeTarget()">
        <mat-icon>heart_minus</mat-icon>
        <span i18n="@@removeFavorite">Remove from favorites</span>
      </button>
    </mat-menu>
  `,
  styles: `
    :host {
      display: block;
    }
    .bar {
      display: flex;
      inline-size: fit-content;
      flex-direction: column;
      flex-wrap: wrap;
      align-items: center;
      align-content: flex-start;
      gap: 4px;
      max-block-size: 100%;
      padding: 6px;
      border-radius: 12px;
      background: color-mix(in srgb, var(--mat-sys-surface-container) 88%, transparent);
    }
    .heart {
      font-size: 18px;
      inline-size: 18px;
      block-size: 18px;
      color: var(--mat-sys-error);
      font-variation-settings: 'FILL' 1;
    }
    .row {
      display: contents;
    }
    .divider {
      inline-size: 24px;
      margin: 2px 0;
      border: none;
      border-top: 1px solid var(--mat-sys-outline-variant);
    }
    .favorite {
      inline-size: 32px;
      block-size: 32px;
      padding: 2px;
      border: none;
      border-radius: 8px;
      background: transparent;
      cursor: pointer;
    }
    .favorite[aria-pressed='true'] {
      background: var(--mat-sys-primary-container);
      box-shadow: inset 0 0 0 2px var(--mat-sys-primary);
    }
    .favorite.unavailable {
      opacity: 0.38;
      cursor: default;
    }
    .favorite:focus-visible {
      outline: 2px solid var(--mat-sys-primary);
    }
    .art {
      inline-size: 28px;
      block-size: 28px;
    }
    .menu-point {
      position: fixed;
      inline-size: 0;
      block-size: 0;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class FavoritesBar {
  /** The picked element, or null. */
  readonly pick = model<string | null>(null);
  /** The remembered colour of each slot. */
  readonly colors = input.required<PaletteColors>();
  /** Picks that can't be picked now, with their reasons. */
  readonly unavailable = input<Unavailable>(new Map());
  /** The colours after a favourite of another colour was picked. */
  readonly colorsChange = output<PaletteColors>();
  /** The focused favourite went and no other is left: the view takes the focus. */
  readonly focusLeft = output<void>();

  private readonly favorites = inject(FavoriteStore);
  private readonly injector = inject(Injector);
  private readonly buttons = viewChildren<ElementRef<HTMLButtonElement>>('button');
  private readonly trigger = viewChild.required(MatMenuTrigger);
  protected readonly groups = this.favorites.groups;
  private readonly items = computed(() => this.groups().flatMap((g) => g.items));
  protected readonly menuAt = signal({ x: 0, y: 0 });
  private target: { item: FavoriteItem; focused: boolean } | null = null;

  protected reasonOf(item: FavoriteItem): string | undefined {
    return this.unavailable().get(item.favorite.pick);
  }

  protected labelOf(item: FavoriteItem): string {
    const label = pickHoverInfo(item.favorite.pick, this.colors(), item.favorite.color).label;
    const reason = this.reasonOf(item);
    return reason === undefined ? label : `${label}: ${reason}`;
  }

  protected pressed(item: FavoriteItem): boolean {
    if (this.pick() !== item.favorite.pick) return false;
    const slot = colorKindOf(item.favorite.pick);
    return slot === null || this.colors()[slot] === item.favorite.color;
  }

  protected clicked(item: FavoriteItem): void {
    if (this.reasonOf(item) !== undefined) return;
    if (this.pressed(item)) {
      this.pick.set(null);
      return;
    }
    const slot = colorKindOf(item.favorite.pick);
    const color = item.favorite.color;
    if (slot !== null && color !== undefined && this.colors()[slot] !== color)
      this.colorsChange.emit({ ...this.colors(), [slot]: color });
    this.pick.set(item.favorite.pick);
  }

  protected openMenu(event: MouseEvent, item: FavoriteItem): void {
    event.preventDefault();
    const focused = document.activeElement === event.currentTarget;
    this.target = { item, focused };
    this.menuAt.set({ x: event.clientX, y: event.clientY });
    this.trigger().openMenu();
  }

  protected removeTarget(): void {
    const target = this.target;
    this.target = null;
    if (target) this.remove(target.item, target.focused);
  }

  /** Removes a favourite; when it had the focus, the focus goes to the one now at its place. */
  remove(item: FavoriteItem, focused: boolean): void {
    const index = this.items().findIndex((i) => i.key === item.key);
    this.favorites.toggle(item.favorite, false);
    if (!focused) return;
    afterNextRender(
      () => {
        const buttons = this.buttons();
        const next = buttons[Math.min(index, buttons.length - 1)];
        if (next) next.nativeElement.focus();
        else this.focusLeft.emit();
      },
      { injector: this.injector },
    );
  }
}
