import { ErrorHandler } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { APP_LOG } from './app-log';
import { Appearance, NATIVE_THEME, NativeTheme } from './appearance';

describe('Appearance', () => {
  let pushes: NativeTheme[];
  let lines: string[];
  let errors: unknown[];
  let dark: boolean;
  let release: (() => void) | null;

  beforeEach(() => {
    pushes = [];
    lines = [];
    errors = [];
    dark = false;
    release = null;
    vi.stubGlobal(
      'matchMedia',
      vi.fn(() => ({ matches: dark, addEventListener: vi.fn(), removeEventListener: vi.fn() })),
    );
  });

  afterEach(() => {
    localStorage.clear();
    vi.unstubAllGlobals();
    document.documentElement.removeAttribute('data-theme');
  });

  function make(slowPushes = false) {
    TestBed.configureTestingModule({
      providers: [
        {
          provide: NATIVE_THEME,
          useValue: async (t: NativeTheme) => {
            if (slowPushes && pushes.length === 0) await new Promise<void>((r) => (release = r));
            pushes.push(t);
            if (t === 'light') throw new Error('refused');
          },
        },
        { provide: APP_LOG, useValue: { write: (_l: string, m: string) => lines.push(m), save: async () => null } },
        { provide: ErrorHandler, useValue: { handleError: (e: unknown) => errors.push(e) } },
      ],
    });
    const a = TestBed.inject(Appearance);
    TestBed.tick();
    return a;
  }

  const settle = async () => {
    for (let i = 0; i < 50; i++) await Promise.resolve();
  };

  it('should follow the system for auto and push null once at start', async () => {
    dark = true;
    localStorage.setItem('vqz.appearance', 'Dark');
    const a = make();
    await settle();
    expect(a.preference()).toBe('auto');
    expect(a.effective()).toBe('dark');
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');
    expect(pushes).toEqual([null]);
  });

  it('should store a choice, log it, and push in order even when a push is slow or fails', async () => {
    const a = make(true);
    a.set('dark');
    TestBed.tick();
    a.set('light');
    TestBed.tick();
    a.set('dark');
    TestBed.tick();
    await settle();
    release?.();
    await settle();
    expect(pushes).toEqual([null, 'dark', 'light', 'dark']);
    expect(errors.length).toBe(1);
    expect(localStorage.getItem('vqz.appearance')).toBe('dark');
    expect(lines).toEqual(['theme: dark', 'theme: light', 'theme: dark']);
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');
  });

  it('should follow a choice made in another window', () => {
    const a = make();
    localStorage.setItem('vqz.appearance', 'dark');
    window.dispatchEvent(new StorageEvent('storage', { key: 'vqz.appearance' }));
    expect(a.preference()).toBe('dark');
    localStorage.clear();
    window.dispatchEvent(new StorageEvent('storage', { key: null }));
    expect(a.preference()).toBe('auto');
  });
});
