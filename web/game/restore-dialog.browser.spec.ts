import { LOCALE_ID } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MATERIAL_ANIMATIONS } from '@angular/material/core';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { userEvent } from 'vitest/browser';

import {
  clearOverlays,
  dialogHost,
  loadIconFont,
  screenshotBothThemes,
  settle,
} from '../testing/dialog-page';
import { scriptedGame } from '../testing/scripted-game';
import { backupRow, scriptedSaveBackups } from '../testing/scripted-save-backups';
import { GAME } from './game';
import { openRestoreDialog } from './restore-dialog';
import { BackupNotFound, GameBusy, SaveMixed } from './save-backup-errors';
import { SAVE_BACKUPS, backupTime, type SaveBackup } from './save-backups';

const newest = backupRow('2031-04-07T18:05:09Z', { solved: 7, custom: 0 });
const middle = backupRow('2031-04-06T09:30:00Z', { solved: 1, custom: 1 });
const oldest = backupRow('2031-04-01T12:00:00Z', null);
const safety = backupRow('2031-04-08T08:00:00Z', { solved: 0, custom: 7 });
const three = [newest, middle, oldest];

/** The words of an element as read out: icons and spacing left aside. */
function words(element: Element | null | undefined): string {
  const copy = element?.cloneNode(true) as Element | undefined;
  copy?.querySelectorAll('.material-symbols-rounded').forEach((icon) => icon.remove());
  return copy?.textContent?.replace(/\s+/g, ' ').trim() ?? '';
}

beforeAll(loadIconFont);

afterEach(() => {
  clearOverlays();
  TestBed.resetTestingModule();
  vi.restoreAllMocks();
});

function open(
  lists: (SaveBackup[] | Error)[],
  options: { running?: boolean; hold?: boolean } = {},
) {
  const backups = scriptedSaveBackups(lists);
  const release = options.hold ? backups.holdLists() : null;
  const game = scriptedGame({ status: [{ installed: true, running: options.running ?? false }] });
  TestBed.configureTestingModule({
    providers: [
      { provide: MATERIAL_ANIMATIONS, useValue: { animationsDisabled: true } },
      { provide: LOCALE_ID, useValue: 'en-GB' },
      { provide: GAME, useValue: game.service },
      { provide: SAVE_BACKUPS, useValue: backups.service },
    ],
  });
  const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  const { fixture, opener } = dialogHost();
  let result: SaveBackup | undefined | 'open' = 'open';
  const closed = openRestoreDialog(fixture.componentInstance.dialog, opener);
  void closed.then((r) => (result = r));
  const pane = () => document.querySelector('app-restore-dialog') as HTMLElement | null;
  const rows = () => [...(pane()?.querySelectorAll<HTMLButtonElement>('[role="radio"]') ?? [])];
  const button = (text: string) =>
    [...(pane()?.querySelectorAll<HTMLButtonElement>('mat-dialog-actions button') ?? [])].find(
      (b) => b.textContent?.includes(text),
    ) as HTMLButtonElement;
  const text = (selector: string) => pane()?.querySelector(selector)?.textContent?.trim() ?? null;
  const checked = () => rows().map((r) => r.getAttribute('aria-checked'));
  const tabStops = () => rows().map((r) => r.tabIndex);
  const step = () => settle(fixture);
  return {
    backups,
    game,
    fixture,
    opener,
    closed,
    release,
    result: () => result,
    pane,
    rows,
    button,
    text,
    checked,
    tabStops,
    step,
    errors,
  };
}

