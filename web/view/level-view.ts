/**
 * The level view's surface as the editor page hosts it: its inputs, its
 * edit requests, `capture` and `focusSelf`. This one draws no picture (an
 * empty region in the base colour) and captures nothing, so every other part
 * of the page works; the 3D component takes its place with the same surface.
 */
import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  inject,
  input,
  model,
  output,
} from '@angular/core';

import type { Rect, Spot } from '../editor/document/public-api';
import type { EmptyLook, LevelObject, Slab } from '../levels/rules';
import type {
  DuplicateEvent,
  EyedropEvent,
  FillAtEvent,
  GroupEditEvent,
  LayCurrentsEvent,
  MoveBlocksEvent,
  MoveEvent,
  MoveRegionEvent,
  PasteEvent,
  PlaceEvent,
  RaiseEvent,
  RecolorBlocksEvent,
  RecolorEvent,
  RemoveSlabEvent,
  ReplaceBlocksEvent,
  SectionEvent,
  StretchBlocksEvent,
  TurnEvent,
} from './level-view-events';

@Component({
  selector: 'app-level-view',
  template: '',
  styles: `
    :host {
      --level-view-base: light-dark(#faf6ec, #545149);
      display: block;
      position: relative;
      overflow: hidden;
      background: var(--level-view-base);
    }
    :host:focus-visible {
      outline: 2px solid var(--mat-sys-primary);
      outline-offset: -2px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
  host: {
    role: 'application',
    tabindex: '0',
    '[attr.aria-label]': 'label',
  },
})
export class LevelView {
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);
  protected readonly label = $localize`:@@levelViewLabel:Level`;

  readonly slabs = input.required<readonly Slab[]>();
  readonly area = input.required<Rect>();
  readonly empty = input<EmptyLook>('void');
  readonly objects = input<readonly LevelObject[]>([]);
  readonly sun = input.required<number>();
  readonly fog = input.required<number>();
  readonly angle = input.required<number>();
  readonly shadows = model(true);
  readonly waterEffect = model(true);
  readonly guides = model(true);
  readonly moveControls = model(false);
  readonly scaleControls = model(true);
  readonly pick = model<string | null>(null);
  readonly color = input<string | null>(null);
  readonly techColor = input('copper');
  readonly beachColor = input('sand');
  readonly canUndo = input(false);
  readonly canRedo = input(false);
  readonly jumped = input(0);

  readonly fillAt = output<FillAtEvent>();
  readonly place = output<PlaceEvent>();
  readonly layCurrents = output<LayCurrentsEvent>();
  readonly move = output<MoveEvent>();
  readonly removeSlab = output<RemoveSlabEvent>();
  readonly raise = output<RaiseEvent>();
  readonly moveRegion = output<MoveRegionEvent>();
  readonly paste = output<PasteEvent>();
  readonly turn = output<TurnEvent>();
  readonly recolor = output<RecolorEvent>();
  readonly remove = output<Spot>();
  readonly moveBlocks = output<MoveBlocksEvent>();
  readonly replaceBlocks = output<ReplaceBlocksEvent>();
  readonly recolorBlocks = output<RecolorBlocksEvent>();
  readonly removeBlocks = output<SectionEvent>();
  readonly stretchBlocks = output<StretchBlocksEvent>();
  readonly eyedrop = output<EyedropEvent>();
  readonly duplicate = output<DuplicateEvent>();
  readonly duplicateBlocks = output<MoveBlocksEvent>();
  readonly groupEdit = output<GroupEditEvent>();
  readonly undo = output<void>();
  readonly redo = output<void>();
  readonly gesture = output<boolean>();

  /** A PNG of the level from its own camera; null, since nothing is drawn here. */
  capture(): Promise<Blob | null> {
    return Promise.resolve(null);
  }

  /** Focuses the view without scrolling the page. */
  focusSelf(): void {
    this.host.nativeElement.focus({ preventScroll: true });
  }
}
