/** The header's camera slider: the game camera's angle, its icon turned by it. */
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

import { CAMERA_MAX, CAMERA_MIN, CAMERA_STEP } from '../../levels/rules';
import { SliderState } from './slider-state';
import { cameraValueText } from './slider-values';

@Component({
  selector: 'app-camera-slider',
  imports: [MatIconModule, MatTooltipModule],
  template: `
    <label class="slider">
      <span class="icon" i18n-matTooltip="@@cameraTooltip" matTooltip="Game camera angle">
        <mat-icon
          class="camera"
          aria-hidden="true"
          [style.transform]="'rotate(' + state.shown() + 'deg)'"
          >videocam</mat-icon
        >
      </span>
      <span class="label" i18n="@@cameraLabel">Camera angle</span>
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
    .camera {
      transform-origin: 10px 12px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CameraSlider {
  private readonly locale = inject(LOCALE_ID);
  /** The level's camera angle in degrees. */
  readonly angle = input.required<number>();
  /** The moving angle while the slider moves, null once it stopped. */
  readonly sliding = output<number | null>();
  /** An angle the slider came to rest on that differs from the level's. */
  readonly changed = output<number>();

  protected readonly min = CAMERA_MIN;
  protected readonly max = CAMERA_MAX;
  protected readonly step = CAMERA_STEP;
  protected readonly state = new SliderState(() => this.angle(), {
    sliding: (v) => this.sliding.emit(v),
    changed: (v) => this.changed.emit(v),
  });
  protected readonly valueText = computed(() => cameraValueText(this.state.shown(), this.locale));
}
