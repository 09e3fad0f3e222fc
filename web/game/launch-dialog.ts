import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  computed,
  afterRenderEffect,
  inject,
  signal,
  viewChild,
} from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import {
  MAT_DIALOG_DATA,
  MatDialog,
  MatDialogModule,
  MatDialogRef,
} from '@angular/material/dialog';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';

import { LEVEL_STORE } from '../levels/level-store';
import { GAME, type LaunchStep } from './game';
import { explain, initialSteps, note, show, stateNames, type StepEntry } from './launch-steps';

/** What the dialog opens with: whether the game ran when it was asked to start. */
export interface LaunchDialogData {
  restart: boolean;
}

/** A launch as it happens: each step with its state and note, and after a failure what went wrong. */
@Component({
  selector: 'app-launch-dialog',
  imports: [MatDialogModule, MatButtonModule, MatProgressSpinnerModule],
  templateUrl: './launch-dialog.html',
  styleUrl: './launch-dialog.scss',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class LaunchDialog {
  private readonly game = inject(GAME);
  private readonly levels = inject(LEVEL_STORE);
  private readonly ref = inject<MatDialogRef<LaunchDialog, boolean>>(MatDialogRef);
  private readonly data = inject<LaunchDialogData>(MAT_DIALOG_DATA);
  private readonly heading = viewChild.required<ElementRef<HTMLElement>>('heading');
  private readonly tryAgainButton = viewChild('tryAgain', { read: ElementRef<HTMLElement> });

  /** The game ran when the dialog opened, or at the last retry. */
  readonly restart = signal(this.data.restart);
  /** The dialog's title. */
  readonly title = computed(() =>
    this.restart()
      ? $localize`:@@restartingGame:Restarting the game`
      : $localize`:@@startingGame:Starting the game`,
  );
  /** The steps shown, in order. */
  readonly steps = signal<readonly StepEntry[]>(initialSteps(this.data.restart));
  /** The sentence shown after a failed launch. */
  readonly failure = signal<string | null>(null);
  /** A launch, or a retry's status check, is under way. */
  readonly working = signal(false);
  /** The words read out for each state. */
  readonly stateNames = stateNames;
  /** The label of the step under way, for the live region. */
  readonly current = computed(() => this.steps().find((s) => s.state === 'running')?.label ?? '');

  // Counts the failures, so a failure right after a retry moves the focus even
  // when the same button stayed on screen in between.
  private readonly failures = signal(0);

  constructor() {
    afterRenderEffect(() => {
      this.failures();
      this.tryAgainButton()?.nativeElement.focus();
    });
    this.run();
  }

  /** Runs a launch and shows its steps; closes with true once the game has started. */
  run(): void {
    const game = this.game;
    if (!game) return;
    this.working.set(true);
    this.failure.set(null);
    let failed: LaunchStep | null = null;
    game
      .launch((step) => {
        if (step.state === 'failed') failed = step;
        this.show(step);
      })
      .then(
        () => {
          this.working.set(false);
          this.ref.close(true);
        },
        async (e: unknown) => {
          console.error("Couldn't start the game.", e);
          const sentence = await this.explain(failed);
          this.working.set(false);
          this.failure.set(sentence);
          this.failures.update((n) => n + 1);
        },
      );
  }

  /** Starts again with fresh steps, closing the game first when it runs now. */
  async retry(): Promise<void> {
    if (this.working()) return;
    this.working.set(true);
    // A screen reader starts again from the top.
    this.heading().nativeElement.focus();
    let restart = false;
    try {
      restart = (await this.game?.status())?.running ?? false;
    } catch {
      // Without a status, take the game as not running.
    }
    this.restart.set(restart);
    this.steps.set(initialSteps(restart));
    this.run();
  }

  /** Closes the dialog after a failure; ignored while working. */
  close(): void {
    if (!this.working()) this.ref.close(false);
  }

  /** Shows an announcement on its step. */
  show(step: LaunchStep): void {
    this.steps.update((steps) => show(steps, step));
  }

  /** The note of an announcement. */
  note(step: LaunchStep): string {
    return note(step);
  }

  /** The sentence for the last failed announcement, or for none. */
  explain(failed: LaunchStep | null): Promise<string> {
    return explain(failed, () => this.levels.list());
  }

  /** The steps a launch starts with. */
  initialSteps(restart: boolean): StepEntry[] {
    return initialSteps(restart);
  }
}

/** Opens the launch dialog, which can't be dismissed; resolves to whether the game was started. */
export async function openLaunchDialog(
  dialog: MatDialog,
  data: LaunchDialogData,
): Promise<boolean> {
  const ref = dialog.open<LaunchDialog, LaunchDialogData, boolean>(LaunchDialog, {
    data: { restart: data.restart },
    disableClose: true,
    // Focus the dialog itself unless a control inside already has it: a launch
    // that fails at once has put it on Try again before the dialog is open.
    autoFocus: 'dialog',
    width: '440px',
    maxWidth: 'calc(100vw - 48px)',
  });
  return new Promise((resolve) =>
    ref.afterClosed().subscribe((result) => resolve(result === true)),
  );
}
