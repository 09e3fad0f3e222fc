/** The header's sun slider: the level's hour of daylight, its icon tinted with the sun's colour. */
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

import { SUN_MAX, SUN_MIN, SUN_STEP } from '../../levels/rules';
import { SliderState } from './slider-state';
import { sunValueText } from './slider-values';
import { sunTint } from './sun-tint';

@Component({
  selector: 'app-sun-slider',
  imports: [MatIconModule, MatTooltipModule],
  template: `
    <label class="slider">
      <span class="icon" i18n-matTooltip="@@sunTooltip" matTooltip="Time of day">
        <mat-icon aria-hidden="true" [style.color]="tint()">sunny</mat-icon>
      </span>
      <span class="label" i18n="@@sunLabel">Sun</span>
      <input
        type="range"
        [min]="min"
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
  styles: `
    /* The noon sun is nearly white: a thin shade keeps it visible on a light page. */
    mat-icon {
      filter: drop-shadow(0 0 1px rgb(0 0 0 / 0.55));
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SunSlider {
  private readonly locale = inject(LOCALE_ID);
  /** The level's hour. */
  readonly hour = input.required<number>();
  /** The moving hour while the slider moves, null once it stopped. */
  readonly sliding = output<number | null>();
  /** An hour the slider came to rest on that differs from the level's. */
  readonly changed = output<number>();

  protected readonly min = SUN_MIN;
  protected readonly max = SUN_MAX;
  protected readonly step = SUN_STEP;
  protected readonly state = new SliderState(() => this.hour(), {
    sliding: (v) => this.sliding.emit(v),
    changed: (v) => this.changed.emit(v),
  });
  protected readonly tint = computed(() => sunTint(this.state.shown()));
  protected readonly valueText = computed(() => sunValueText(this.state.shown(), this.locale));
}
