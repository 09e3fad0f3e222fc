import {
  ApplicationConfig,
  inject,
  provideBrowserGlobalErrorListeners,
  provideEnvironmentInitializer,
} from '@angular/core';
import { provideRouter, withViewTransitions } from '@angular/router';
import { provideHttpClient, withFetch } from '@angular/common/http';
import { MatIconRegistry } from '@angular/material/icon';
import {
  MAT_TOOLTIP_DEFAULT_OPTIONS,
  type MatTooltipDefaultOptions,
} from '@angular/material/tooltip';

import { routes, viewTransitionOptions } from './routes';

/** The icon font every icon of the interface is drawn with. */
export const ICON_FONT_SET = 'material-symbols-rounded';

/**
 * Tooltips as every page shows them. A tooltip shows beside what it names,
 * often over something else that takes clicks (a palette tab's over the
 * panel's first tile); clicks go through it, so the one made just after
 * choosing a tab lands on the tile instead of the tooltip fading out.
 */
export const TOOLTIP_OPTIONS: MatTooltipDefaultOptions = {
  showDelay: 0,
  hideDelay: 0,
  touchendHideDelay: 1500,
  disableTooltipInteractivity: true,
};

/** The application-wide providers; start-up adds the page's language as the locale. */
export const appConfig: ApplicationConfig = {
  providers: [
    // Uncaught errors and unhandled rejections go to the error handler, which
    // writes them as console errors, and so to the log.
    provideBrowserGlobalErrorListeners(),
    provideRouter(routes, withViewTransitions(viewTransitionOptions)),
    provideHttpClient(withFetch()),
    provideEnvironmentInitializer(() => inject(MatIconRegistry).setDefaultFontSetClass(ICON_FONT_SET)),
    { provide: MAT_TOOLTIP_DEFAULT_OPTIONS, useValue: TOOLTIP_OPTIONS },
  ],
};