describe('the restore dialog listing', () => {
  it('should say it is loading, then list the rows newest first with their lines', async () => {
    const d = open([three], { hold: true });
    await d.step();
    expect(d.text('.note')).toBe('Loading backups…');
    expect(d.pane()?.querySelector('h2')?.textContent).toBe('Restore a backup');
    expect(document.activeElement?.tagName).toBe('MAT-DIALOG-CONTAINER');
    await screenshotBothThemes(d.fixture, 'restore-loading');
    d.release?.();
    await d.step();
    const lines = d.rows().map((r) => [...r.querySelectorAll('.line')].map(words));
    expect(lines).toEqual([
      [backupTime(newest, 'en-GB'), '2031-04-07T18-05-09Z', '7 puzzles solved · No custom levels'],
      [backupTime(middle, 'en-GB'), '2031-04-06T09-30-00Z', '1 puzzle solved · 1 custom level'],
      [backupTime(oldest, 'en-GB'), '2031-04-01T12-00-00Z', 'Progress unknown'],
    ]);
    const group = d.pane()?.querySelector('[role="radiogroup"]');
    expect(group?.getAttribute('aria-label')).toBe('Backups');
    expect(d.checked()).toEqual(['false', 'false', 'false']);
    expect(d.tabStops()).toEqual([0, -1, -1]);
    // The dialog itself had the focus: the first list puts it on the tab stop.
    expect(document.activeElement).toBe(d.rows()[0]);
    expect(d.button('Restore').getAttribute('aria-disabled')).toBe('true');
    expect(d.pane()?.querySelectorAll('.row .star')).toHaveLength(1);
    expect(d.rows()[0].querySelector('.star')).not.toBeNull();
    const surface = document.querySelector('.cdk-overlay-pane') as HTMLElement;
    expect(surface.style.width).toBe('560px');
    await screenshotBothThemes(d.fixture, 'restore-list');
  });

  it.each([
    [0, 'No custom levels'],
    [7, '7 custom levels'],
  ])(
    'should write %i custom levels as "%s", 0 solved as "0 puzzles solved"',
    async (custom, text) => {
      const d = open([[backupRow('2031-04-07T18:05:09Z', { solved: 0, custom })]]);
      await d.step();
      expect(words(d.pane()?.querySelector('.progress'))).toBe(`0 puzzles solved · ${text}`);
      expect(d.pane()?.querySelector('.star') !== null).toBe(custom === 0);
      // The separator and the icons are not read out.
      expect(
        d.pane()?.querySelector('.progress [aria-hidden="true"]:not(.material-symbols-rounded)')
          ?.textContent,
      ).toBe(' · ');
    },
  );

  it('should say "No backups yet." with Restore disabled yet focusable', async () => {
    const d = open([[]]);
    await d.step();
    expect(d.text('.note')).toBe('No backups yet.');
    const restore = d.button('Restore');
    expect(restore.disabled).toBe(false);
    expect(restore.getAttribute('aria-disabled')).toBe('true');
    restore.focus();
    expect(document.activeElement).toBe(restore);
    restore.click();
    await d.step();
    expect(d.backups.restored).toEqual([]);
    await screenshotBothThemes(d.fixture, 'restore-empty');
  });

  it('should alert "Couldn\'t load the backups." and leave Open folder and Cancel usable', async () => {
    const d = open([new Error('no data folder')]);
    await d.step();
    expect(d.text('[role="alert"]')).toBe("Couldn't load the backups.");
    expect(d.errors).toHaveBeenCalledWith(
      "Couldn't load the backups.",
      new Error('no data folder'),
    );
    await screenshotBothThemes(d.fixture, 'restore-load-failed');
    d.button('Open folder').click();
    await d.step();
    expect(d.backups.folderCalls).toBe(1);
    d.button('Cancel').click();
    await expect(d.closed).resolves.toBeUndefined();
    expect(document.activeElement).toBe(d.opener);
  });

  it("should say when the folder can't be opened", async () => {
    const d = open([three]);
    d.backups.failFolder('not a folder');
    await d.step();
    d.button('Open folder').click();
    await d.step();
    expect(d.text('.error')).toBe("Couldn't open the backups' folder.");
    expect(d.errors).toHaveBeenCalledWith("Couldn't open the backups' folder.", 'not a folder');
  });
});

/** The style rules that apply under reduced motion. */
function reducedMotionRules(): CSSStyleRule[] {
  return [...document.styleSheets]
    .flatMap((sheet) => [...sheet.cssRules])
    .filter(
      (rule): rule is CSSMediaRule =>
        rule instanceof CSSMediaRule &&
        rule.conditionText.includes('prefers-reduced-motion: reduce'),
    )
    .flatMap((rule) => [...rule.cssRules])
    .filter((rule): rule is CSSStyleRule => rule instanceof CSSStyleRule);
}

