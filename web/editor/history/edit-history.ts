/**
 * The editor's undo history: a list of numbered steps and the present one.
 * Every change makes a new snapshot and keeps unchanged steps as the very
 * same objects, so a save can tell what changed by identity alone.
 */
import type { HistoryChanges } from '../../levels/rules';

/** One undo step: its number and the state it holds. */
export interface EditStep<T> {
  readonly step: number;
  readonly state: T;
}

/** The steps and the present position, as one immutable value. */
export interface HistorySnapshot<T> {
  readonly steps: readonly EditStep<T>[];
  readonly index: number;
}

/** The most steps held, counting the present step and any redo steps. */
export const MAX_HISTORY_STEPS = 100;

const stepOf = <T>(step: number, state: T): EditStep<T> => Object.freeze({ step, state });

const snapshotOf = <T>(steps: readonly EditStep<T>[], index: number): HistorySnapshot<T> =>
  Object.freeze({ steps: Object.freeze(steps), index });

export class EditHistory<T> {
  private current: HistorySnapshot<T>;
  private groupKey: string | null = null;

  /** A history of one step, number 0, holding `first`. */
  constructor(
    first: T,
    private readonly same: (a: T, b: T) => boolean,
  ) {
    this.current = snapshotOf([stepOf(0, first)], 0);
  }

  /** The steps and the present position; a new value whenever either changes. */
  get snapshot(): HistorySnapshot<T> {
    return this.current;
  }

  get steps(): readonly EditStep<T>[] {
    return this.current.steps;
  }

  get index(): number {
    return this.current.index;
  }

  /** The change group the present step belongs to, or null. */
  get group(): string | null {
    return this.groupKey;
  }

  get present(): T {
    return this.current.steps[this.current.index].state;
  }

  get canUndo(): boolean {
    return this.current.index > 0;
  }

  get canRedo(): boolean {
    return this.current.index < this.current.steps.length - 1;
  }

  /**
   * Makes `state` the present one. Changes of one group (the same key one
   * after another) share a step; a group that returns to the state before it
   * began leaves no step at all.
   */
  change(state: T, group?: string | null): void {
    if (this.same(state, this.present)) return;
    const { steps, index } = this.current;
    if (group != null && group === this.groupKey) {
      if (index > 0 && this.same(steps[index - 1].state, state)) {
        this.current = snapshotOf(steps.slice(0, index), index - 1);
        this.groupKey = null;
        return;
      }
      const replaced = steps.slice(0, index);
      replaced.push(stepOf(steps[index].step, state));
      this.current = snapshotOf(replaced, index);
      return;
    }
    // Numbers follow the present step, not the last one: the dropped redo
    // steps' numbers are taken again, so the held steps stay consecutive and
    // a store that still holds the abandoned steps gets them overwritten
    // instead of keeping them between the old steps and the new one.
    const kept = steps.slice(0, index + 1);
    kept.push(stepOf(steps[index].step + 1, state));
    const cut = kept.length > MAX_HISTORY_STEPS ? kept.slice(-MAX_HISTORY_STEPS) : kept;
    this.current = snapshotOf(cut, cut.length - 1);
    this.groupKey = group ?? null;
  }

  /** Ends the present change group, so the next change makes a step of its own. */
  endGroup(): void {
    this.groupKey = null;
  }

  undo(): boolean {
    this.groupKey = null;
    if (!this.canUndo) return false;
    this.current = snapshotOf(this.current.steps, this.current.index - 1);
    return true;
  }

  redo(): boolean {
    this.groupKey = null;
    if (!this.canRedo) return false;
    this.current = snapshotOf(this.current.steps, this.current.index + 1);
    return true;
  }

  /** Puts back a snapshot (a loaded history, an earlier present); it becomes the present snapshot itself. */
  restore(snapshot: HistorySnapshot<T>): void {
    this.current = snapshot;
    this.groupKey = null;
  }
}

/**
 * The change to the stored history from the `kept` snapshot to `present`:
 * every present step that is not the very same value as the kept step of its
 * number (every step without a kept snapshot), and the held range and cursor.
 */
export function historyDelta<T>(
  kept: HistorySnapshot<T> | null,
  present: HistorySnapshot<T>,
): HistoryChanges {
  const held = new Map<number, EditStep<T>>();
  if (kept) for (const step of kept.steps) held.set(step.step, step);
  const write = present.steps
    .filter((step) => held.get(step.step) !== step)
    .map((step) => ({ step: step.step, state: step.state as unknown }));
  return {
    write,
    first: present.steps[0].step,
    last: present.steps[present.steps.length - 1].step,
    cursor: present.steps[present.index].step,
  };
}
