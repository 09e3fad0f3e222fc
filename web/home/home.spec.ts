import { LOCALE_ID, signal } from '@angular/core';
import { ComponentFixture, TestBed } from '@angular/core/testing';
import { MatDialog } from '@angular/material/dialog';
import { MatSnackBar } from '@angular/material/snack-bar';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { APP_LOG, type AppLog } from '../core/app-log';
import { LEVELS_IN_EDITORS, OPEN_LEVEL_EDITOR } from '../editor/editor-windows';
import { GAME, type GameService, type GameStatus } from '../game/game';
import { LaunchDialog } from '../game/launch-dialog';
import { RestoreDialog } from '../game/restore-dialog';
import { SAVE_BACKUPS, type SaveBackupsService } from '../game/save-backups';
import { GameHelpState } from '../levels/game-help-state';
import { browserLevelStore, memoryStorage } from '../levels/browser-level-store';
import { LEVEL_STORE } from '../levels/level-store';
import { LEVEL_TRANSFER } from '../levels/level-transfer';
import { AccountService, type AccountUser } from '../online/account';
import { AppUpdateService } from '../online/app-update.service';
import { UPDATES, type UpdatesService } from '../online/updates';
import { UsageDialog } from '../privacy/usage-dialog';
import { flushPromises } from '../testing/fake-shell';
import { sampleLevel } from '../testing/levels';
import { fakeAppUpdate, fakeDialog, fakeSnackBar, updateInfo } from '../testing/page-fakes';
import { Home, initialOf } from './home';
import { BUG_REPORT_URL } from './links';

interface Options {
  game?: GameService | null;
  levels?: number;
  log?: AppLog | null;
  updates?: Partial<UpdatesService> | null;
  backups?: SaveBackupsService | null;
  user?: AccountUser | null;
  seen?: string | null;
  helpDone?: boolean;
}

/** A game service whose status answers come from the test. */
function game(statuses: (GameStatus | Error | Promise<GameStatus>)[]) {
  let onRunning: (running: boolean) => void = () => {};
  const stop = vi.fn();
  const service: GameService = {
    status: vi.fn(async () => {
      const next = statuses.length > 1 ? statuses.shift()! : statuses[0];
      if (next instanceof Error) throw next;
      return next;
    }),
    onRunning: (handler) => {
      onRunning = handler;
      return stop;
    },
    launch: async () => {},
    openStore: async () => {},
  };
  return { service, stop, running: (r: boolean) => onRunning(r) };
}

const installed = { installed: true, running: false };

afterEach(() => {
  TestBed.resetTestingModule();
  localStorage.clear();
  vi.restoreAllMocks();
});

async function render(options: Options = {}) {
  if (options.helpDone ?? true) localStorage.setItem('vqz.gameHelp', 'done');
  const dialog = fakeDialog();
  const snacks = fakeSnackBar();
  const update = fakeAppUpdate(options.seen ?? null);
  const user = signal<AccountUser | null>(options.user ?? null);
  const signOut = vi.fn(async () => user.set(null));
  const store = browserLevelStore({ storage: memoryStorage(), window: null });
  for (let i = 0; i < (options.levels ?? 1); i++)
    await store.save(sampleLevel({ id: `0190a1b2-c3d4-7e5f-8a6b-${String(i).padStart(12, '0')}`, name: `Level ${i}` }));
  TestBed.configureTestingModule({
    providers: [
      { provide: LOCALE_ID, useValue: 'en-GB' },
      { provide: GAME, useValue: options.game === undefined ? null : options.game },
      { provide: SAVE_BACKUPS, useValue: options.backups ?? null },
      { provide: APP_LOG, useValue: options.log ?? null },
      { provide: UPDATES, useValue: options.updates ?? null },
      { provide: AppUpdateService, useValue: update.service },
      { provide: AccountService, useValue: { user: user.asReadonly(), signOut } },
      { provide: MatDialog, useValue: dialog.service },
      { provide: MatSnackBar, useValue: snacks.service },
      { provide: LEVEL_STORE, useValue: store },
      { provide: LEVEL_TRANSFER, useValue: { saveFile: vi.fn(), copy: vi.fn(), pickFiles: vi.fn() } },
      { provide: OPEN_LEVEL_EDITOR, useValue: vi.fn(async () => {}) },
      { provide: LEVELS_IN_EDITORS, useValue: { watch: () => () => {} } },
    ],
  });
  const fixture = TestBed.createComponent(Home);
  document.body.appendChild(fixture.nativeElement);
  await settle(fixture);
  const el: HTMLElement = fixture.nativeElement;
  return { fixture, el, dialog, snacks, update, user, signOut, home: fixture.componentInstance };
}