describe('the tiles', () => {
  it('should tint the picked tile with the focus-ring border over 0.12 s, and not move with reduced motion', async () => {
    const d = open([three]);
    await d.step();
    const [first, second] = d.rows();
    second.click();
    await d.step();
    // Let the tint's transition end, however long a loaded machine takes over it.
    await Promise.all(second.getAnimations().map((a) => a.finished));
    const ring = getComputedStyle(d.pane() as HTMLElement).getPropertyValue('--app-focus-ring');
    const probe = document.createElement('span');
    probe.style.color = ring;
    document.body.appendChild(probe);
    // A colour reached by a transition reads as rgba with full alpha.
    const opaque = (c: string) => c.replace(/^rgba\((\d+, \d+, \d+), 1\)$/, 'rgb($1)');
    expect(opaque(getComputedStyle(second).borderTopColor)).toBe(getComputedStyle(probe).color);
    probe.remove();
    expect(getComputedStyle(second).borderTopWidth).toBe('2px');
    expect(getComputedStyle(second).borderRadius).toBe('12px');
    expect(getComputedStyle(second).backgroundColor).not.toBe(
      getComputedStyle(first).backgroundColor,
    );
    expect(getComputedStyle(first).transitionDuration.split(', ')).toContain('0.12s');
    const still = reducedMotionRules().find((rule) => first.matches(rule.selectorText));
    expect(still?.style.transitionProperty).toBe('none');
  });
});

describe('picking a backup with the keyboard', () => {
  it('should move one tab stop with wrapping arrows, Home and End', async () => {
    const d = open([three]);
    await d.step();
    const press = async (key: string) => {
      await userEvent.keyboard(`{${key}}`);
      await d.step();
      return d.rows().indexOf(document.activeElement as HTMLButtonElement);
    };
    expect(await press('ArrowUp')).toBe(2);
    expect(d.checked()).toEqual(['false', 'false', 'true']);
    expect(d.tabStops()).toEqual([-1, -1, 0]);
    expect(await press('ArrowDown')).toBe(0);
    expect(await press('ArrowRight')).toBe(1);
    expect(await press('ArrowLeft')).toBe(0);
    expect(await press('ArrowLeft')).toBe(2);
    expect(await press('Home')).toBe(0);
    expect(await press('End')).toBe(2);
    expect(d.tabStops()).toEqual([-1, -1, 0]);
    expect(await press('a')).toBe(2);
    expect(d.button('Restore').getAttribute('aria-disabled')).toBeNull();
  });

  it('should pick a row by clicking it, and Tab from it to the next control, not the next row', async () => {
    const d = open([three]);
    await d.step();
    d.rows()[1].click();
    await d.step();
    expect(d.checked()).toEqual(['false', 'true', 'false']);
    d.rows()[1].focus();
    await userEvent.keyboard('{Tab}');
    expect(document.activeElement).toBe(d.button('Open folder'));
  });
});

