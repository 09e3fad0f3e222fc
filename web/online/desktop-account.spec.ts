import { TestBed } from '@angular/core/testing';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { DESKTOP_ACCOUNT } from './desktop-account';

afterEach(() => {
  delete (globalThis as Record<string, unknown>)['__TESSALOOM__'];
  TestBed.resetTestingModule();
});

describe('DESKTOP_ACCOUNT', () => {
  it('should be null in a plain browser', () => {
    expect(TestBed.inject(DESKTOP_ACCOUNT)).toBeNull();
  });

  it('should call the back end by the commands of the account', async () => {
    const answers: Record<string, unknown> = {
      browser_sign_in: { code: 'c', error: null },
      session_token_load: 'tok',
    };
    const invoke = vi.fn(async (cmd: string) => answers[cmd] ?? null);
    (globalThis as Record<string, unknown>)['__TESSALOOM__'] = { label: 'main', invoke, listen: vi.fn(), Channel: class {} };
    const desktop = TestBed.inject(DESKTOP_ACCOUNT)!;
    const pages = { done: 'd', failed: 'f' };
    await expect(desktop.browserSignIn('https://x/start', 'st', pages)).resolves.toEqual({ code: 'c', error: null });
    await expect(desktop.cancelBrowserSignIn()).resolves.toBeUndefined();
    await expect(desktop.loadSessionToken()).resolves.toBe('tok');
    await expect(desktop.saveSessionToken('t2')).resolves.toBeUndefined();
    await expect(desktop.clearSessionToken()).resolves.toBeUndefined();
    expect(invoke.mock.calls).toEqual([
      ['browser_sign_in', { startUrl: 'https://x/start', expectedState: 'st', pages }],
      ['cancel_browser_sign_in', undefined],
      ['session_token_load', undefined],
      ['session_token_save', { token: 't2' }],
      ['session_token_clear', undefined],
    ]);
  });
});
