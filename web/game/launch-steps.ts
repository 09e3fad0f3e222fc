/** What the launch dialog shows of a launch: its step entries, their notes, and the sentence after a failure. */
import type { LevelListItem } from '../levels/rules';
import type { LaunchStep } from './game';

/** A step of the launch as the dialog lists it. */
export type StepId = LaunchStep['step'];

/** A step's state in the dialog; "pending" until its first announcement. */
export type StepState = 'pending' | LaunchStep['state'];

/** One row of the dialog's list. */
export interface StepEntry {
  readonly id: StepId;
  readonly label: string;
  readonly state: StepState;
  /** The progress or the outcome, possibly empty. */
  readonly note: string;
}

/** The label of each step. */
export const stepLabels: Readonly<Record<StepId, string>> = {
  close: $localize`:@@launchStepClose:Closing the game`,
  save: $localize`:@@launchStepSave:Backing up your save`,
  apply: $localize`:@@launchStepApply:Adding your custom levels`,
  start: $localize`:@@launchStepStart:Starting the game`,
};

/** The words read out for each state. */
export const stateNames: Readonly<Record<StepState, string>> = {
  pending: $localize`:@@launchStateWaiting:waiting`,
  running: $localize`:@@launchStateRunning:under way`,
  done: $localize`:@@launchStateDone:done`,
  failed: $localize`:@@launchStateFailed:failed`,
};

const pending = (id: StepId): StepEntry => ({
  id,
  label: stepLabels[id],
  state: 'pending',
  note: '',
});

/** The steps of a launch before it begins: a restart closes the game first. */
export function initialSteps(restart: boolean): StepEntry[] {
  const ids: StepId[] = restart ? ['close', 'save', 'apply', 'start'] : ['save', 'apply', 'start'];
  return ids.map(pending);
}

/**
 * The entries with the announced step's state and note. A step the list
 * doesn't hold goes on top: the game was started after the dialog opened,
 * so the launch closes it first.
 */
export function show(steps: readonly StepEntry[], step: LaunchStep): StepEntry[] {
  const list = steps.some((s) => s.id === step.step) ? [...steps] : [pending(step.step), ...steps];
  return list.map((s) => (s.id === step.step ? { ...s, state: step.state, note: note(step) } : s));
}

/** The note beside a step: the apply step's percentage while it runs, an outcome once done. */
export function note(step: LaunchStep): string {
  if (step.state === 'running') {
    if (step.progress === undefined || !(step.progress > 0)) return '';
    const percent = Math.round(step.progress * 100);
    return $localize`:@@launchProgress:${percent}:percent:%`;
  }
  if (step.state !== 'done') return '';
  if (step.note === 'no_save') return $localize`:@@launchNoSave:No save yet`;
  if (step.note === 'unchanged')
    return step.step === 'save'
      ? $localize`:@@launchSaveUnchanged:Already backed up`
      : $localize`:@@launchLevelsUnchanged:Already in the game`;
  return '';
}

/**
 * The sentence shown after a failed launch, from its last failed
 * announcement (none for "game_busy" or a failure before the first step).
 * The command's own error text is never shown.
 */
export async function explain(
  failed: LaunchStep | null,
  levels: () => Promise<readonly LevelListItem[]>,
): Promise<string> {
  if (failed?.error === 'game_not_installed')
    return $localize`:@@gameNotInstalled:Couldn't find Gloamreach. Is it installed through Steam?`;
  if (failed?.error === 'game_not_started')
    return $localize`:@@gameNotStarted:The game didn't start. Is Steam running?`;
  if (failed?.error === 'level_no_hero') {
    let list: readonly LevelListItem[] = [];
    try {
      list = await levels();
    } catch {
      // An empty name between the quotes still says what to do.
    }
    const name = list.find((l) => l.id === failed.level)?.name ?? '';
    return $localize`:@@levelNoHero:“${name}:name:” has no hero to play it with. Add one, or take it out of the game.`;
  }
  switch (failed?.step) {
    case 'close':
      return $localize`:@@closeGameFailed:Couldn't close the game. Close it yourself, then try again.`;
    case 'save':
      return $localize`:@@backupSaveFailed:Couldn't back up your save, so nothing else was done.`;
    case 'apply':
      return $localize`:@@applyLevelsFailed:Couldn't add your custom levels to the game.`;
    default:
      return $localize`:@@startGameFailed:Couldn't start the game.`;
  }
}
