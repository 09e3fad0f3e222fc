import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  InjectionToken,
  afterNextRender,
  inject,
  signal,
} from '@angular/core';
import { DOCUMENT } from '@angular/common';
import { Router } from '@angular/router';
import { MatButtonModule } from '@angular/material/button';

import { invoke, runsInShell } from '../core/bridge';
import { GAME, storePageUrl } from '../game/game';
import { AccountService } from '../online/account';
import { waitForAnimations, waitUntil } from './waits';

/** How long the splash stays at least, and at most for the session. */
export interface SplashTiming {
  /** The wait after the reveal animation, in milliseconds. */
  minMs: number;
  /** The longest wait for the session from the page's start, in milliseconds. */
  maxMs: number;
}

/** The splash page's waits. */
export const SPLASH_TIMING = new InjectionToken<SplashTiming>('splash timing', {
  providedIn: 'root',
  factory: () => ({ minMs: 1000, maxMs: 4000 }),
});

/** Ends the application; null in a plain browser. */
export const APP_EXIT = new InjectionToken<(() => Promise<void>) | null>('app exit', {
  providedIn: 'root',
  factory: () =>
    runsInShell()
      ? async () => {
          await invoke('app_exit');
        }
      : null,
});

/** The main window's first page: checks for the game, gives the session a moment, then goes home. */
@Component({
  selector: 'app-splash',
  imports: [MatButtonModule],
  templateUrl: './splash.html',
  styleUrl: './splash.scss',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class Splash {
  private readonly document = inject(DOCUMENT);
  private readonly router = inject(Router);
  private readonly timing = inject(SPLASH_TIMING);
  private readonly game = inject(GAME);
  private readonly account = inject(AccountService);
  private readonly exitApp = inject(APP_EXIT);
  private destroyed = false;

  /** Set once the game turned out not to be installed. */
  protected readonly missing = signal(false);
  /** The game's store page, the target of the "Steam" link. */
  protected readonly storeUrl = storePageUrl;

  constructor() {
    const started = performance.now();
    inject(DestroyRef).onDestroy(() => {
      this.destroyed = true;
      this.document.getElementById('splash')?.remove();
    });
    afterNextRender(() => void this.run(started));
  }

  private async run(started: number): Promise<void> {
    const block = this.document.getElementById('splash');
    const subtitle = block?.querySelector('.subtitle');
    if (subtitle) subtitle.textContent = $localize`:@@splashSubtitle:Build, play, and share Gloamreach custom levels`;
    block?.classList.add('revealed');

    const view = this.document.defaultView ?? window;
    const content = block?.querySelector<HTMLElement>('.content') ?? null;
    const minimum = waitForAnimations(content, view).then(() => waitUntil(view, this.timing.minMs));
    const session = Promise.race([
      this.account.settled().then(() => undefined),
      waitUntil(view, Math.max(0, this.timing.maxMs - (performance.now() - started))),
    ]);
    const installed = this.isInstalled();

    const [, isInstalled] = await Promise.all([minimum, installed]);
    if (this.destroyed) return;
    if (!isInstalled) {
      this.missing.set(true);
      block?.classList.add('game-missing');
      return;
    }
    await session;
    if (this.destroyed) return;
    await this.router.navigateByUrl('/home', { replaceUrl: true });
  }

  private async isInstalled(): Promise<boolean> {
    if (!this.game) return true;
    try {
      return (await this.game.status()).installed;
    } catch (e) {
      console.error("Couldn't tell whether the game is installed.", e);
      return false;
    }
  }

  /** The "Steam" link opens the store page in the user's browser, not in the app. */
  protected openStore(event: MouseEvent | KeyboardEvent): void {
    if (event instanceof MouseEvent && event.button !== 0 && event.button !== 1) return;
    if (!this.game) return;
    event.preventDefault();
    this.game.openStore().catch((e) => console.error("Couldn't open the game's store page.", e));
  }

  /** Exit, offered only while the game is missing. */
  protected exit(): void {
    this.exitApp?.().catch((e) => console.error("Couldn't quit the app.", e));
  }
}
