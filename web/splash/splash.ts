import { ChangeDetectionStrategy, Component } from '@angular/core';

/** The splash page. */
@Component({
  selector: 'app-splash',
  template: '',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class Splash {}
