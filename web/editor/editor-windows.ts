/**
 * The page's side of the editor windows: opening one, telling which level a
 * window holds, hearing that the main window came to the front, and watching
 * which levels are open in editors. In a plain browser a new tab stands in for
 * a window and the rest does nothing.
 */
import { DOCUMENT } from '@angular/common';
import { InjectionToken, inject } from '@angular/core';

import { nativeThemeOf, Appearance } from '../core/appearance';
import { invoke, listen, runsInShell, subscribe } from '../core/bridge';
import { frameColor } from './frame-color';

/** Opens an editor window on a stored level, or on a new one without an id. */
export type OpenLevelEditor = (levelId?: string | null) => Promise<void>;
/** Tells the app which level this editor window holds now, under which name. */
export type EditorHoldsLevel = (id: string, name: string) => Promise<void>;
/** Calls back each time the main window is activated; answers a function that stops. */
export type HomeActivated = (callback: () => void) => () => void;

/** Which levels are open in editor windows. */
export interface LevelsInEditors {
  /** Calls back with the ids now and on every change; answers a function that stops. */
  watch(callback: (ids: ReadonlySet<string>) => void): () => void;
}

const titled = (name: string) => `${name} - Tessaloom`;

export const OPEN_LEVEL_EDITOR = new InjectionToken<OpenLevelEditor>('open level editor', {
  providedIn: 'root',
  factory: () => {
    const document = inject(DOCUMENT);
    if (!runsInShell()) {
      return async (levelId) => {
        document.defaultView?.open(
          levelId ? `/editor/${encodeURIComponent(levelId)}` : '/editor',
          '_blank',
        );
      };
    }
    const appearance = inject(Appearance);
    return async (levelId) => {
      await invoke('open_level_editor', {
        levelId: levelId ?? null,
        newLevelName: $localize`:@@newLevelName:New level`,
        background: frameColor(document),
        theme: nativeThemeOf(appearance.preference()),
      });
    };
  },
});

export const EDITOR_HOLDS_LEVEL = new InjectionToken<EditorHoldsLevel>('editor holds level', {
  providedIn: 'root',
  factory: () => {
    if (runsInShell()) {
      return async (id, name) => {
        await invoke('level_editor_saved', { id, name });
      };
    }
    const document = inject(DOCUMENT);
    return async (_id, name) => {
      document.title = titled(name);
    };
  },
});

export const HOME_ACTIVATED = new InjectionToken<HomeActivated>('home activated', {
  providedIn: 'root',
  factory: () =>
    runsInShell() ? (callback) => listen('home-activated', () => callback()) : () => () => {},
});

export const LEVELS_IN_EDITORS = new InjectionToken<LevelsInEditors>('levels in editors', {
  providedIn: 'root',
  factory: () => (runsInShell() ? desktopLevelsInEditors() : { watch: () => () => {} }),
});

function desktopLevelsInEditors(): LevelsInEditors {
  return {
    watch(callback) {
      let stopped = false;
      let heard = false;
      const subscription = subscribe<string[]>('level-editors-changed', (ids) => {
        heard = true;
        if (!stopped) callback(new Set(ids));
      });
      // Ask once the listener is in place, so no change falls between; an event that came first is newer.
      void subscription.installed.then(async (installed) => {
        if (!installed || stopped || heard) return;
        let ids: string[];
        try {
          ids = await invoke<string[]>('level_editors_open');
        } catch (e) {
          console.warn("Couldn't tell which levels are open in editors.", e);
          return;
        }
        if (!stopped && !heard) callback(new Set(ids));
      });
      return () => {
        stopped = true;
        subscription.stop();
      };
    },
  };
}
