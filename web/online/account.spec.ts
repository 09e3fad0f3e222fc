import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting, TestRequest } from '@angular/common/http/testing';
import { ErrorHandler } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { AccountService, SIGN_IN_PAGES } from './account';
import { API_URL } from './api-url';
import { DESKTOP_ACCOUNT, DesktopAccount, SignInOutcome } from './desktop-account';
import { s256Challenge } from './pkce';

const BASE = 'https://api.test';
const USER = { id: 'u1', nickname: 'Nick', steam: { personaName: 'Player', avatarUrl: null } };

type FakeDesktop = { [K in keyof DesktopAccount]: ReturnType<typeof vi.fn> };

function fakeDesktop(token: string | null | Promise<string | null> = null): FakeDesktop {
  return {
    browserSignIn: vi.fn(),
    cancelBrowserSignIn: vi.fn(async () => undefined),
    loadSessionToken: vi.fn(async () => token),
    saveSessionToken: vi.fn(async () => undefined),
    clearSessionToken: vi.fn(async () => undefined),
  };
}

function setUp(desktop: FakeDesktop | null) {
  const handleError = vi.fn();
  TestBed.configureTestingModule({
    providers: [
      provideHttpClient(),
      provideHttpClientTesting(),
      { provide: API_URL, useValue: BASE },
      { provide: DESKTOP_ACCOUNT, useValue: desktop },
      { provide: ErrorHandler, useValue: { handleError } },
    ],
  });
  const account = TestBed.inject(AccountService);
  const http = TestBed.inject(HttpTestingController);
  return { account, http, handleError, desktop: desktop! };
}

/** The next request to `path`, once the service has made it. */
function next(http: HttpTestingController, method: string, path: string): Promise<TestRequest> {
  return vi.waitFor(() => http.expectOne({ method, url: BASE + path }), { timeout: 2000, interval: 1 });
}

function unreachable(req: TestRequest) {
  req.error(new ProgressEvent('error'), { status: 0, statusText: '' });
}

afterEach(() => {
  TestBed.inject(HttpTestingController).verify();
  TestBed.resetTestingModule();
});

describe('AccountService restoring a kept session', () => {
  it('should be signed out at once in a plain browser, and sign-in should say desktop only', async () => {
    const { account } = setUp(null);
    await expect(account.settled()).resolves.toEqual({ status: 'signed-out' });
    await account.signIn();
    expect(account.state()).toEqual({ status: 'signed-out', problem: 'desktop_only' });
  });

  it('should ask who the user is with the kept token and be signed in', async () => {
    const { account, http } = setUp(fakeDesktop('tok-1'));
    expect(account.state()).toEqual({ status: 'starting' });
    const me = await next(http, 'GET', '/api/me');
    expect(me.request.headers.get('Authorization')).toBe('Bearer tok-1');
    me.flush({ user: USER });
    await expect(account.settled()).resolves.toEqual({ status: 'signed-in', user: USER });
    expect(account.user()).toEqual(USER);
  });

  it('should forget a token the service refuses with 401', async () => {
    const { account, http, desktop } = setUp(fakeDesktop('old'));
    (await next(http, 'GET', '/api/me')).flush({ error: 'unauthorized' }, { status: 401, statusText: 'Unauthorized' });
    await expect(account.settled()).resolves.toEqual({ status: 'signed-out' });
    expect(desktop.clearSessionToken).toHaveBeenCalledTimes(1);
    await account.signOut();
    http.expectNone(`${BASE}/auth/sign-out`); // nothing was held any more
  });

  it.each([
    ['no answer', unreachable],
    ['a server error', (req: TestRequest) => req.flush('down', { status: 503, statusText: 'Unavailable' })],
    ['an answer without a user', (req: TestRequest) => req.flush({ nope: true })],
  ])('should be offline and keep the token after %s', async (_name, answer) => {
    const { account, http, desktop } = setUp(fakeDesktop('kept'));
    answer(await next(http, 'GET', '/api/me'));
    await expect(account.settled()).resolves.toEqual({ status: 'offline' });
    expect(account.user()).toBeNull();
    expect(desktop.clearSessionToken).not.toHaveBeenCalled();
    expect(desktop.saveSessionToken).not.toHaveBeenCalled();
  });

  it.each([[null], ['']])('should be signed out without asking when the kept token is %j', async (token) => {
    const { account, handleError } = setUp(fakeDesktop(token));
    await expect(account.settled()).resolves.toEqual({ status: 'signed-out' });
    expect(handleError).not.toHaveBeenCalled();
  });

  it('should report a failing token store to the error handler', async () => {
    const desktop = fakeDesktop();
    desktop.loadSessionToken.mockImplementation(() => Promise.reject('keyring locked'));
    const { account, handleError } = setUp(desktop);
    await expect(account.settled()).resolves.toEqual({ status: 'signed-out' });
    expect(handleError).toHaveBeenCalledWith('keyring locked');
  });

  it('should wait in settled for a restore that began meanwhile', async () => {
    const { account, http } = setUp(fakeDesktop('tok'));
    const settled = account.settled();
    const first = await next(http, 'GET', '/api/me');
    void account.restore();
    first.flush({ user: { ...USER, nickname: 'stale' } });
    const second = await next(http, 'GET', '/api/me');
    let done = false;
    void settled.then(() => (done = true));
    await Promise.resolve();
    expect(done).toBe(false);
    second.flush({ user: USER });
    await expect(settled).resolves.toEqual({ status: 'signed-in', user: USER });
  });
});

