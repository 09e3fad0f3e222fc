import { ChangeDetectionStrategy, Component } from '@angular/core';

/** The home page. */
@Component({
  selector: 'app-home',
  template: '',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class Home {}
