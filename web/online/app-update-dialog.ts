import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  InjectionToken,
  LOCALE_ID,
  OnDestroy,
  inject,
  signal,
  viewChild,
} from '@angular/core';
import { formatDate } from '@angular/common';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatProgressBarModule } from '@angular/material/progress-bar';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { DomSanitizer, SafeHtml } from '@angular/platform-browser';

import { renderReleaseNotes } from './release-notes';
import { UPDATES, UpdateError, UpdateInfo, UpdateProgress } from './updates';

/** The release notes pages (https); a version's page is this, "/" and the version. */
export const RELEASE_NOTES_URL = new InjectionToken<string>('release notes address', {
  providedIn: 'root',
  factory: () => 'https://tessaloom.app/releases',
});

export type UpdatePhase = 'ready' | 'editors' | 'downloading' | 'installing' | 'failed';

/** How often the dialog asks whether the editors have closed. */
export const EDITOR_POLL_MS = 250;

const FAILURES: Record<string, string> = {
  EditorsOpen: $localize`:@@updateFailEditorsOpen:Close the level editors, then try again.`,
  GameBusy: $localize`:@@updateFailGameBusy:The game is being started, or a backup restored. Try again once that's done.`,
  BadSignature: $localize`:@@updateFailBadSignature:The update couldn't be verified, so it wasn't installed.`,
  DownloadFailed: $localize`:@@updateFailDownload:Couldn't download the update. Check your connection and try again.`,
  FolderUnwritable: $localize`:@@updateFailFolderUnwritable:You can't change the folder Tessaloom is installed in, so it can't update itself. Update it the way it was installed, or ask whoever installed it.`,
  FolderReadOnly: $localize`:@@updateFailFolderReadOnly:The folder Tessaloom is installed in is read-only, so it can't update itself. Update it the way it was installed.`,
  InstallUnderWay: $localize`:@@updateFailInstallUnderWay:An install of Tessaloom is under way; try again once it has finished.`,
};
// Failures of the program's folder itself, which no second try mends.
const FINAL = new Set(['FolderUnwritable', 'FolderReadOnly']);
const FAILURE_OTHER = $localize`:@@updateFailOther:Couldn't install the update. Try again.`;

/** The failure text the dialog shows for an install error. */
export function failureText(failure: unknown): string {
  if (failure instanceof UpdateError && Object.hasOwn(FAILURES, failure.name))
    return FAILURES[failure.name];
  return FAILURE_OTHER;
}

/** Whether trying the install again could help after this error. */
export function canRetry(failure: unknown): boolean {
  return !(failure instanceof UpdateError && FINAL.has(failure.name));
}

/** A download's share in whole percent, or null without a usable total. */
export function downloadPercent(downloaded: number, total: number | null): number | null {
  if (total === null || total === 0) return null;
  return Math.min(100, Math.round((downloaded / total) * 100));
}

/** A release's date in the interface language's medium style, in UTC; empty when it isn't a date. */
export function releaseDate(text: string, locale: string): string {
  const time = Date.parse(text);
  if (text === '' || Number.isNaN(time)) return '';
  return formatDate(time, 'mediumDate', locale, 'UTC');
}

interface ShownRelease {
  version: string;
  date: string;
  html: SafeHtml;
}

/** Shows what a newer version brings and installs it. */
@Component({
  selector: 'app-update-dialog',
  imports: [MatDialogModule, MatButtonModule, MatProgressBarModule, MatProgressSpinnerModule],
  templateUrl: './app-update-dialog.html',
  styleUrl: './app-update-dialog.scss',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class AppUpdateDialog implements OnDestroy {
  protected readonly info = inject<UpdateInfo>(MAT_DIALOG_DATA);
  private readonly updates = inject(UPDATES);
  private readonly ref = inject(MatDialogRef<AppUpdateDialog>);
  private readonly locale = inject(LOCALE_ID);
  private readonly notesAddress = inject(RELEASE_NOTES_URL);
  private readonly title = viewChild.required<ElementRef<HTMLElement>>('title');

  readonly phase = signal<UpdatePhase>('ready');
  readonly percent = signal<number | null>(null);
  readonly failure = signal<string | null>(null);
  /** Whether the last failure is one that trying again can't mend. */
  readonly final = signal(false);
  private busy = false;
  private run = 0;
  private gone = false;

  protected readonly releases: ShownRelease[];
  protected readonly allNotesUrl: string;

  constructor() {
    const sanitizer = inject(DomSanitizer);
    // The rendered notes escape everything but the markup they make themselves.
    this.releases = this.info.releases.map((r) => ({
      version: r.version,
      date: releaseDate(r.date, this.locale),
      html: sanitizer.bypassSecurityTrustHtml(renderReleaseNotes(r.notes)),
    }));
    this.allNotesUrl = `${this.notesAddress}/${encodeURIComponent(this.info.version)}`;
    this.ref.beforeClosed().subscribe(() => (this.gone = true));
  }

  ngOnDestroy(): void {
    this.gone = true;
  }

  protected working(): boolean {
    const phase = this.phase();
    return phase === 'downloading' || phase === 'installing';
  }

  protected later(): void {
    const phase = this.phase();
    if (phase === 'ready' || phase === 'failed') this.ref.close();
  }

  protected cancel(): void {
    if (this.phase() !== 'editors') return;
    this.run++;
    this.busy = false;
    this.phase.set('ready');
  }

  async install(): Promise<void> {
    const updates = this.updates;
    if (!updates || this.busy || this.final()) return;
    this.busy = true;
    const run = ++this.run;
    this.failure.set(null);
    const current = () => run === this.run && !this.gone;
    try {
      if ((await updates.editorWindows()) > 0) {
        if (!current()) return;
        this.phase.set('editors');
        this.focusTitle();
        await updates.closeEditors();
        while (
          current() &&
          (await this.wait(EDITOR_POLL_MS), current()) &&
          (await updates.editorWindows()) > 0
        ) {
          // Each editor may hold itself back with its own confirmation.
        }
        if (!current()) return;
      }
      if (!current()) return;
      this.percent.set(null);
      this.phase.set('downloading');
      this.ref.disableClose = true;
      this.focusTitle();
      await updates.install((progress: UpdateProgress) => {
        if (run !== this.run) return;
        if (progress.step === 'installing') {
          this.phase.set('installing');
        } else {
          const percent = downloadPercent(progress.downloaded, progress.total);
          if (percent !== null) this.percent.set(percent);
        }
      });
    } catch (e) {
      if (run !== this.run) return;
      console.error("Couldn't install the update.", e);
      this.failure.set(failureText(e));
      this.final.set(!canRetry(e));
      this.phase.set('failed');
      this.ref.disableClose = false;
      this.busy = false;
    }
  }

  /** Main-button and middle-button clicks on links open https pages in the browser. */
  protected onLinkClick(event: MouseEvent): void {
    if (event.button !== 0 && event.button !== 1) return;
    const link = (event.target as Element | null)?.closest?.('a');
    if (!link) return;
    event.preventDefault();
    const href = link.getAttribute('href') ?? '';
    if (!href.startsWith('https://') || !this.updates) return;
    this.updates.openPage(href).catch((e) => console.error("Couldn't open the page.", e));
  }

  private focusTitle(): void {
    this.title().nativeElement.focus();
  }

  private wait(ms: number): Promise<void> {
    return new Promise((resolve) => setTimeout(resolve, ms));
  }
}