describe('AccountService signing out', () => {
  it('should drop the user before anything else, forget the token, then tell the service', async () => {
    const { account, http, desktop } = setUp(fakeDesktop('tok-9'));
    (await next(http, 'GET', '/api/me')).flush({ user: USER });
    await account.settled();
    const order: string[] = [];
    desktop.clearSessionToken.mockImplementation(async () => {
      order.push('clear');
      throw 'access denied';
    });
    const done = account.signOut();
    expect(account.user()).toBeNull();
    expect(account.state()).toEqual({ status: 'signed-out' });
    const out = await next(http, 'POST', '/auth/sign-out');
    order.push('request');
    expect(order).toEqual(['clear', 'request']);
    expect(out.request.body).toBeNull();
    expect(out.request.headers.get('Authorization')).toBe('Bearer tok-9');
    unreachable(out);
    await expect(done).resolves.toBeUndefined();
  });
});

describe('AccountService choosing a nickname', () => {
  async function signedIn() {
    const set = setUp(fakeDesktop('tok'));
    (await next(set.http, 'GET', '/api/me')).flush({ user: USER });
    await set.account.settled();
    return set;
  }

  it.each([
    ['taken', 409, { error: 'nickname_taken' }],
    ['too_long', 400, { error: 'nickname_invalid', reason: 'too_long' }],
    ['failed', 400, { error: 'nickname_invalid' }],
    ['failed', 500, 'oops'],
    ['unreachable', 0, null],
  ])('should answer %s for status %s', async (expected, status, body) => {
    const { account, http } = await signedIn();
    const result = account.chooseNickname('Nova');
    const req = await next(http, 'PUT', '/api/me/nickname');
    expect(req.request.body).toEqual({ nickname: 'Nova' });
    expect(req.request.headers.get('Authorization')).toBe('Bearer tok');
    if (status === 0) unreachable(req);
    else req.flush(body, { status, statusText: 'x' });
    await expect(result).resolves.toBe(expected);
    expect(account.user()).toEqual(USER);
  });

  it('should keep the new user when saved', async () => {
    const { account, http } = await signedIn();
    const result = account.chooseNickname('Nova');
    (await next(http, 'PUT', '/api/me/nickname')).flush({ user: { ...USER, nickname: 'Nova' } });
    await expect(result).resolves.toBe('saved');
    expect(account.user()?.nickname).toBe('Nova');
  });

  it('should sign out and forget the token on 401', async () => {
    const { account, http, desktop } = await signedIn();
    const result = account.chooseNickname('Nova');
    (await next(http, 'PUT', '/api/me/nickname')).flush(null, { status: 401, statusText: 'Unauthorized' });
    await expect(result).resolves.toBe('failed');
    expect(account.state()).toEqual({ status: 'signed-out' });
    expect(desktop.clearSessionToken).toHaveBeenCalledTimes(1);
  });
});

