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
  constructor() {
    // Created with the root so every window applies its theme from the start.
    inject(Appearance);
    const log = inject(APP_LOG);
    if (log) forwardConsole(log);
    // Likewise every window's page checks the kept session at start.
    inject(AccountService);
  }
}
