import { InjectionToken } from '@angular/core';

import { invoke, listen, runsInShell, subscribe } from '../core/bridge';
import { buildSettings } from '../core/build-settings';

/** Whether the game is installed and whether its process runs. */
export interface GameStatus {
  installed: boolean;
  running: boolean;
}

/** One announcement of a launch's step, the payload of "game-launch-step"; absent keys are left out. */
export interface LaunchStep {
  step: 'close' | 'save' | 'apply' | 'start';
  state: 'running' | 'done' | 'failed';
  /** The apply step's progress, a fraction in whole hundredths. */
  progress?: number;
  note?: 'unchanged' | 'no_save';
  error?: 'game_not_installed' | 'game_not_started' | 'level_no_hero';
  /** The level without a hero, with the error "level_no_hero". */
  level?: string;
}

/** The page's way to the game. */
export interface GameService {
  /** The game's status; rejects with the command's error text. */
  status(): Promise<GameStatus>;
  /** Calls `handler` with each change of the running state; answers a stop function at once. */
  onRunning(handler: (running: boolean) => void): () => void;
  /**
   * Runs a launch, passing each of its step announcements to `onStep`.
   * Resolves once the game has started; rejects with the command's error text.
   */
  launch(onStep: (step: LaunchStep) => void): Promise<void>;
  /** Opens the game's store page in the user's browser. */
  openStore(): Promise<void>;
}

/** The game's store page, the same page `game_store_open` opens; also the href of store links. */
export const storePageUrl = buildSettings.storePageUrl;

/** The game service inside the shell; null in a plain browser. */
export const GAME = new InjectionToken<GameService | null>('game', {
  providedIn: 'root',
  factory: () => (runsInShell() ? nativeGame() : null),
});

function nativeGame(): GameService {
  return {
    status: () => invoke<GameStatus>('game_status'),
    onRunning: (handler) => listen<boolean>('game-running', handler),
    launch: async (onStep) => {
      const steps = subscribe<LaunchStep>('game-launch-step', onStep);
      try {
        // The back end announces from its first step on: follow before asking.
        await steps.installed;
        await invoke('game_launch');
      } finally {
        steps.stop();
      }
    },
    openStore: async () => {
      await invoke('game_store_open');
    },
  };
}
