import { HttpClient, HttpErrorResponse, HttpHeaders } from '@angular/common/http';
import { computed, ErrorHandler, inject, Injectable, signal } from '@angular/core';
import { firstValueFrom } from 'rxjs';

import { API_URL } from './api-url';
import { CallbackPages, DESKTOP_ACCOUNT } from './desktop-account';
import { randomBase64url, s256Challenge } from './pkce';

/** The web service's user, as far as the interface reads it. */
export interface AccountUser {
  nickname?: string | null;
  steam: { personaName: string; avatarUrl?: string | null };
  [key: string]: unknown;
}

export type AccountProblem = 'desktop_only' | 'timed_out' | 'failed' | 'steam_failed' | 'unreachable';

export type AccountState =
  | { status: 'starting' }
  | { status: 'signed-out'; problem?: AccountProblem }
  | { status: 'signing-in' }
  | { status: 'signed-in'; user: AccountUser }
  | { status: 'offline' };

/** "saved", "taken", "unreachable", "failed", or the web service's reason for an invalid nickname. */
export type NicknameResult = 'saved' | 'taken' | 'unreachable' | 'failed' | (string & {});

export const SIGN_IN_PAGES: CallbackPages = {
  done: 'You can close this tab and go back to Tessaloom.',
  failed: "Signing in didn't finish. Go back to Tessaloom to try again.",
};

/** A user record from an answer, or an error when the answer doesn't hold one. */
function userOf(answer: unknown): AccountUser {
  const user = (answer as { user?: unknown } | null)?.user;
  if (typeof user !== 'object' || user === null || Array.isArray(user)) {
    throw new Error("the web service's answer holds no user");
  }
  return user as AccountUser;
}

/**
 * The account of this window's page: restores a kept session at start, signs
 * in through the browser, signs out and chooses a nickname. Every request to
 * the web service goes from the page itself.
 */
@Injectable({ providedIn: 'root' })
export class AccountService {
  private readonly http = inject(HttpClient);
  private readonly base = inject(API_URL);
  private readonly desktop = inject(DESKTOP_ACCOUNT);
  private readonly errors = inject(ErrorHandler);

  private readonly current = signal<AccountState>({ status: 'starting' });
  /** The account state. */
  readonly state = this.current.asReadonly();
  /** The signed-in user, or null. */
  readonly user = computed(() => {
    const state = this.current();
    return state.status === 'signed-in' ? state.user : null;
  });

  private token: string | null = null;
  private restoring: Promise<AccountState>;
  private restoreRun = 0;

  constructor() {
    this.restoring = this.restore();
  }

  /** Resolves with the state once the start-up restore has ended; never rejects. */
  async settled(): Promise<AccountState> {
    while (this.current().status === 'starting') {
      const waited = this.restoring;
      await waited;
      // A restore that began meanwhile is waited for too.
      if (waited === this.restoring) break;
    }
    return this.current();
  }

  /** (Re)runs the check of the kept session. */
  restore(): Promise<AccountState> {
    const run = ++this.restoreRun;
    this.restoring = this.runRestore(run);
    return this.restoring;
  }

  private async runRestore(run: number): Promise<AccountState> {
    const end = (state: AccountState) => {
      if (run === this.restoreRun) this.current.set(state);
      return this.current();
    };
    this.current.set({ status: 'starting' });
    if (!this.desktop) return end({ status: 'signed-out' });
    let token: string | null = null;
    try {
      token = await this.desktop.loadSessionToken();
    } catch (e) {
      this.errors.handleError(e);
    }
    if (!token) return end({ status: 'signed-out' });
    this.token = token;
    try {
      const answer = await firstValueFrom(this.http.get<unknown>(`${this.base}/api/me`, { headers: this.auth() }));
      return end({ status: 'signed-in', user: userOf(answer) });
    } catch (e) {
      if (e instanceof HttpErrorResponse && e.status === 401) {
        await this.forgetToken();
        return end({ status: 'signed-out' });
      }
      // The token stays: the service couldn't confirm it, not refuse it.
      return end({ status: 'offline' });
    }
  }

