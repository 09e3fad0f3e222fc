import { DestroyRef, Injectable, InjectionToken, inject, signal } from '@angular/core';
import { HttpClient, HttpErrorResponse } from '@angular/common/http';
import { DOCUMENT } from '@angular/common';
import { MatSnackBar } from '@angular/material/snack-bar';
import { firstValueFrom } from 'rxjs';

import { runsInShell } from '../core/bridge';
import { APP_LOG } from '../core/app-log';
import { readSetting, storageEventTouches, writeSetting } from '../core/local-settings';
import { API_URL } from '../online/api-url';
import { httpFailureReason } from '../online/http-failure';

/** How a level came about. */
export type LevelOrigin = 'new' | 'import' | 'duplicate';

/** The one body a usage event carries: nothing about the level, the user or the machine. */
export interface UsageEvent {
  event: 'level_created';
  how: LevelOrigin;
  app: string;
}

/** The application's version, as usage events carry it. */
export const APP_VERSION = '0.1.1';

/**
 * Posts one usage event to the web service; null in a plain browser, which
 * never sends any. A failed post rejects with its reason as text.
 */
export const SEND_USAGE_EVENT = new InjectionToken<((event: UsageEvent) => Promise<void>) | null>(
  'send usage event',
  {
    providedIn: 'root',
    factory: () => {
      if (!runsInShell()) return null;
      const http = inject(HttpClient);
      const base = inject(API_URL);
      return async (event: UsageEvent) => {
        try {
          await firstValueFrom(http.post(`${base}/api/events`, event, { responseType: 'text' }));
        } catch (e) {
          throw e instanceof HttpErrorResponse ? httpFailureReason(e) : e;
        }
      };
    },
  },
);

const readSwitch = () => readSetting('usageStats') !== 'off';

/** Anonymous counting of new, imported and duplicated levels, unless the user opted out. */
@Injectable({ providedIn: 'root' })
export class UsageStats {
  private readonly send = inject(SEND_USAGE_EVENT);
  private readonly log = inject(APP_LOG);
  private readonly snackBar = inject(MatSnackBar);
  private readonly on = signal(readSwitch());

  /** Whether counting is on. */
  readonly enabled = this.on.asReadonly();

  constructor() {
    const view = inject(DOCUMENT).defaultView;
    if (view) {
      const onStorage = (e: StorageEvent) => {
        if (storageEventTouches(e, 'usageStats')) this.on.set(readSwitch());
      };
      view.addEventListener('storage', onStorage);
      inject(DestroyRef).onDestroy(() => view.removeEventListener('storage', onStorage));
    }
  }

  /** Turns counting on or off and keeps the choice. */
  set(on: boolean): void {
    this.on.set(on);
    const kept = writeSetting('usageStats', on ? 'on' : 'off');
    this.log?.write('info', on ? 'level statistics on (opted in)' : 'level statistics off (opted out)');
    if (!kept) {
      this.snackBar.open(
        $localize`:@@usageStatsNotKept:Your choice couldn't be kept, so it lasts only until the app closes.`,
        undefined,
        { duration: 4000 },
      );
    }
  }

  /** Counts one level; returns at once. */
  levelMade(how: LevelOrigin): void {
    if (!this.send) return;
    // Both the stored switch and this window's must be on: an opt-out that
    // couldn't be stored still holds for as long as the window lives.
    if (!readSwitch() || !this.on()) return;
    this.send({ event: 'level_created', how, app: APP_VERSION }).catch((e) =>
      console.warn("Couldn't send a usage event.", e),
    );
  }
}
