/** The palette: a rail of categories, the category's element tiles, and a splitter for the tile columns. */
import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  computed,
  inject,
  input,
  model,
  output,
  signal,
  viewChildren,
} from '@angular/core';
import { MatIconModule } from '@angular/material/icon';
import { MatTooltipModule } from '@angular/material/tooltip';

import { ElementArt } from '../art/element-art';
import { colorKindOf, type ColorKind } from '../art/swatches';
import { categoryOf, paletteCategories, type Element } from './catalogue';
import { ColorMenu, type ColorChoice } from './color-menu';
import type { PaletteColors } from './colors';
import {
  FIRST_COLUMNS,
  MAX_COLUMNS,
  MIN_COLUMNS,
  columnsAfterDrag,
  columnsAfterStep,
} from './columns';
import { FavoriteStore } from './favorites';

/** Picks that can't be picked now, with the reason shown. */
export type Unavailable = ReadonlyMap<string, string>;

const GATE_SLOTS: readonly ColorKind[] = ['gate', 'inverted-gate', 'switch'];

/** The colours with a choice applied: one slot, or with `all` the three gate slots. */
export function withColor(
  colors: PaletteColors,
  kind: ColorKind,
  choice: ColorChoice,
): PaletteColors {
  const slots = choice.all && GATE_SLOTS.includes(kind) ? GATE_SLOTS : [kind];
  return { ...colors, ...Object.fromEntries(slots.map((slot) => [slot, choice.color])) };
}

@Component({
  selector: 'app-element-palette',
  imports: [ElementArt, ColorMenu, MatIconModule, MatTooltipModule],
  templateUrl: './element-palette.html',
  styleUrl: './element-palette.scss',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ElementPalette {
  /** The picked element (a tile id or an object kind), or null. */
  readonly pick = model<string | null>(null);
  /** The remembered colour of each slot. */
  readonly colors = input.required<PaletteColors>();
  /** Picks that can't be picked now, with their reasons. */
  readonly unavailable = input<Unavailable>(new Map());
  /** The colours after a colour was chosen on a tile. */
  readonly colorsChange = output<PaletteColors>();

  protected readonly favorites = inject(FavoriteStore);
  protected readonly categories = paletteCategories;
  protected readonly selected = signal(0);
  protected readonly category = computed(() => paletteCategories[this.selected()]);
  protected readonly columns = signal(FIRST_COLUMNS);
  protected readonly minColumns = MIN_COLUMNS;
  protected readonly maxColumns = MAX_COLUMNS;
  private readonly tabs = viewChildren<ElementRef<HTMLButtonElement>>('tab');
  private drag: { pointer: number; x: number; columns: number } | null = null;

  /** Shows the category holding the pick. */
  reveal(pick: string): void {
    const category = categoryOf(pick);
    if (category) this.selected.set(paletteCategories.indexOf(category));
  }

  protected onTabKey(event: KeyboardEvent): void {
    const count = paletteCategories.length;
    const now = this.selected();
    const next =
      event.key === 'ArrowDown'
        ? (now + 1) % count
        : event.key === 'ArrowUp'
          ? (now + count - 1) % count
          : event.key === 'Home'
            ? 0
            : event.key === 'End'
              ? count - 1
              : null;
    if (next === null) return;
    event.preventDefault();
    this.selected.set(next);
    this.tabs()[next]?.nativeElement.focus();
  }

  protected slotOf(element: Element): ColorKind | null {
    return colorKindOf(element.pick);
  }

  protected colorOf(element: Element): string | undefined {
    const slot = colorKindOf(element.pick);
    return slot === null ? undefined : this.colors()[slot];
  }

  protected reasonOf(element: Element): string | undefined {
    return this.unavailable().get(element.pick);
  }

  protected clicked(element: Element): void {
    if (this.reasonOf(element) !== undefined) return;
    this.pick.set(this.pick() === element.pick ? null : element.pick);
  }

  protected colorChosen(element: Element, choice: ColorChoice): void {
    const slot = colorKindOf(element.pick);
    if (slot === null) return;
    this.colorsChange.emit(withColor(this.colors(), slot, choice));
    if (this.reasonOf(element) === undefined) this.pick.set(element.pick);
  }

  protected isFavorite(element: Element): boolean {
    return this.favorites.has(element.pick, this.colorOf(element));
  }

  protected toggleFavorite(element: Element): void {
    this.favorites.toggle({ pick: element.pick, color: this.colorOf(element) });
  }

  protected favoriteLabel(element: Element): string {
    return $localize`:@@favoriteElement:Favorite ${element.name}:name:`;
  }

  protected favoriteTooltip(element: Element): string {
    return this.isFavorite(element)
      ? $localize`:@@removeFavorite:Remove from favorites`
      : $localize`:@@addFavorite:Add to favorites`;
  }

  protected onSplitterDown(event: PointerEvent): void {
    if (event.button !== 0) return;
    (event.currentTarget as HTMLElement).setPointerCapture(event.pointerId);
    this.drag = { pointer: event.pointerId, x: event.clientX, columns: this.columns() };
    event.preventDefault();
  }

  protected onSplitterMove(event: PointerEvent): void {
    if (!this.drag || event.pointerId !== this.drag.pointer) return;
    this.columns.set(columnsAfterDrag(this.drag.columns, event.clientX - this.drag.x));
  }

  protected onSplitterUp(event: PointerEvent): void {
    if (this.drag?.pointer === event.pointerId) this.drag = null;
  }

  protected onSplitterKey(event: KeyboardEvent): void {
    const step = event.key === 'ArrowRight' ? 1 : event.key === 'ArrowLeft' ? -1 : 0;
    if (step === 0) return;
    event.preventDefault();
    this.columns.set(columnsAfterStep(this.columns(), step));
  }
}
