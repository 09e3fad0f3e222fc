/** The page's one way to stored levels: the level commands in the app, web storage in a plain browser. */
import { InjectionToken } from '@angular/core';

import { runsInShell } from '../core/bridge';
import { browserLevelStore } from './browser-level-store';
import { desktopLevelStore } from './desktop-level-store';
import type {
  HistoryChanges,
  LevelContent,
  LevelHistory,
  LevelListItem,
  LevelRecord,
} from './rules';

/**
 * Stored levels, their histories and game slots. Refusals are the kinds of
 * level-errors.ts; other failures are the back end's text or an Error.
 */
export interface LevelStore {
  /** Stores the level (its name trimmed) and, with a change, its history; answers the stored record. */
  save(content: LevelContent, change?: HistoryChanges | null): Promise<LevelRecord>;
  get(id: string): Promise<LevelRecord>;
  /** The level's kept history, or null when it never kept one. */
  history(id: string): Promise<LevelHistory | null>;
  /** Every level, the latest update first. */
  list(): Promise<LevelListItem[]>;
  /** Deletes the level with its history and slot; an id that isn't stored is no error. */
  delete(id: string): Promise<void>;
  /** Puts the level into a game slot (1 to 12), or takes it out of the game with null. */
  setSlot(id: string, slot: number | null): Promise<void>;
  /** Calls back after every change of the stored levels or slots; answers a function that stops. */
  onChange(callback: () => void): () => void;
}

/** The level store: made once per page. */
export const LEVEL_STORE = new InjectionToken<LevelStore>('level store', {
  providedIn: 'root',
  factory: () => (runsInShell() ? desktopLevelStore() : browserLevelStore()),
});
