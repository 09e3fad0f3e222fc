/**
 * A scripted save backups service for page tests: lists answer from a
 * queue, and each restore sends its steps and settles when the test says.
 */
import type {
  RestoreStep,
  SaveBackup,
  SaveBackupsService,
  SaveProgress,
} from '../game/save-backups';

/** A backup row taken at `created` (YYYY-MM-DDTHH:MM:SSZ), named by that time as the back end names it. */
export function backupRow(
  created: string,
  progress: SaveProgress | null = null,
  suffix = '',
): SaveBackup {
  return {
    name: created.replaceAll(':', '-') + suffix,
    created,
    progress,
    clean: progress?.custom === 0,
  };
}

interface HeldRestore {
  readonly name: string;
  readonly onStep: (step: RestoreStep) => void;
  readonly resolve: () => void;
  readonly reject: (e: unknown) => void;
}

export type ScriptedSaveBackups = ReturnType<typeof scriptedSaveBackups>;

/**
 * `lists` are the answers of `list`, one per call, the last repeating; an
 * Error rejects. Restores wait for `step`, `finish` or `fail`.
 */
export function scriptedSaveBackups(lists: (SaveBackup[] | Error)[] = [[]]) {
  const restores: HeldRestore[] = [];
  let listCalls = 0;
  let listHeld: Promise<void> | null = null;
  let folderError: unknown = null;
  let folderCalls = 0;

  const service: SaveBackupsService = {
    async list() {
      const answer = lists[Math.min(listCalls++, lists.length - 1)];
      if (listHeld) await listHeld;
      if (answer instanceof Error) throw answer;
      return answer.map((r) => ({ ...r }));
    },
    restore(name, onStep) {
      return new Promise<void>((resolve, reject) =>
        restores.push({ name, onStep, resolve, reject }),
      );
    },
    async openFolder() {
      folderCalls++;
      if (folderError !== null) throw folderError;
    },
  };

  const current = () => {
    const r = restores.at(-1);
    if (!r) throw new Error('scripted save backups: no restore was asked for');
    return r;
  };

  return {
    service,
    /** Names of the backups asked to be restored, in order. */
    get restored() {
      return restores.map((r) => r.name);
    },
    get listCalls() {
      return listCalls;
    },
    get folderCalls() {
      return folderCalls;
    },
    /** Sends a step message of the last restore; also after it has settled, as a late message would. */
    step(step: RestoreStep) {
      current().onStep(step);
    },
    /** Answers the last restore. */
    finish() {
      current().resolve();
    },
    /** Rejects the last restore, as the service does: with an error kind or a text. */
    fail(error: unknown) {
      current().reject(error);
    },
    /** Holds every list answer until the returned function is called. */
    holdLists(): () => void {
      let release = () => {};
      listHeld = new Promise<void>((r) => (release = r));
      return () => {
        listHeld = null;
        release();
      };
    },
    /** Makes `openFolder` reject with the error. */
    failFolder(error: unknown) {
      folderError = error;
    },
  };
}