describe('restoring a backup', () => {
  it('should show "Closing the game…" then "Restoring your save…", ignore everything meanwhile, and close with the row', async () => {
    const d = open([three], { running: true });
    await d.step();
    d.rows()[1].click();
    await d.step();
    d.button('Restore').click();
    await d.step();
    expect(d.backups.restored).toEqual([middle.name]);
    expect(d.text('.status')).toBe('Closing the game…');
    expect(
      d.pane()?.querySelector('.status mat-progress-spinner')?.getAttribute('aria-hidden'),
    ).toBe('true');
    await screenshotBothThemes(d.fixture, 'restore-closing');
    d.backups.step('restore');
    await d.step();
    expect(d.text('.status')).toBe('Restoring your save…');
    // Keys, clicks, Escape and the backdrop do nothing while it runs.
    expect(d.rows().map((r) => r.getAttribute('aria-disabled'))).toEqual(['true', 'true', 'true']);
    d.rows()[1].focus();
    await userEvent.keyboard('{ArrowDown}');
    d.rows()[2].click();
    await userEvent.keyboard('{Escape}');
    (document.querySelector('.cdk-overlay-backdrop') as HTMLElement).click();
    for (const label of ['Cancel', 'Open folder', 'Restore']) {
      expect(d.button(label).getAttribute('aria-disabled')).toBe('true');
      d.button(label).click();
    }
    await d.step();
    expect(d.checked()).toEqual(['false', 'true', 'false']);
    expect(d.result()).toBe('open');
    expect(d.backups.folderCalls).toBe(0);
    expect(d.backups.restored).toEqual([middle.name]);
    d.backups.finish();
    await expect(d.closed).resolves.toEqual(middle);
  });

  it('should start at "Restoring your save…" while the game is closed, and follow the running state', async () => {
    const d = open([three]);
    await d.step();
    d.rows()[0].click();
    d.button('Restore').click();
    await d.step();
    expect(d.text('.status')).toBe('Restoring your save…');
    d.backups.fail(new GameBusy());
    await d.step();
    expect(d.text('.error')).toBe("The game is being started. Try again once it's running.");
    expect(d.text('.status')).toBe('');
    d.game.announceRunning(true);
    d.button('Restore').click();
    await d.step();
    expect(d.text('.status')).toBe('Closing the game…');
    expect(d.text('.error')).toBeNull();
  });

  it('should be closable again after a failure, and ignore step messages after the answer', async () => {
    const d = open([three]);
    await d.step();
    d.rows()[0].click();
    d.button('Restore').click();
    await d.step();
    d.backups.fail("the copy isn't as it was taken");
    await d.step();
    d.backups.step('close');
    await d.step();
    expect(d.text('.status')).toBe('');
    expect(d.text('.error')).toBe("Couldn't restore the backup. Try again.");
    expect(d.errors).toHaveBeenCalledWith(
      "Couldn't restore the backup.",
      "the copy isn't as it was taken",
    );
    await screenshotBothThemes(d.fixture, 'restore-failed');
    expect(d.checked()).toEqual(['true', 'false', 'false']);
    await userEvent.keyboard('{Escape}');
    await expect(d.closed).resolves.toBeUndefined();
  });

  it('should clear the pick and list again when the backup is gone', async () => {
    const d = open([three, [newest, oldest]]);
    await d.step();
    d.rows()[1].click();
    d.button('Restore').focus();
    d.button('Restore').click();
    await d.step();
    d.backups.fail(new BackupNotFound());
    await d.step();
    expect(d.text('.error')).toBe('That backup is gone. Pick another one.');
    expect(d.backups.listCalls).toBe(2);
    expect(d.rows()).toHaveLength(2);
    expect(d.checked()).toEqual(['false', 'false']);
    expect(d.tabStops()).toEqual([0, -1]);
    expect(d.button('Restore').getAttribute('aria-disabled')).toBe('true');
    // Restore kept the focus: a reloaded list leaves a control's focus alone.
    expect(document.activeElement).toBe(d.button('Restore'));
  });

  it('should list again after "save_partly_restored", keeping the pick while it is listed', async () => {
    const d = open([three, [safety, ...three]]);
    await d.step();
    d.rows()[2].click();
    d.button('Restore').click();
    await d.step();
    d.backups.fail(new SaveMixed());
    await d.step();
    expect(d.text('.error')).toBe(
      "Couldn't finish restoring, so your save may be partly changed. Your save from just before is the latest backup: restore it, or try again.",
    );
    expect(d.rows()[0].textContent).toContain(safety.name);
    expect(d.checked()).toEqual(['false', 'false', 'false', 'true']);
    expect(d.tabStops()).toEqual([-1, -1, -1, 0]);
    await screenshotBothThemes(d.fixture, 'restore-mixed');
  });

  it('should drop a pick the reloaded list no longer holds, so Tab reaches the list and Restore is off', async () => {
    // The safety backup's pruning took the picked oldest row.
    const d = open([three, [safety, newest, middle]]);
    await d.step();
    d.rows()[2].click();
    d.button('Restore').click();
    await d.step();
    d.backups.fail(new SaveMixed());
    await d.step();
    expect(d.checked()).toEqual(['false', 'false', 'false']);
    expect(d.tabStops()).toEqual([0, -1, -1]);
    expect(d.button('Restore').getAttribute('aria-disabled')).toBe('true');
    d.button('Restore').click();
    await d.step();
    expect(d.backups.restored).toEqual([oldest.name]);
  });
});
