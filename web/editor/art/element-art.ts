import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';

import { artShapes, type ArtShape } from './art-shapes';
import { elementLook, type ArtKind } from './looks';

/**
 * Thumbnails share one document, so gradient ids come from one page-wide
 * counter: a repeated id would paint with another thumbnail's gradient and
 * lose it when that one goes.
 */
let nextThumbnail = 0;

/** An element's thumbnail: its look drawn in a 64 × 64 isometric SVG. */
@Component({
  selector: 'app-element-art',
  changeDetection: ChangeDetectionStrategy.OnPush,
  host: { 'aria-hidden': 'true' },
  styles: `
    :host {
      display: inline-block;
      line-height: 0;
    }
    svg {
      width: 100%;
      height: 100%;
    }
  `,
  template: `
    <svg viewBox="0 0 64 64" focusable="false">
      <defs>
        @for (s of shapes(); track $index) {
          @if (s.gradient) {
            <linearGradient [attr.id]="gradientId($index)" x1="0" y1="0" x2="0" y2="1">
              <stop offset="0" [attr.stop-color]="s.gradient.top" />
              <stop offset="1" [attr.stop-color]="s.gradient.bottom" />
            </linearGradient>
          }
        }
      </defs>
      @for (s of shapes(); track $index) {
        <path
          [attr.d]="s.d"
          [attr.fill]="s.gradient ? 'url(#' + gradientId($index) + ')' : s.fill"
          [attr.fill-opacity]="s.opacity !== 1 ? s.opacity : null"
          [attr.stroke]="s.dashed ? 'var(--mat-sys-on-surface-variant)' : s.stroke"
          [attr.stroke-width]="s.width"
          [attr.stroke-dasharray]="s.dashed ? '4 3' : null"
          [attr.stroke-linecap]="s.wave ? 'round' : null"
          stroke-linejoin="round"
        />
      }
    </svg>
  `,
})
export class ElementArt {
  /** The art kind to draw. */
  readonly kind = input.required<ArtKind>();
  /** The hue of a hero. */
  readonly hue = input(0);
  /** The colour of a kind with a colour slot. */
  readonly color = input<string | null | undefined>(undefined);

  private readonly id = nextThumbnail++;

  /** The shapes of the look; recomputed only when an input changes. */
  protected readonly shapes = computed<ArtShape[]>(() =>
    artShapes(elementLook(this.kind(), { hue: this.hue(), color: this.color() })),
  );

  protected gradientId(index: number): string {
    return `element-art-${this.id}-${index}`;
  }
}
