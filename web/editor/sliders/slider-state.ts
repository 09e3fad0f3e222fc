/**
 * One header slider's state: the level's value, the value while the range
 * input moves, and what the page hears about it. The range input always
 * shows `shown`, so a dropped moving value puts the thumb back.
 */
import { computed, signal, type Signal } from '@angular/core';

export interface SliderReports {
  /** The moving value while the input moves, null once it stopped. */
  sliding(value: number | null): void;
  /** A value the input came to rest on that differs from the level's. */
  changed(value: number): void;
}

export class SliderState {
  private readonly moving = signal<number | null>(null);

  /** The value the input shows: the moving one, else the level's. */
  readonly shown: Signal<number>;

  constructor(
    private readonly value: () => number,
    private readonly reports: SliderReports,
  ) {
    this.shown = computed(() => this.moving() ?? this.value());
  }

  /** The input's "input" event: it moves (a drag step, or the first half of a key step). */
  input(value: number): void {
    if (!Number.isFinite(value)) return;
    this.moving.set(value);
    this.reports.sliding(value);
  }

  /**
   * The input's "change" event: it came to rest (a drag's release, or the
   * second half of a key step). A value equal to the level's makes no change.
   */
  change(value: number): void {
    this.stop();
    if (Number.isFinite(value) && value !== this.value()) this.reports.changed(value);
  }

  /** The pointer let go: a drag back to the level's value fires no "change", so it ends here. */
  release(): void {
    if (this.moving() !== null && this.moving() === this.value()) this.stop();
  }

  /** Pointer cancel or losing the focus: the moving value is dropped without a change. */
  cancel(): void {
    this.stop();
  }

  private stop(): void {
    if (this.moving() === null) return;
    this.moving.set(null);
    this.reports.sliding(null);
  }
}
