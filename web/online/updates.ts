import { InjectionToken } from '@angular/core';

import { Channel, invoke, runsInShell } from '../core/bridge';

/** One entry of the release notes the update service lists. */
export interface ReleaseNotes {
  version: string;
  date: string;
  notes: string;
}

/** What `update_check` answers when a newer version exists. */
export interface UpdateInfo {
  version: string;
  currentVersion: string;
  releases: ReleaseNotes[];
}

/** A message on `update_install`'s progress channel. */
export type UpdateProgress =
  | { step: 'downloading'; downloaded: number; total: number | null }
  | { step: 'installing' };

export type UpdateErrorName =
  | 'EditorsOpen'
  | 'GameBusy'
  | 'BadSignature'
  | 'DownloadFailed'
  | 'FolderUnwritable'
  | 'FolderReadOnly'
  | 'InstallUnderWay';

/** A refusal of `update_install`, by name. */
export class UpdateError extends Error {
  constructor(
    override readonly name: UpdateErrorName,
    message: string,
  ) {
    super(message);
  }
}

const REFUSALS: Record<string, [UpdateErrorName, string]> = {
  editors_open: ['EditorsOpen', 'level editor windows are open'],
  game_busy: ['GameBusy', 'the game is being started'],
  bad_signature: ['BadSignature', "the update's signature doesn't match"],
  download_failed: ['DownloadFailed', "the update couldn't be downloaded"],
  program_folder_unwritable: ['FolderUnwritable', "this user can't write in the program's folder"],
  program_folder_read_only: ['FolderReadOnly', "the program's folder takes no new files"],
  install_under_way: [
    'InstallUnderWay',
    'an install of Tessaloom is under way; try again once it has finished',
  ],
};

/** A refusal text as its named error; any other failure unchanged. */
export function installError(failure: unknown): unknown {
  if (typeof failure === 'string' && Object.hasOwn(REFUSALS, failure)) {
    const [name, message] = REFUSALS[failure];
    return new UpdateError(name, message);
  }
  return failure;
}

/** The page's way to pages outside the app and to the app's updates. */
export interface UpdatesService {
  /** The newer release, or null; rejects with the updater's error text. */
  check(): Promise<UpdateInfo | null>;
  /** How many level editor windows are open. */
  editorWindows(): Promise<number>;
  /** Asks every level editor window to close; each may hold itself back. */
  closeEditors(): Promise<void>;
  /** Downloads and installs the pending update; the app then ends. */
  install(onProgress: (progress: UpdateProgress) => void): Promise<void>;
  /** Opens an https address in the user's browser; rejects with the command's error text. */
  openPage(url: string): Promise<void>;
}

/** The updates service inside the shell; null in a plain browser. */
export const UPDATES = new InjectionToken<UpdatesService | null>('updates', {
  providedIn: 'root',
  factory: () =>
    runsInShell()
      ? {
          check: () => invoke<UpdateInfo | null>('update_check'),
          editorWindows: () => invoke<number>('level_editor_windows'),
          closeEditors: async () => {
            await invoke('level_editors_close');
          },
          install: async (onProgress: (progress: UpdateProgress) => void) => {
            const progress = new Channel<UpdateProgress>(onProgress);
            try {
              await invoke('update_install', { progress });
            } catch (failure) {
              throw installError(failure);
            }
          },
          openPage: async (url: string) => {
            await invoke('web_page_open', { url });
          },
        }
      : null,
});
