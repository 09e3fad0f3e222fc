/** The main window's page: the side rail with its account menu, and the selected section with Start game. */
import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  Injector,
  LOCALE_ID,
  afterNextRender,
  computed,
  effect,
  inject,
  signal,
  untracked,
  viewChild,
} from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatMenuModule } from '@angular/material/menu';
import { MatSnackBar } from '@angular/material/snack-bar';
import { MatTooltipModule } from '@angular/material/tooltip';

import { CommunityLevels } from '../community/community-levels';
import { APP_LOG } from '../core/app-log';
import { AriaDisabled } from '../core/aria-disabled';
import { Appearance, type ThemeChoice } from '../core/appearance';
import { GAME } from '../game/game';
import { openLaunchDialog } from '../game/launch-dialog';
import { openRestoreDialog } from '../game/restore-dialog';
import { SAVE_BACKUPS, backupTime } from '../game/save-backups';
import { GameHelpState } from '../levels/game-help-state';
import { MyLevels } from '../levels/my-levels';
import { AccountService } from '../online/account';
import { AppUpdateService } from '../online/app-update.service';
import { UPDATES, type UpdateInfo } from '../online/updates';
import { openUsageDialog } from '../privacy/usage-dialog';
import { APP_VERSION } from '../privacy/usage-stats';
import { BadgedIcon } from './badged-icon';
import { BUG_REPORT_URL, FEATURE_REQUEST_URL, GAME_SITE_URL } from './links';

const SNACK_MS = 4000;

/** The sections of the content panel. */
export type HomeSection = 'mine' | 'community';

/** The theme menu's entries, in order. */
export const themeEntries: readonly { choice: ThemeChoice; name: string; icon: string }[] = [
  { choice: 'light', name: $localize`:@@themeLight:Light`, icon: 'light_mode' },
  { choice: 'dark', name: $localize`:@@themeDark:Dark`, icon: 'dark_mode' },
  { choice: 'auto', name: $localize`:@@themeSystem:System`, icon: 'computer' },
];

/** The first code point of a name, upper-cased; empty for an empty name. */
export function initialOf(name: string): string {
  const first = name.codePointAt(0);
  return first === undefined ? '' : String.fromCodePoint(first).toUpperCase();
}

