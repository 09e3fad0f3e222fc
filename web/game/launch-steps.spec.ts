import { describe, expect, it } from 'vitest';

import type { LevelListItem } from '../levels/rules';
import { heroLessLevel, launches } from '../testing/scripted-game';
import type { LaunchStep } from './game';
import { explain, initialSteps, note, show, type StepEntry } from './launch-steps';

const at = (s: LaunchStep['step'], state: LaunchStep['state'], more: Partial<LaunchStep> = {}) =>
  ({ step: s, state, ...more }) as LaunchStep;

const item = (id: string, name: string): LevelListItem => ({
  id,
  name,
  columns: 3,
  rows: 2,
  createdAt: '2026-01-02T03:04:05.678Z',
  updatedAt: '2026-01-02T03:04:05.678Z',
  slot: 1,
  screenshot: null,
});

const lastFailed = (steps: readonly LaunchStep[]) =>
  [...steps].reverse().find((s) => s.state === 'failed') ?? null;

describe('the steps a launch starts with', () => {
  it.each([
    [true, ['close', 'save', 'apply', 'start']],
    [false, ['save', 'apply', 'start']],
  ])('should list %s as %j, each waiting with its label and no note', (restart, ids) => {
    const steps = initialSteps(restart);
    expect(steps.map((s) => s.id)).toEqual(ids);
    expect(steps.every((s) => s.state === 'pending' && s.note === '')).toBe(true);
    expect(steps.at(-1)?.label).toBe('Starting the game');
  });
});

describe('showing an announcement', () => {
  it('should change only the announced step', () => {
    const before = initialSteps(false);
    const after = show(before, at('apply', 'running', { progress: 0.37 }));
    expect(after.map((s) => [s.id, s.state, s.note])).toEqual([
      ['save', 'pending', ''],
      ['apply', 'running', '37%'],
      ['start', 'pending', ''],
    ]);
    expect(after[0]).toBe(before[0]);
    expect(before[1].state).toBe('pending');
  });

  it('should put a step the dialog didn\'t list on top: "Closing the game"', () => {
    const steps = show(initialSteps(false), at('close', 'running'));
    expect(steps.map((s) => [s.label, s.state])).toEqual([
      ['Closing the game', 'running'],
      ['Backing up your save', 'pending'],
      ['Adding your custom levels', 'pending'],
      ['Starting the game', 'pending'],
    ]);
  });

  it('should end a full launch of a running game with every step done and no note', () => {
    const steps = launches.restart.steps.reduce<StepEntry[]>(show, initialSteps(false));
    expect(steps.map((s) => [s.id, s.state, s.note])).toEqual([
      ['close', 'done', ''],
      ['save', 'done', ''],
      ['apply', 'done', ''],
      ['start', 'done', ''],
    ]);
  });
});

describe('the note beside a step', () => {
  it.each<[string, LaunchStep, string]>([
    ['progress 0', at('apply', 'running', { progress: 0 }), ''],
    ['progress 0.07', at('apply', 'running', { progress: 0.07 }), '7%'],
    ['progress 0.37', at('apply', 'running', { progress: 0.37 }), '37%'],
    ['progress 0.29 (times 100 is 28.999…)', at('apply', 'running', { progress: 0.29 }), '29%'],
    ['progress 1', at('apply', 'running', { progress: 1 }), '100%'],
    ['running without progress', at('apply', 'running'), ''],
    ['failed', at('save', 'failed', { error: 'game_not_installed' }), ''],
    ['done without a note', at('apply', 'done'), ''],
    ['no save', at('save', 'done', { note: 'no_save' }), 'No save yet'],
    ['save unchanged', at('save', 'done', { note: 'unchanged' }), 'Already backed up'],
    ['levels unchanged', at('apply', 'done', { note: 'unchanged' }), 'Already in the game'],
  ])('should write %s as "%s"', (_, step, text) => {
    expect(note(step)).toBe(text);
  });
});

describe('the sentence after a failed launch', () => {
  const levels = async () => [
    item(heroLessLevel, 'Moat'),
    item('0190a1b2-c3d4-7e5f-8a6b-00000000000c', 'Keep'),
  ];

  it.each<[string, LaunchStep | null, string]>([
    [
      'not installed',
      lastFailed(launches.notInstalled.steps),
      "Couldn't find Gloamreach. Is it installed through Steam?",
    ],
    [
      'not started',
      lastFailed(launches.notStarted.steps),
      "The game didn't start. Is Steam running?",
    ],
    [
      'a level without a hero',
      lastFailed(launches.noHero.steps),
      '“Moat” has no hero to play it with. Add one, or take it out of the game.',
    ],
    [
      'close failed',
      lastFailed(launches.closeFailed.steps),
      "Couldn't close the game. Close it yourself, then try again.",
    ],
    [
      'backup failed',
      lastFailed(launches.backupFailed.steps),
      "Couldn't back up your save, so nothing else was done.",
    ],
    [
      'deployment failed',
      lastFailed(launches.deployFailed.steps),
      "Couldn't add your custom levels to the game.",
    ],
    ['the start step failing without an error', at('start', 'failed'), "Couldn't start the game."],
    [
      '"game_busy", which announces nothing',
      lastFailed(launches.busy.steps),
      "Couldn't start the game.",
    ],
    // The error decides before the step does.
    [
      'an error on another step',
      at('apply', 'failed', { error: 'game_not_started' }),
      "The game didn't start. Is Steam running?",
    ],
  ])('should explain %s', async (_, failed, sentence) => {
    await expect(explain(failed, levels)).resolves.toBe(sentence);
  });

  it.each<[string, () => Promise<LevelListItem[]>]>([
    ['was deleted meanwhile', async () => [item('0190a1b2-c3d4-7e5f-8a6b-00000000000c', 'Keep')]],
    ["can't be listed", async () => Promise.reject("the levels database couldn't be opened")],
  ])('should leave the quotes empty when the level without a hero %s', async (_, list) => {
    await expect(explain(lastFailed(launches.noHero.steps), list)).resolves.toBe(
      '“” has no hero to play it with. Add one, or take it out of the game.',
    );
  });

  it('should not ask for the levels unless a level has no hero', async () => {
    let asked = 0;
    await explain(lastFailed(launches.closeFailed.steps), async () => (asked++, []));
    expect(asked).toBe(0);
  });
});