async function settle(fixture: ComponentFixture<unknown>) {
  for (let i = 0; i < 3; i++) {
    await flushPromises();
    fixture.detectChanges();
    await fixture.whenStable();
  }
}

/** The Start button's words, whether it can be pressed, and its tooltip. */
function startButton(el: HTMLElement) {
  const button = el.querySelector<HTMLButtonElement>('button.start');
  if (!button) return null;
  const label = button.textContent?.replace(/play_arrow|restart_alt/, '').trim();
  const disabled = button.getAttribute('aria-disabled') === 'true' || button.disabled;
  const tooltip = button.getAttribute('ng-reflect-message') ?? tooltipOf(button);
  return { label, disabled, tooltip };
}

/** The tooltip text Material holds for an element, read through its directive's describer. */
function tooltipOf(element: Element): string {
  const id = element.getAttribute('aria-describedby');
  const text = id ? document.getElementById(id)?.textContent : '';
  return text ?? '';
}

describe('the Start game button', () => {
  it.each([
    ['in a plain browser', null, true, 'Start game', 'Starting the game works in the desktop app'],
    ['before the status has come', game([new Promise<GameStatus>(() => {})]).service, true, 'Start game', ''],
    ['with the game installed', game([installed]).service, false, 'Start game', ''],
    ['with the game running', game([{ installed: true, running: true }]).service, false, 'Restart game', ''],
    ['with the game missing', game([{ installed: false, running: false }]).service, true, 'Start game', "Gloamreach isn't installed"],
    ['when the status fails', game([new Error('no')]).service, true, 'Start game', "Gloamreach isn't installed"],
  ])('should read, act and explain %s', async (_, service, disabled, label, tooltip) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { el, home } = await render({ game: service });
    expect(startButton(el)).toMatchObject({ label, disabled });
    expect(home.startTooltip()).toBe(tooltip);
  });

  it('should log a failed status question', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const failure = new Error('no');
    await render({ game: game([failure]).service });
    expect(error).toHaveBeenCalledWith("Couldn't check on the game.", failure);
  });

  it('should be hidden while the list is empty', async () => {
    const { el } = await render({ game: game([installed]).service, levels: 0 });
    expect(el.querySelector('app-my-levels')?.classList.contains('empty')).toBe(true);
    const projected = el.querySelector('.projected') as HTMLElement;
    expect(projected.contains(el.querySelector('button.start'))).toBe(true);
  });

  it('should follow the running events and stop following with the page', async () => {
    const g = game([installed]);
    const { el, fixture } = await render({ game: g.service });
    g.running(true);
    await settle(fixture);
    expect(startButton(el)?.label).toBe('Restart game');
    g.running(false);
    await settle(fixture);
    expect(startButton(el)?.label).toBe('Start game');
    fixture.destroy();
    expect(g.stop).toHaveBeenCalled();
  });

  it('should open the launch dialog with restart as running, and ask the status again', async () => {
    const g = game([{ installed: true, running: true }, installed]);
    const { el, fixture, dialog } = await render({ game: g.service });
    el.querySelector<HTMLButtonElement>('button.start')!.click();
    await settle(fixture);
    expect(dialog.opened[0].component).toBe(LaunchDialog);
    expect(dialog.opened[0].config?.['data']).toEqual({ restart: true });
    dialog.opened[0].close(true);
    await settle(fixture);
    expect(g.service.status).toHaveBeenCalledTimes(2);
    expect(startButton(el)?.label).toBe('Start game');
  });

  it('should mark the game running when the launch dialog answers true', async () => {
    const g = game([installed, new Promise<GameStatus>(() => {})]);
    const { el, fixture, dialog } = await render({ game: g.service });
    el.querySelector<HTMLButtonElement>('button.start')!.click();
    await settle(fixture);
    dialog.opened[0].close(true);
    await settle(fixture);
    expect(startButton(el)?.label).toBe('Restart game');
  });

  it('should open nothing while the game is missing', async () => {
    const { el, fixture, dialog } = await render({ game: game([{ installed: false, running: false }]).service });
    el.querySelector<HTMLButtonElement>('button.start')!.click();
    await settle(fixture);
    expect(dialog.opened).toEqual([]);
  });
});