@Component({
  selector: 'app-home',
  imports: [MatButtonModule, MatMenuModule, MatTooltipModule, AriaDisabled, BadgedIcon, MyLevels, CommunityLevels],
  templateUrl: './home.html',
  styleUrl: './home.scss',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class Home {
  private readonly game = inject(GAME);
  private readonly backups = inject(SAVE_BACKUPS);
  private readonly log = inject(APP_LOG);
  private readonly updates = inject(UPDATES);
  private readonly appUpdate = inject(AppUpdateService);
  private readonly account = inject(AccountService);
  private readonly dialog = inject(MatDialog);
  private readonly snackBar = inject(MatSnackBar);
  private readonly help = inject(GameHelpState);
  private readonly injector = inject(Injector);
  private readonly locale = inject(LOCALE_ID);
  private readonly accountButton = viewChild.required<ElementRef<HTMLElement>>('accountButton');
  private readonly updateMark = viewChild<ElementRef<HTMLElement>>('updateMark');
  /** The theme choice and its setter. */
  protected readonly appearance = inject(Appearance);

  /** The side rail is open. */
  readonly expanded = signal(false);
  /** The section in the content panel. */
  readonly section = signal<HomeSection>('mine');
  /** Whether the game is installed: null inside the app until asked, false in a plain browser. */
  readonly installed = signal<boolean | null>(this.game ? null : false);
  /** The game runs. */
  readonly running = signal(false);
  /** Start game can be pressed. */
  readonly canStart = computed(() => this.installed() === true);
  /** Start game's tooltip: why it can't start, or nothing. */
  readonly startTooltip = computed(() => {
    if (!this.game) return $localize`:@@startGameDesktopOnly:Starting the game works in the desktop app`;
    if (this.installed() === false) return $localize`:@@gameNotFoundTip:Gloamreach isn't installed`;
    return '';
  });
  /** The signed-in user, or null. */
  readonly user = this.account.user;
  /** The user's name: the nickname, else the Steam persona name. */
  readonly name = computed(() => {
    const user = this.user();
    return user?.nickname || user?.steam.personaName || '';
  });
  /** The name's first character, upper-cased. */
  readonly initial = computed(() => initialOf(this.name()));
  /** The update found, or null. */
  readonly update = this.appUpdate.available;
  /** The update dialog is open. */
  readonly updateShowing = signal(false);
  /** A check asked for by the user runs. */
  readonly checkingUpdates = signal(false);
  /** A save of the logs runs. */
  readonly savingLogs = signal(false);
  /** Backups can be restored here. */
  readonly canRestore = this.backups !== null;
  /** The logs can be saved here. */
  readonly canSaveLogs = this.log !== null;
  /** Updates can be checked here. */
  readonly canCheckUpdates = this.updates !== null;

  protected readonly version = APP_VERSION;
  protected readonly themes = themeEntries;
  protected readonly bugReportUrl = BUG_REPORT_URL;
  protected readonly featureRequestUrl = FEATURE_REQUEST_URL;
  protected readonly gameSiteUrl = GAME_SITE_URL;
  protected readonly texts = {
    myLevels: $localize`:@@myLevels:My levels`,
    communityLevels: $localize`:@@communityLevels:Community levels`,
    bugReport: $localize`:@@bugReport:Bug report`,
    featureRequest: $localize`:@@featureRequest:Feature request`,
    guest: $localize`:@@guest:Guest`,
    restoreDesktopOnly: $localize`:@@restoreBackupDesktopOnly:Restoring backups works in the desktop app`,
    saveLogsDesktopOnly: $localize`:@@saveLogsDesktopOnly:Saving logs works in the desktop app`,
    checkDesktopOnly: $localize`:@@checkForUpdatesDesktopOnly:Checking for updates works in the desktop app`,
  };
  /** The rail toggle's label and tooltip. */
  readonly toggleLabel = computed(() =>
    this.expanded()
      ? $localize`:@@collapseSidePanel:Collapse side panel`
      : $localize`:@@expandSidePanel:Expand side panel`,
  );
  /** The account button's label. */
  readonly accountLabel = computed(() => (this.user() ? this.name() : this.texts.guest));

  private offered = false;

  constructor() {
    if (this.game) {
      this.askStatus();
      const stop = this.game.onRunning((running) => this.running.set(running));
      inject(DestroyRef).onDestroy(stop);
    }
    void this.appUpdate.check();
    // The offer waits for an update and for the list's decision on its help, then is made once.
    effect(() => {
      if (this.offered || !this.update() || !this.help.decided()) return;
      this.offered = true;
      // After the render that shows the update mark, which gets the focus back.
      afterNextRender({ read: () => untracked(() => this.offerUpdate()) }, { injector: this.injector });
    });
  }

  /** The update label, "{version} available". */
  updateLabel(info: UpdateInfo): string {
    return $localize`:@@updateAvailable:${info.version}:version: available`;
  }

  /** Opens or closes the rail. */
  toggleRail(): void {
    this.expanded.update((open) => !open);
  }

  /** Offers the update once, unless it was offered before or something else holds the screen. */
  offerUpdate(): void {
    const info = this.update();
    if (!info || this.appUpdate.seen(info.version)) return;
    if (this.help.showing() || this.dialog.openDialogs.length > 0) return;
    this.appUpdate.markSeen(info.version);
    this.showUpdate(info, this.updateMark()?.nativeElement ?? null);
  }

  /** Shows the update dialog, unless it is open; the focus goes back to `returnTo`. */
  showUpdate(info: UpdateInfo | null, returnTo: HTMLElement | null): void {
    if (!info || this.updateShowing()) return;
    this.updateShowing.set(true);
    this.appUpdate
      .open(info, returnTo)
      .afterClosed()
      .subscribe(() => this.updateShowing.set(false));
  }

  /** "Check for updates…": one check at a time, its outcome told in a snack bar or the dialog. */
  async checkForUpdates(): Promise<void> {
    if (!this.canCheckUpdates || this.checkingUpdates()) return;
    this.checkingUpdates.set(true);
    const checking = this.snackBar.open($localize`:@@checkingForUpdates:Checking for updates…`);
    try {
      const found = await this.appUpdate.checkNow();
      checking.dismiss();
      if (found) {
        if (this.updateShowing()) return;
        if (this.dialog.openDialogs.length > 0 || this.help.showing()) {
          this.snack($localize`:@@updateFoundLater:Version ${found.version}:version: is available`);
        } else {
          this.appUpdate.markSeen(found.version);
          this.showUpdate(found, this.accountButton().nativeElement);
        }
      } else {
        this.snack($localize`:@@upToDate:You have the latest version, ${APP_VERSION}:version:.`);
      }
    } catch {
      // The back end has logged the failed check with its reason.
      checking.dismiss();
      this.snack($localize`:@@updateCheckFailed:Couldn't check for updates. Check your connection and try again.`);
    } finally {
      this.checkingUpdates.set(false);
    }
  }

  /** Opens the launch dialog; asks for the game's status afterwards, whatever came of it. */
  async startGame(): Promise<void> {
    if (!this.canStart()) return;
    const started = await openLaunchDialog(this.dialog, { restart: this.running() });
    if (started) this.running.set(true);
    this.askStatus();
  }

  /** Restores a backup through its dialog and says when the save is from. */
  async restoreBackup(): Promise<void> {
    if (!this.canRestore) return;
    const restored = await openRestoreDialog(this.dialog, this.accountButton().nativeElement);
    if (restored) {
      const time = backupTime(restored, this.locale);
      this.snack($localize`:@@backupRestored:Your save is back as it was on ${time}:time:`);
    }
  }

  /** Zips the logs into a folder the user picks; one save at a time. */
  async saveLogs(): Promise<void> {
    if (!this.log || this.savingLogs()) return;
    this.savingLogs.set(true);
    try {
      const name = await this.log.save($localize`:@@saveLogsTitle:Choose a folder for the logs`);
      if (name !== null) this.snack($localize`:@@logsSaved:Saved the logs as ${name}:name:`);
    } catch (e) {
      const text = $localize`:@@logsSaveFailed:Couldn't save the logs.`;
      console.error(text, e);
      this.snack(text);
    } finally {
      this.savingLogs.set(false);
    }
  }

  /** Opens the privacy notice. */
  openPrivacy(): void {
    void openUsageDialog(this.dialog, this.accountButton().nativeElement);
  }

  /** Signs out at once; the Guest button then holds the focus. */
  signOut(): void {
    void this.account.signOut();
    afterNextRender({ write: () => this.accountButton().nativeElement.focus() }, { injector: this.injector });
  }

  /**
   * Inside the app the main and middle buttons open the address in the
   * user's browser; otherwise the link opens itself.
   */
  openLink(event: MouseEvent, url: string): void {
    if (!this.updates || (event.button !== 0 && event.button !== 1)) return;
    event.preventDefault();
    this.updates.openPage(url).catch((e) => console.error("Couldn't open the page.", e));
  }

  private askStatus(): void {
    this.game?.status().then(
      (status) => {
        this.installed.set(status.installed);
        this.running.set(status.running);
      },
      (e: unknown) => {
        console.error("Couldn't check on the game.", e);
        this.installed.set(false);
      },
    );
  }

  private snack(text: string): void {
    this.snackBar.open(text, undefined, { duration: SNACK_MS });
  }
}
