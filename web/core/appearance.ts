import { DestroyRef, ErrorHandler, Injectable, InjectionToken, computed, effect, inject, signal } from '@angular/core';
import { DOCUMENT } from '@angular/common';

import { invoke, runsInShell, windowLabel } from './bridge';
import { APP_LOG } from './app-log';
import { readSetting, storageEventTouches, writeSetting } from './local-settings';

export type ThemeChoice = 'auto' | 'light' | 'dark';
export type EffectiveTheme = 'light' | 'dark';
/** What the native window is told: null follows the system. */
export type NativeTheme = 'light' | 'dark' | null;

/** The stored choice; anything but the three words reads as "auto". */
export function readThemeChoice(): ThemeChoice {
  const stored = readSetting('appearance');
  return stored === 'light' || stored === 'dark' ? stored : 'auto';
}

/** The native window's theme for a choice. */
export function nativeThemeOf(choice: ThemeChoice): NativeTheme {
  return choice === 'auto' ? null : choice;
}

/** Pushes a theme to the window that hosts the page; does nothing in a plain browser. */
export const NATIVE_THEME = new InjectionToken<(theme: NativeTheme) => Promise<void>>('native theme', {
  providedIn: 'root',
  factory: () =>
    runsInShell()
      ? async (value: NativeTheme) => {
          await invoke('plugin:window|set_theme', { label: windowLabel(), value });
        }
      : async () => {},
});

/** The theme of every window: light, dark, or following the system. */
@Injectable({ providedIn: 'root' })
export class Appearance {
  private readonly document = inject(DOCUMENT);
  private readonly log = inject(APP_LOG);
  private readonly pushNative = inject(NATIVE_THEME);
  private readonly errors = inject(ErrorHandler);
  private readonly choice = signal<ThemeChoice>(readThemeChoice());
  private readonly systemDark = signal(false);
  private pushes: Promise<void> = Promise.resolve();

  /** The user's choice. */
  readonly preference = this.choice.asReadonly();

  /** The theme the pages show: the choice, or the system's preference for "auto". */
  readonly effective = computed<EffectiveTheme>(() => {
    const choice = this.choice();
    if (choice !== 'auto') return choice;
    return this.systemDark() ? 'dark' : 'light';
  });

  constructor() {
    const view = this.document.defaultView;
    const query = view?.matchMedia?.('(prefers-color-scheme: dark)');
    if (query) {
      this.systemDark.set(query.matches);
      const follow = (e: MediaQueryListEvent) => this.systemDark.set(e.matches);
      query.addEventListener('change', follow);
      inject(DestroyRef).onDestroy(() => query.removeEventListener('change', follow));
    }

    effect(() => {
      const theme = this.effective();
      const root = this.document.documentElement;
      root.setAttribute('data-theme', theme);
      root.style.colorScheme = theme;
    });

    effect(() => {
      const value = nativeThemeOf(this.choice());
      // Pushes run one after another, so the window ends on the last choice.
      this.pushes = this.pushes.then(() => this.pushNative(value)).catch((e) => this.errors.handleError(e));
    });

    if (view) {
      const onStorage = (e: StorageEvent) => {
        if (storageEventTouches(e, 'appearance')) this.choice.set(readThemeChoice());
      };
      view.addEventListener('storage', onStorage);
      inject(DestroyRef).onDestroy(() => view.removeEventListener('storage', onStorage));
    }
  }

  /** Makes and keeps a choice; other windows follow through the storage event. */
  set(choice: ThemeChoice): void {
    this.choice.set(choice);
    writeSetting('appearance', choice);
    this.log?.write('info', `theme: ${choice}`);
  }
}
