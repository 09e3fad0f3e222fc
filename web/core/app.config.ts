import {
  ApplicationConfig,
  inject,
  provideBrowserGlobalErrorListeners,
  provideEnvironmentInitializer,
} from '@angular/core';
import { provideRouter, withViewTransitions } from '@angular/router';
import { provideHttpClient, withFetch } from '@angular/common/http';
import { MatIconRegistry } from '@angular/material/icon';

import { routes, viewTransitionOptions } from './routes';

/** The icon font every icon of the interface is drawn with. */
export const ICON_FONT_SET = 'material-symbols-rounded';

/** The application-wide providers; start-up adds the page's language as the locale. */
export const appConfig: ApplicationConfig = {
  providers: [
    // Uncaught errors and unhandled rejections go to the error handler, which
    // writes them as console errors, and so to the log.
    provideBrowserGlobalErrorListeners(),
    provideRouter(routes, withViewTransitions(viewTransitionOptions)),
    provideHttpClient(withFetch()),
    provideEnvironmentInitializer(() => inject(MatIconRegistry).setDefaultFontSetClass(ICON_FONT_SET)),
  ],
};
