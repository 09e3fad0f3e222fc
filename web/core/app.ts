import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { RouterOutlet } from '@angular/router';

import { AccountService } from '../online/account';
import { APP_LOG, forwardConsole } from './app-log';
import { Appearance } from './appearance';

/** The root of every window: the route decides the page. */
@Component({
  selector: 'app-root',
  imports: [RouterOutlet],
  template: '<router-outlet />',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class App {
  private readonly log = inject(APP_LOG);
  // Created with the root, so every window applies its theme and checks the
  // kept session from the start.
  private readonly appearance = inject(Appearance);
  private readonly session = inject(AccountService);

  constructor() {
    if (this.log) forwardConsole(this.log);
  }
}