describe('AccountService signing in', () => {
  async function signedOut(outcome: () => Promise<SignInOutcome>) {
    const set = setUp(fakeDesktop(null));
    await set.account.settled();
    set.desktop.browserSignIn.mockImplementation(outcome);
    return set;
  }

  it('should send the browser with state and an S256 challenge and exchange the code with the verifier', async () => {
    const { account, http, desktop } = await signedOut(async () => ({ code: 'C1', error: null }));
    const done = account.signIn();
    expect(account.state()).toEqual({ status: 'signing-in' });
    const token = await next(http, 'POST', '/auth/token');
    const [startUrl, state, pages] = desktop.browserSignIn.mock.calls[0];
    const url = new URL(startUrl);
    expect(url.origin + url.pathname).toBe(`${BASE}/auth/steam/start`);
    expect([...url.searchParams.keys()]).toEqual(['state', 'challenge']);
    expect(url.searchParams.get('state')).toBe(state);
    expect(pages).toEqual(SIGN_IN_PAGES);
    const { code, verifier } = token.request.body;
    expect(code).toBe('C1');
    const pattern = /^[A-Za-z0-9_-]+$/;
    expect(verifier).toMatch(pattern);
    expect(verifier).toHaveLength(43);
    expect(state).toMatch(pattern);
    expect(state).toHaveLength(22);
    const challenge = url.searchParams.get('challenge')!;
    expect(challenge).toHaveLength(43);
    expect(challenge).toBe(await s256Challenge(verifier));

    token.flush({ token: 'new-token', user: USER });
    await done;
    expect(account.state()).toEqual({ status: 'signed-in', user: USER });
    expect(desktop.saveSessionToken).toHaveBeenCalledWith('new-token');
  });

  it('should stay signed in when keeping the token fails, and report it', async () => {
    const { account, http, desktop, handleError } = await signedOut(async () => ({ code: 'C', error: null }));
    desktop.saveSessionToken.mockImplementation(() => Promise.reject('keyring locked'));
    const done = account.signIn();
    (await next(http, 'POST', '/auth/token')).flush({ token: 't', user: USER });
    await done;
    expect(account.user()).toEqual(USER);
    expect(handleError).toHaveBeenCalledWith('keyring locked');
  });

  it.each([
    ['refused with cancelled', () => Promise.reject('cancelled'), { status: 'signed-out' }, false],
    ['timed out', () => Promise.reject('timed_out'), { status: 'signed-out', problem: 'timed_out' }, false],
    ['refused otherwise', () => Promise.reject('listen_failed'), { status: 'signed-out', problem: 'failed' }, true],
    ['back with error cancelled', async () => ({ code: null, error: 'cancelled' }), { status: 'signed-out' }, false],
    [
      'back with error steam_failed',
      async () => ({ code: null, error: 'steam_failed' }),
      { status: 'signed-out', problem: 'steam_failed' },
      false,
    ],
    ['back with neither', async () => ({ code: '', error: null }), { status: 'signed-out', problem: 'failed' }, false],
  ])('should end signed out when %s', async (_name, outcome, expected, reported) => {
    const { account, handleError } = await signedOut(outcome as () => Promise<SignInOutcome>);
    await account.signIn();
    expect(account.state()).toEqual(expected);
    expect(handleError).toHaveBeenCalledTimes(reported ? 1 : 0);
  });

  it.each([
    ['unreachable', unreachable],
    ['failed', (req: TestRequest) => req.flush({ error: 'invalid_grant' }, { status: 400, statusText: 'Bad' })],
    ['failed', (req: TestRequest) => req.flush({ user: USER })],
  ])('should end with problem %s when the exchange fails', async (problem, answer) => {
    const { account, http, desktop } = await signedOut(async () => ({ code: 'C', error: null }));
    const done = account.signIn();
    answer(await next(http, 'POST', '/auth/token'));
    await done;
    expect(account.state()).toEqual({ status: 'signed-out', problem });
    expect(desktop.saveSessionToken).not.toHaveBeenCalled();
  });

  it('should do nothing on a second sign-in while one waits, and cancel through the back end', async () => {
    let finish!: (e: unknown) => void;
    const { account, desktop } = await signedOut(() => new Promise((_resolve, reject) => (finish = reject)));
    const first = account.signIn();
    await vi.waitFor(() => expect(desktop.browserSignIn).toHaveBeenCalled());
    await account.signIn();
    expect(desktop.browserSignIn).toHaveBeenCalledTimes(1);
    await account.cancelSignIn();
    expect(desktop.cancelBrowserSignIn).toHaveBeenCalledTimes(1);
    finish('cancelled');
    await first;
    expect(account.state()).toEqual({ status: 'signed-out' });
  });
});
