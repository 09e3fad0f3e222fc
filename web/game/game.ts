import { InjectionToken } from '@angular/core';

import { invoke, listen, runsInShell } from '../core/bridge';
import { buildSettings } from '../core/build-settings';

/** Whether the game is installed and whether its process runs. */
export interface GameStatus {
  installed: boolean;
  running: boolean;
}

/** The page's way to the game. */
export interface GameService {
  /** The game's status; rejects with the command's error text. */
  status(): Promise<GameStatus>;
  /** Calls `handler` with each change of the running state; answers a stop function at once. */
  onRunning(handler: (running: boolean) => void): () => void;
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
    openStore: async () => {
      await invoke('game_store_open');
    },
  };
}
