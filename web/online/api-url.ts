import { InjectionToken } from '@angular/core';

/** Set at build time (`ng build --define`); the test build points it at a loopback address. */
declare const TESSALOOM_API_URL: string | undefined;

/** The web service's base address, without a trailing slash. */
export const API_URL = new InjectionToken<string>('API URL', {
  providedIn: 'root',
  factory: () =>
    (typeof TESSALOOM_API_URL === 'string' && TESSALOOM_API_URL !== ''
      ? TESSALOOM_API_URL
      : 'https://api.tessaloom.app'
    ).replace(/\/+$/, ''),
});
