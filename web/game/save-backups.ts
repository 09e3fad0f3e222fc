/** The page's way to the save backups: list them, restore one step by step, show their folder. */
import { InjectionToken } from '@angular/core';

import { Channel, invoke, runsInShell } from '../core/bridge';
import { restoreError } from './save-backup-errors';

/** The player's progress kept in a backup. */
export interface SaveProgress {
  solved: number;
  custom: number;
}

/** One backup, as `save_backups` lists them, newest first. */
export interface SaveBackup {
  /** The backup folder's name; also the row's identity. */
  name: string;
  /** When it was taken, YYYY-MM-DDTHH:MM:SSZ. */
  created: string;
  /** Null when the backup's status file couldn't be read. */
  progress: SaveProgress | null;
  clean: boolean;
}

/** The step a restore has reached. */
export type RestoreStep = 'close' | 'restore';

export interface SaveBackupsService {
  /** The backups, newest first. */
  list(): Promise<SaveBackup[]>;
  /**
   * Puts the named backup back, telling `onStep` each step the back end
   * begins. Rejects with `BackupNotFound`, `GameBusy` or `SaveMixed` for
   * those refusals, else with the command's text.
   */
  restore(name: string, onStep: (step: RestoreStep) => void): Promise<void>;
  /** Shows the backups' folder in the file browser. */
  openFolder(): Promise<void>;
}

/** The save backups inside the shell; null in a plain browser. */
export const SAVE_BACKUPS = new InjectionToken<SaveBackupsService | null>('save backups', {
  providedIn: 'root',
  factory: () => (runsInShell() ? nativeSaveBackups() : null),
});

function nativeSaveBackups(): SaveBackupsService {
  return {
    list: () => invoke<SaveBackup[]>('save_backups'),
    async restore(name, onStep) {
      const steps = new Channel<RestoreStep>(onStep);
      try {
        await invoke('save_restore', { name, steps });
      } catch (e) {
        throw restoreError(e);
      }
    },
    async openFolder() {
      await invoke('save_backups_open');
    },
  };
}

/** When a backup was taken, in the locale's medium date and short time, in the local time zone. */
export function backupTime(row: Pick<SaveBackup, 'created'>, locale: string): string {
  return new Intl.DateTimeFormat(locale, { dateStyle: 'medium', timeStyle: 'short' }).format(
    new Date(row.created),
  );
}