describe('saving the logs', () => {
  function log(answers: (() => Promise<string | null>)[]) {
    const save = vi.fn((_title: string) => answers.shift()!());
    return { write: vi.fn(), save };
  }

  it.each([
    ['a name', async () => 'tessaloom-logs.zip', ['Saved the logs as tessaloom-logs.zip']],
    ['a cancel', async () => null, []],
    ['a failure', async () => Promise.reject('logs_save_failed'), ["Couldn't save the logs."]],
  ])('should tell of %s', async (_, answer, snacks) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const appLog = log([answer]);
    const { home, snacks: shown } = await render({ log: appLog });
    await home.saveLogs();
    expect(appLog.save).toHaveBeenCalledWith('Choose a folder for the logs');
    expect(shown.shown.map(({ text, duration }) => [text, duration])).toEqual(snacks.map((s) => [s, 4000]));
    if (snacks[0]?.startsWith("Couldn't")) expect(error).toHaveBeenCalledWith("Couldn't save the logs.", 'logs_save_failed');
    expect(home.savingLogs()).toBe(false);
  });

  it('should ignore a second choice while one save runs', async () => {
    let finish: (name: string) => void = () => {};
    const appLog = log([() => new Promise((resolve) => (finish = resolve)), async () => 'second.zip']);
    const { home } = await render({ log: appLog });
    const first = home.saveLogs();
    await home.saveLogs();
    expect(appLog.save).toHaveBeenCalledTimes(1);
    finish('first.zip');
    await first;
    await home.saveLogs();
    expect(appLog.save).toHaveBeenCalledTimes(2);
  });
});

describe('the update offer', () => {
  const updates = { openPage: vi.fn(async () => {}) };

  it('should start the launch check at creation', async () => {
    const { update } = await render({ updates });
    expect(update.service.check).toHaveBeenCalledTimes(1);
  });

  it('should offer a new update once the help has decided, marking it seen first, focus back to the mark', async () => {
    const { fixture, update, el } = await render({ updates });
    update.available.set(updateInfo('0.1.2'));
    await settle(fixture);
    expect(update.service.markSeen).toHaveBeenCalledWith('0.1.2');
    expect(update.opened.length).toBe(1);
    const mark = el.querySelector('.update-mark');
    expect(update.opened[0].returnTo).toBe(mark);
    expect(mark?.textContent).toContain('0.1.2 available');
    update.opened[0].close();
    await settle(fixture);
    expect(el.querySelector('.update-mark')).not.toBeNull();
  });

  it.each([
    ['it was offered at an earlier start', { seen: '0.1.2' }, () => {}],
    ['the help shows', { helpDone: false }, () => {}],
    ['a dialog is open', {}, (d: ReturnType<typeof fakeDialog>) => d.service.open(class {})],
  ])('should not offer it when %s, nor later', async (_, options, before) => {
    const { fixture, update, dialog, el } = await render({ updates, ...options });
    before(dialog);
    update.available.set(updateInfo('0.1.2'));
    await settle(fixture);
    expect(update.opened).toEqual([]);
    expect(el.querySelector('.update-mark')).not.toBeNull();
    // The chance has passed for this page: clearing the way offers nothing.
    for (const d of [...dialog.opened]) d.close();
    TestBed.inject(GameHelpState).set(false, true);
    await settle(fixture);
    expect(update.opened).toEqual([]);
  });

  it('should wait for the help to decide', async () => {
    const { fixture, update } = await render({ updates, levels: 0 });
    const help = TestBed.inject(GameHelpState);
    help.set(false, false);
    update.available.set(updateInfo('0.1.2'));
    await settle(fixture);
    expect(update.opened).toEqual([]);
    help.set(false, true);
    await settle(fixture);
    expect(update.opened.length).toBe(1);
  });
});

