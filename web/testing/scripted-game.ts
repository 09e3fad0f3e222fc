/**
 * A scripted game service for page tests: launches replay the back end's
 * step announcements in the order the launch pipeline sends them, and end
 * with its answer.
 */
import type { GameService, GameStatus, LaunchStep } from '../game/game';

/** One launch as the back end plays it: its announcements, then its answer. */
export interface LaunchScript {
  readonly steps: readonly LaunchStep[];
  /** The command's rejection; absent when the game started. */
  readonly error?: string;
}

/** The level the scripted "level_no_hero" failure names. */
export const heroLessLevel = '0190a1b2-c3d4-7e5f-8a6b-00000000000b';

const step = (s: LaunchStep['step'], state: LaunchStep['state'], more: Partial<LaunchStep> = {}) =>
  ({ step: s, state, ...more }) as LaunchStep;

/** Apply running, with progress 0 and then each hundredth passed on to 1. */
const applying = (...progress: number[]) => [
  step('apply', 'running'),
  ...progress.map((p) => step('apply', 'running', { progress: p })),
];
const saved = (note?: LaunchStep['note']) => [
  step('save', 'running'),
  step('save', 'done', note ? { note } : {}),
];
const closed = [step('close', 'running'), step('close', 'done')];
const started = [step('start', 'running'), step('start', 'done')];

/** The launches the dialog must cope with, announcement by announcement. */
export const launches = {
  /** A full launch of a running game: closed, backed up, levels put in, started. */
  restart: {
    steps: [
      ...closed,
      ...saved(),
      ...applying(0, 0.07, 0.37, 1),
      step('apply', 'done'),
      ...started,
    ],
  },
  /** A launch of a game that isn't running, with its save and levels unchanged. */
  unchanged: {
    steps: [
      ...saved('unchanged'),
      ...applying(0, 1),
      step('apply', 'done', { note: 'unchanged' }),
      ...started,
    ],
  },
  /** A first launch: there is no save yet. */
  noSave: {
    steps: [...saved('no_save'), ...applying(0, 1), step('apply', 'done'), ...started],
  },
  notInstalled: {
    steps: [step('save', 'failed', { error: 'game_not_installed' })],
    error: 'game_not_installed',
  },
  /** Another launch, a restore or an update holds the game: nothing is announced. */
  busy: { steps: [], error: 'game_busy' },
  closeFailed: {
    steps: [step('close', 'running'), step('close', 'failed')],
    error: "the game didn't close",
  },
  backupFailed: {
    steps: [step('save', 'running'), step('save', 'failed')],
    error: "can't copy the save's default/Status.sokoban_status: Permission denied",
  },
  noHero: {
    steps: [
      ...saved(),
      ...applying(0),
      step('apply', 'failed', { error: 'level_no_hero', level: heroLessLevel }),
    ],
    error: 'level_no_hero',
  },
  deployFailed: {
    steps: [...saved(), ...applying(0, 0.1), step('apply', 'failed')],
    error: 'the game is running',
  },
  notStarted: {
    steps: [
      ...saved(),
      ...applying(0, 1),
      step('apply', 'done'),
      step('start', 'running'),
      step('start', 'failed', { error: 'game_not_started' }),
    ],
    error: 'game_not_started',
  },
} satisfies Record<string, LaunchScript>;

export interface ScriptedGameOptions {
  /** The answers of `status`, one per call (the last one repeats); an Error rejects. */
  status?: (GameStatus | Error)[];
  /** The launches, one per call (the last one repeats). */
  launches?: LaunchScript[];
  /** Holds each launch until the test plays it with `play`. */
  hold?: boolean;
}

export type ScriptedGame = ReturnType<typeof scriptedGame>;

/** A game service whose answers are scripted; `service` is what a page injects. */
export function scriptedGame(options: ScriptedGameOptions = {}) {
  const statuses = options.status ?? [{ installed: true, running: false }];
  const scripts = options.launches ?? [launches.restart];
  const runningHandlers = new Set<(running: boolean) => void>();
  let statusCalls = 0;
  let launchCalls = 0;
  let held: {
    script: LaunchScript;
    at: number;
    onStep: (s: LaunchStep) => void;
    settle: () => void;
  } | null = null;

  const pick = <T>(list: readonly T[], n: number) => list[Math.min(n, list.length - 1)];

  const service: GameService = {
    async status() {
      const answer = pick(statuses, statusCalls++);
      if (answer instanceof Error) throw answer;
      return answer;
    },
    onRunning(handler) {
      runningHandlers.add(handler);
      return () => runningHandlers.delete(handler);
    },
    launch(onStep) {
      const script = pick(scripts, launchCalls++);
      return new Promise<void>((resolve, reject) => {
        const settle = () => (script.error === undefined ? resolve() : reject(script.error));
        held = { script, at: 0, onStep, settle };
        // Like the bridge, the answer comes after every announcement of its launch.
        if (!options.hold) queueMicrotask(() => play());
      });
    },
    async openStore() {},
  };

  /** Sends the held launch's next `count` announcements (all by default); after its last, its answer. */
  function play(count = Infinity): void {
    const launch = held;
    if (!launch) throw new Error('scripted game: no launch is waiting');
    for (; count > 0 && launch.at < launch.script.steps.length; count--)
      launch.onStep(launch.script.steps[launch.at++]);
    if (launch.at === launch.script.steps.length && count > 0) {
      held = null;
      launch.settle();
    }
  }

  return {
    service,
    play,
    /** Announces that the game started or stopped. */
    announceRunning(running: boolean) {
      for (const h of [...runningHandlers]) h(running);
    },
    get statusCalls() {
      return statusCalls;
    },
    get launchCalls() {
      return launchCalls;
    },
    /** How many running-state followers haven't stopped. */
    get runningFollowers() {
      return runningHandlers.size;
    },
  };
}
