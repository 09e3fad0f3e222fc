/** The header's fog slider: the level's ground fog, its icon blurred as the fog thickens. */
import {
  ChangeDetectionStrategy,
  Component,
  LOCALE_ID,
  computed,
  inject,
  input,
  output,
} from '@angular/core';
import { MatIconModule } from '@angular/material/icon';
import { MatTooltipModule } from '@angular/material/tooltip';

import { FOG_MAX, FOG_STEP } from '../../levels/rules';
import { SliderState } from './slider-state';
import { fogValueText } from './slider-values';

@Component({
  selector: 'app-fog-slider',
  imports: [MatIconModule, MatTooltipModule],
  template: `
    <label class="slider">
      <span class="icon" i18n-matTooltip="@@fogTooltip" matTooltip="Ground fog">
        @if (blur() > 0) {
          <mat-icon class="haze" aria-hidden="true" [style.filter]="'blur(' + blur() + 'px)'"
            >foggy</mat-icon
          >
        }
        <mat-icon aria-hidden="true">foggy</mat-icon>
      </span>
      <span class="label" i18n="@@fogLabel">Fog</span>
      <input
        type="range"
        min="0"
        [max]="max"
        [step]="step"
        [value]="state.shown()"
        [attr.aria-valuetext]="valueText()"
        (input)="state.input($any($event.target).valueAsNumber)"
        (change)="state.change($any($event.target).valueAsNumber)"
        (pointerup)="state.release()"
        (pointercancel)="state.cancel()"
        (blur)="state.cancel()"
      />
    </label>
  `,
  styleUrl: './slider.scss',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class FogSlider {
  private readonly locale = inject(LOCALE_ID);
  /** The level's fog value (0–100). */
  readonly fog = input.required<number>();
  /** The moving value while the slider moves, null once it stopped. */
  readonly sliding = output<number | null>();
  /** A value the slider came to rest on that differs from the level's. */
  readonly changed = output<number>();

  protected readonly max = FOG_MAX;
  protected readonly step = FOG_STEP;
  protected readonly state = new SliderState(() => this.fog(), {
    sliding: (v) => this.sliding.emit(v),
    changed: (v) => this.changed.emit(v),
  });
  /** The blurred copy's radius: up to 6 pixels at the thickest fog. */
  protected readonly blur = computed(() => (this.state.shown() / 100) * 6);
  protected readonly valueText = computed(() => fogValueText(this.state.shown(), this.locale));
}
