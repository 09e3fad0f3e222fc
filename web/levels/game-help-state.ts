import { Injectable, signal } from '@angular/core';

/**
 * Whether the first-run help of the level list is on screen, and whether the
 * list has decided yet: the home page holds its own offers back until then.
 * One per window.
 */
@Injectable({ providedIn: 'root' })
export class GameHelpState {
  private readonly shows = signal(false);
  private readonly settled = signal(false);

  /** The first-run help is on screen. */
  readonly showing = this.shows.asReadonly();
  /** The list has decided whether to show the help. */
  readonly decided = this.settled.asReadonly();

  /** Records the list's decision. */
  set(showing: boolean, decided: boolean): void {
    this.shows.set(showing);
    this.settled.set(decided);
  }
}
