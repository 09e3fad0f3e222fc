import { TestBed } from '@angular/core/testing';
import { Router } from '@angular/router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { GAME, GameService, storePageUrl } from '../game/game';
import { AccountService } from '../online/account';
import { APP_EXIT, SPLASH_TIMING, Splash } from './splash';

describe('Splash', () => {
  let navigated: { url: string; at: number }[];
  let settle: () => void;
  let installed: boolean | Error;
  let exits: number;
  let storeOpens: number;
  let storeFails: unknown;

  beforeEach(() => {
    vi.useFakeTimers();
    navigated = [];
    installed = true;
    exits = 0;
    storeOpens = 0;
    storeFails = null;
    document.documentElement.setAttribute('data-splash', '');
    document.body.insertAdjacentHTML(
      'beforeend',
      '<div id="splash"><div class="content"><p class="subtitle"></p></div></div>',
    );
  });

  afterEach(() => {
    vi.useRealTimers();
    document.getElementById('splash')?.remove();
    TestBed.resetTestingModule();
  });

  function start(game: GameService | null = fakeGame()) {
    const settled = new Promise<unknown>((resolve) => (settle = () => resolve({ status: 'signed-out' })));
    TestBed.configureTestingModule({
      providers: [
        { provide: SPLASH_TIMING, useValue: { minMs: 1000, maxMs: 4000 } },
        { provide: GAME, useValue: game },
        { provide: AccountService, useValue: { settled: () => settled } },
        { provide: APP_EXIT, useValue: async () => void exits++ },
        {
          provide: Router,
          useValue: { navigateByUrl: async (url: string) => void navigated.push({ url, at: Date.now() - t0 }) },
        },
      ],
    });
    const t0 = Date.now();
    const fixture = TestBed.createComponent(Splash);
    fixture.detectChanges();
    return fixture;
  }

  function fakeGame(): GameService {
    return {
      status: async () => {
        if (installed instanceof Error) throw installed;
        return { installed, running: false };
      },
      onRunning: () => () => {},
      launch: async () => {},
      openStore: async () => {
        storeOpens++;
        if (storeFails) throw storeFails;
      },
    };
  }

  it('should go home after the minimum wait once the session has settled', async () => {
    start();
    settle();
    await vi.advanceTimersByTimeAsync(900);
    expect(navigated).toEqual([]);
    await vi.advanceTimersByTimeAsync(200);
    expect(navigated.length).toBe(1);
    expect(navigated[0].url).toBe('/home');
    expect(document.querySelector('#splash .subtitle')?.textContent).toBe(
      'Build, play, and share Gloamreach custom levels',
    );
    expect(document.getElementById('splash')?.classList.contains('revealed')).toBe(true);
  });

  it('should not wait longer than the maximum for a session that never settles', async () => {
    start();
    await vi.advanceTimersByTimeAsync(3900);
    expect(navigated).toEqual([]);
    await vi.advanceTimersByTimeAsync(200);
    expect(navigated.map((n) => n.url)).toEqual(['/home']);
  });

  it('should stay and offer Exit when the game is missing or its status fails', async () => {
    for (const answer of [false, new Error('no /proc')]) {
      installed = answer;
      const error = vi.spyOn(console, 'error').mockImplementation(() => {});
      const fixture = start();
      settle();
      await vi.advanceTimersByTimeAsync(5000);
      fixture.detectChanges();
      expect(navigated).toEqual([]);
      expect(document.getElementById('splash')?.classList.contains('game-missing')).toBe(true);
      const el: HTMLElement = fixture.nativeElement;
      expect(el.querySelector('#game-missing-chip')?.textContent).toContain('Game not installed');
      const notice = el.querySelector('[aria-labelledby="game-missing-chip"]');
      expect(notice?.getAttribute('role')).toBe('group');
      expect(notice?.querySelector('[role="alert"] #game-missing-chip')).not.toBeNull();
      el.querySelector('button')?.click();
      await vi.advanceTimersByTimeAsync(0);
      if (answer instanceof Error) {
        expect(error).toHaveBeenCalledWith("Couldn't tell whether the game is installed.", answer);
      }
      error.mockRestore();
      fixture.destroy();
      TestBed.resetTestingModule();
      document.body.insertAdjacentHTML(
        'beforeend',
        '<div id="splash"><div class="content"><p class="subtitle"></p></div></div>',
      );
    }
    expect(exits).toBe(2);
  });

  it('should open the store page from the Steam link for the main and middle buttons only', async () => {
    installed = false;
    const fixture = start();
    settle();
    await vi.advanceTimersByTimeAsync(2000);
    fixture.detectChanges();
    const link = (fixture.nativeElement as HTMLElement).querySelector('a') as HTMLAnchorElement;
    expect(link.href).toBe(storePageUrl);
    const press = (type: string, button: number) => {
      let kept = false;
      // Seen after the page's handler; then stopped, since the test environment can't navigate.
      const after = (e: Event) => {
        kept = !e.defaultPrevented;
        e.preventDefault();
      };
      link.parentElement!.addEventListener(type, after, { once: true });
      link.dispatchEvent(new MouseEvent(type, { button, bubbles: true, cancelable: true }));
      return kept;
    };
    expect(press('click', 0)).toBe(false);
    expect(press('auxclick', 1)).toBe(false);
    expect(press('auxclick', 2)).toBe(true);
    expect(storeOpens).toBe(2);

    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    storeFails = 'open_failed';
    press('click', 0);
    await vi.advanceTimersByTimeAsync(0);
    expect(error).toHaveBeenCalledWith("Couldn't open the game's store page.", 'open_failed');
    error.mockRestore();
  });

  it('should take the game as installed in a plain browser', async () => {
    start(null);
    settle();
    await vi.advanceTimersByTimeAsync(1100);
    expect(navigated.map((n) => n.url)).toEqual(['/home']);
  });

  it('should remove the splash block when it leaves', () => {
    const fixture = start();
    fixture.destroy();
    expect(document.getElementById('splash')).toBeNull();
  });
});
