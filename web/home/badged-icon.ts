import { ChangeDetectionStrategy, Component, booleanAttribute, input } from '@angular/core';

/** An icon with a small second icon at its lower right, cut out of the first; hidden from assistive technology. */
@Component({
  selector: 'app-badged-icon',
  template: `<span class="main material-symbols-rounded">{{ icon() }}</span
    ><span class="badge material-symbols-rounded" [class.filled]="filledBadge()">{{ badge() }}</span>`,
  styleUrl: './badged-icon.scss',
  changeDetection: ChangeDetectionStrategy.OnPush,
  host: { 'aria-hidden': 'true' },
})
export class BadgedIcon {
  /** The main icon's name. */
  readonly icon = input.required<string>();
  /** The badge icon's name. */
  readonly badge = input.required<string>();
  /** Draws the badge filled. */
  readonly filledBadge = input(false, { transform: booleanAttribute });
}
