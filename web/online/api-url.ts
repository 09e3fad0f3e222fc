import { InjectionToken } from '@angular/core';

import { buildSettings } from '../core/build-settings';

/** The web service's base address, without a trailing slash. */
export const API_URL = new InjectionToken<string>('API URL', {
  providedIn: 'root',
  factory: () => buildSettings.apiUrl,
});