  /** Signs in through the browser with PKCE (S256). */
  async signIn(): Promise<void> {
    if (this.current().status === 'signing-in') return;
    if (!this.desktop) {
      this.current.set({ status: 'signed-out', problem: 'desktop_only' });
      return;
    }
    this.current.set({ status: 'signing-in' });
    const verifier = randomBase64url(32);
    const state = randomBase64url(16);
    const challenge = await s256Challenge(verifier);
    const startUrl = `${this.base}/auth/steam/start?${new URLSearchParams([
      ['state', state],
      ['challenge', challenge],
    ])}`;

    let code: string | null;
    try {
      const outcome = await this.desktop.browserSignIn(startUrl, state, SIGN_IN_PAGES);
      code = outcome?.code || null;
      if (!code) {
        const error = outcome?.error ?? null;
        if (error === 'cancelled') this.current.set({ status: 'signed-out' });
        else this.current.set({ status: 'signed-out', problem: error === 'steam_failed' ? 'steam_failed' : 'failed' });
        return;
      }
    } catch (e) {
      if (e === 'cancelled') {
        this.current.set({ status: 'signed-out' });
      } else if (e === 'timed_out') {
        this.current.set({ status: 'signed-out', problem: 'timed_out' });
      } else {
        this.errors.handleError(e);
        this.current.set({ status: 'signed-out', problem: 'failed' });
      }
      return;
    }

    let token: string;
    let user: AccountUser;
    try {
      const answer = await firstValueFrom(this.http.post<unknown>(`${this.base}/auth/token`, { code, verifier }));
      const issued = (answer as { token?: unknown } | null)?.token;
      if (typeof issued !== 'string' || issued === '') throw new Error("the web service's answer holds no token");
      token = issued;
      user = userOf(answer);
    } catch (e) {
      const unreachable = e instanceof HttpErrorResponse && e.status === 0;
      this.current.set({ status: 'signed-out', problem: unreachable ? 'unreachable' : 'failed' });
      return;
    }
    this.token = token;
    this.current.set({ status: 'signed-in', user });
    try {
      await this.desktop.saveSessionToken(token);
    } catch (e) {
      this.errors.handleError(e);
    }
  }

  /** Ends a waiting browser sign-in; `signIn` then ends signed out. */
  async cancelSignIn(): Promise<void> {
    if (!this.desktop) return;
    try {
      await this.desktop.cancelBrowserSignIn();
    } catch (e) {
      this.errors.handleError(e);
    }
  }

  /** Signed out at once; then the kept token is forgotten and the web service told. */
  async signOut(): Promise<void> {
    const token = this.token;
    this.current.set({ status: 'signed-out' });
    await this.forgetToken();
    if (!token) return;
    try {
      await firstValueFrom(
        this.http.post(`${this.base}/auth/sign-out`, null, { headers: new HttpHeaders({ Authorization: `Bearer ${token}` }) }),
      );
    } catch {
      // The session is forgotten here whatever the service answers.
    }
  }

  async chooseNickname(nickname: string): Promise<NicknameResult> {
    try {
      const answer = await firstValueFrom(
        this.http.put<unknown>(`${this.base}/api/me/nickname`, { nickname }, { headers: this.auth() }),
      );
      this.current.set({ status: 'signed-in', user: userOf(answer) });
      return 'saved';
    } catch (e) {
      if (!(e instanceof HttpErrorResponse)) throw e;
      if (e.status === 0) return 'unreachable';
      if (e.status === 401) {
        await this.forgetToken();
        this.current.set({ status: 'signed-out' });
        return 'failed';
      }
      const body = e.error as { error?: unknown; reason?: unknown } | null;
      if (body?.error === 'nickname_taken') return 'taken';
      if (body?.error === 'nickname_invalid' && typeof body.reason === 'string' && body.reason !== '') {
        return body.reason;
      }
      return 'failed';
    }
  }

  private auth(): HttpHeaders {
    return new HttpHeaders({ Authorization: `Bearer ${this.token ?? ''}` });
  }

  /** The token in memory and the kept credential go together. */
  private async forgetToken(): Promise<void> {
    this.token = null;
    if (!this.desktop) return;
    try {
      await this.desktop.clearSessionToken();
    } catch (e) {
      this.errors.handleError(e);
    }
  }
}