describe('checking for updates', () => {
  const updates = { openPage: vi.fn(async () => {}) };

  it('should open a found update, focus back on the account button', async () => {
    const { home, update, snacks, el } = await render({ updates, seen: '0.1.2' });
    update.answerCheck(async () => updateInfo('0.1.2'));
    await home.checkForUpdates();
    expect(snacks.shown).toEqual([{ text: 'Checking for updates…', duration: undefined, dismissed: true }]);
    expect(update.opened.map((o) => o.returnTo)).toEqual([el.querySelector('button.account')]);
    expect(update.service.markSeen).toHaveBeenCalledWith('0.1.2');
  });

  it.each([
    ['no update', async () => null, {}, 'You have the latest version, 0.1.1.'],
    ['an update while the help shows', async () => updateInfo('0.1.2'), { helpDone: false }, 'Version 0.1.2 is available'],
    ['a failure', async () => Promise.reject('no network'), {}, "Couldn't check for updates. Check your connection and try again."],
  ])('should tell of %s in a snack bar', async (_, answer, options, text) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { home, update, snacks } = await render({ updates, seen: '0.1.2', ...options });
    update.answerCheck(answer);
    await home.checkForUpdates();
    expect(snacks.shown.slice(1)).toEqual([{ text, duration: 4000, dismissed: false }]);
    expect(snacks.shown[0].dismissed).toBe(true);
    expect(update.opened).toEqual([]);
    // A failed check is the back end's to log (once, with its reason), not the page's.
    expect(error).not.toHaveBeenCalled();
  });

  it('should tell of an update found while a dialog is open, and do nothing while its own dialog is', async () => {
    const { home, update, snacks, dialog, fixture } = await render({ updates, seen: '0.1.2' });
    update.answerCheck(async () => updateInfo('0.1.2'));
    dialog.service.open(class {});
    await home.checkForUpdates();
    expect(snacks.texts().at(-1)).toBe('Version 0.1.2 is available');
    dialog.opened[0].close();
    home.showUpdate(updateInfo('0.1.2'), null);
    await settle(fixture);
    const before = snacks.shown.length;
    await home.checkForUpdates();
    expect(snacks.shown.length).toBe(before + 1);
    expect(update.opened.length).toBe(1);
  });

  it('should run one check when chosen twice quickly', async () => {
    let finish: () => void = () => {};
    const { home, update } = await render({ updates });
    update.answerCheck(() => new Promise((resolve) => (finish = () => resolve(null))));
    const first = home.checkForUpdates();
    await home.checkForUpdates();
    finish();
    await first;
    expect(update.service.checkNow).toHaveBeenCalledTimes(1);
  });

  it('should do nothing in a plain browser', async () => {
    const { home, update, snacks } = await render({ updates: null });
    await home.checkForUpdates();
    expect(update.service.checkNow).not.toHaveBeenCalled();
    expect(snacks.shown).toEqual([]);
  });
});

describe('the links', () => {
  function press(link: HTMLAnchorElement, button: number): boolean {
    let kept = false;
    const type = button === 0 ? 'click' : 'auxclick';
    const after = (e: Event) => {
      kept = !e.defaultPrevented;
      e.preventDefault();
    };
    link.parentElement!.addEventListener(type, after, { once: true });
    link.dispatchEvent(new MouseEvent(type, { button, bubbles: true, cancelable: true }));
    return kept;
  }

  it('should open the main and middle buttons in the browser inside the app, and leave the rest', async () => {
    const openPage = vi.fn(async () => {});
    const { el } = await render({ updates: { openPage } });
    const link = el.querySelector<HTMLAnchorElement>('a.bug-report')!;
    expect([press(link, 0), press(link, 1), press(link, 2)]).toEqual([false, false, true]);
    expect(openPage.mock.calls).toEqual([[BUG_REPORT_URL], [BUG_REPORT_URL]]);
  });

  it('should let every link open itself in a plain browser, without opener or referrer', async () => {
    const { el } = await render({ updates: null });
    const links = [...el.querySelectorAll<HTMLAnchorElement>('a[href]')];
    expect(links.length).toBe(3);
    for (const link of links) {
      expect(link.href).toMatch(/^https:\/\//);
      expect(link.target).toBe('_blank');
      expect(link.rel.split(' ').sort()).toEqual(['noopener', 'noreferrer']);
      expect([press(link, 0), press(link, 1)]).toEqual([true, true]);
    }
  });

  it('should log a page that could not be opened', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { el } = await render({ updates: { openPage: () => Promise.reject('open_failed') } });
    press(el.querySelector<HTMLAnchorElement>('a.feature-request')!, 0);
    await flushPromises();
    expect(error).toHaveBeenCalledWith("Couldn't open the page.", 'open_failed');
  });
});

