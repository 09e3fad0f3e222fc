import { InjectionToken } from '@angular/core';

import { invoke, runsInShell } from '../core/bridge';

/** What the browser comes back with after signing in. */
export interface SignInOutcome {
  code: string | null;
  error: string | null;
}

/** The two messages the browser shows when it has come back. */
export interface CallbackPages {
  done: string;
  failed: string;
}

/** The back end's part of the account: the browser sign-in and the kept token. */
export interface DesktopAccount {
  browserSignIn(startUrl: string, expectedState: string, pages: CallbackPages): Promise<SignInOutcome>;
  cancelBrowserSignIn(): Promise<void>;
  loadSessionToken(): Promise<string | null>;
  saveSessionToken(token: string): Promise<void>;
  clearSessionToken(): Promise<void>;
}

const shellAccount: DesktopAccount = {
  browserSignIn: (startUrl, expectedState, pages) =>
    invoke<SignInOutcome>('browser_sign_in', { startUrl, expectedState, pages }),
  cancelBrowserSignIn: () => invoke('cancel_browser_sign_in').then(() => undefined),
  loadSessionToken: () => invoke<string | null>('session_token_load'),
  saveSessionToken: (token) => invoke('session_token_save', { token }).then(() => undefined),
  clearSessionToken: () => invoke('session_token_clear').then(() => undefined),
};

/** The desktop side of the account; null in a plain browser. */
export const DESKTOP_ACCOUNT = new InjectionToken<DesktopAccount | null>('desktop account', {
  providedIn: 'root',
  factory: () => (runsInShell() ? shellAccount : null),
});
