/** The panel at the view's top end corner naming what the pointer is over. */
import { ChangeDetectionStrategy, Component, input } from '@angular/core';

import { ElementArt } from '../art/element-art';
import type { HoverInfo } from './hover-info';

@Component({
  selector: 'app-hover-panel',
  imports: [ElementArt],
  host: { 'aria-hidden': 'true' },
  template: `
    @if (info(); as i) {
      <div class="panel">
        <span class="thumb"
          ><app-element-art class="art" [kind]="i.art" [hue]="i.hue ?? 0" [color]="i.color"
        /></span>
        <span class="label">{{ i.label }}</span>
      </div>
    }
  `,
  styles: `
    :host {
      position: absolute;
      inset-block-start: 12px;
      inset-inline-end: 12px;
      pointer-events: none;
    }
    .panel {
      display: flex;
      align-items: center;
      gap: 8px;
      max-inline-size: 200px;
      max-block-size: 40px;
      box-sizing: border-box;
      padding: 4px 10px 4px 4px;
      border-radius: 12px;
      background: color-mix(in srgb, var(--mat-sys-surface-container) 90%, transparent);
      color: var(--mat-sys-on-surface);
    }
    .thumb {
      flex: none;
      display: grid;
      place-items: center;
      inline-size: 32px;
      block-size: 32px;
      border-radius: 8px;
      background: var(--mat-sys-surface-container-high);
    }
    .art {
      inline-size: 26px;
      block-size: 26px;
    }
    .label {
      font: var(--mat-sys-label-large);
      overflow: hidden;
      text-overflow: ellipsis;
      white-space: nowrap;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class HoverPanel {
  /** What to show, or null for nothing. */
  readonly info = input<HoverInfo | null>(null);
}