describe('the account', () => {
  const steam = (personaName: string, avatarUrl: string | null = null) => ({ personaName, avatarUrl });

  it.each([
    ['a nickname', { nickname: 'Wren', steam: steam('wren_s') }, 'Wren', 'W'],
    ['only a persona name', { nickname: null, steam: steam('ørnulf') }, 'ørnulf', 'Ø'],
    ['a name outside the basic plane', { steam: steam('𝒵ed') }, '𝒵ed', '𝒵'],
  ])('should name a user with %s', async (_, user, name, initial) => {
    const { el } = await render({ user });
    const button = el.querySelector('button.account')!;
    expect(button.getAttribute('aria-label')).toBe(name);
    expect(button.querySelector('.initial')?.textContent).toBe(initial);
    expect(button.querySelector('.label')?.textContent).toBe(name);
  });

  it('should show the avatar picture when there is one', async () => {
    const { el } = await render({ user: { steam: steam('Wren', 'https://avatars.example/w.jpg') } });
    const img = el.querySelector<HTMLImageElement>('button.account img.avatar');
    expect(img?.src).toBe('https://avatars.example/w.jpg');
    expect(img?.alt).toBe('');
  });

  it('should read Guest when signed out', async () => {
    const { el } = await render();
    expect(el.querySelector('button.account')?.getAttribute('aria-label')).toBe('Guest');
  });

  it('should sign out at once and put the focus on the Guest button', async () => {
    const { el, fixture, home, signOut } = await render({ user: { steam: steam('Wren') } });
    home.signOut();
    await settle(fixture);
    expect(signOut).toHaveBeenCalled();
    const button = el.querySelector('button.account');
    expect(button?.getAttribute('aria-label')).toBe('Guest');
    expect(document.activeElement).toBe(button);
  });

  it.each([
    ['', ''],
    ['wren', 'W'],
    ['ßtar', 'SS'],
    ['😀 face', '😀'],
  ])('should take the initial of %j as %j', (name, initial) => {
    expect(initialOf(name)).toBe(initial);
  });
});

describe('the account menu', () => {
  it('should open the restore dialog and tell when the save is from', async () => {
    const backups = { list: vi.fn(), restore: vi.fn(), openFolder: vi.fn() };
    const { home, dialog, snacks, fixture } = await render({ backups });
    const done = home.restoreBackup();
    await settle(fixture);
    expect(dialog.opened[0].component).toBe(RestoreDialog);
    dialog.opened[0].close({ name: 'b', created: '2031-04-07T18:05:09Z', progress: null, clean: true });
    await done;
    const time = new Intl.DateTimeFormat('en-GB', { dateStyle: 'medium', timeStyle: 'short' }).format(
      new Date('2031-04-07T18:05:09Z'),
    );
    expect(snacks.texts()).toEqual([`Your save is back as it was on ${time}`]);
  });

  it('should disable what needs the app in a plain browser, keeping it focusable with its reason', async () => {
    const { home, dialog, fixture } = await render();
    const trigger = fixture.nativeElement.querySelector('button.account') as HTMLElement;
    trigger.click();
    await settle(fixture);
    const item = (name: string) => document.querySelector<HTMLButtonElement>(`.mat-mdc-menu-panel .${name}`)!;
    for (const name of ['restore', 'save-logs', 'check-updates']) {
      expect(item(name).getAttribute('aria-disabled')).toBe('true');
      expect(item(name).disabled).toBe(false);
    }
    expect(item('privacy').getAttribute('aria-disabled')).not.toBe('true');
    expect(document.querySelector('.mat-mdc-menu-panel .sign-out')).toBeNull();
    expect(item('app-version').textContent?.trim()).toBe('Version 0.1.1');
    item('theme').click();
    await settle(fixture);
    const radios = [...document.querySelectorAll('.mat-mdc-menu-panel [role="menuitemradio"]')];
    expect(radios.map((r) => [r.textContent?.replace(/light_mode|dark_mode|computer|check/g, '').trim(), r.getAttribute('aria-checked')])).toEqual([
      ['Light', 'false'],
      ['Dark', 'false'],
      ['System', 'true'],
    ]);
    await home.restoreBackup();
    expect(dialog.opened).toEqual([]);
    home.openPrivacy();
    expect(dialog.opened[0].component).toBe(UsageDialog);
  });
});
