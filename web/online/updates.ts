import { InjectionToken } from '@angular/core';

import { invoke, runsInShell } from '../core/bridge';

/** The page's way to pages outside the app and to the app's updates. */
export interface UpdatesService {
  /** Opens an https address in the user's browser; rejects with the command's error text. */
  openPage(url: string): Promise<void>;
}

/** The updates service inside the shell; null in a plain browser. */
export const UPDATES = new InjectionToken<UpdatesService | null>('updates', {
  providedIn: 'root',
  factory: () =>
    runsInShell()
      ? {
          openPage: async (url: string) => {
            await invoke('web_page_open', { url });
          },
        }
      : null,
});
