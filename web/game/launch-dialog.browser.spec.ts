import { TestBed } from '@angular/core/testing';
import { MATERIAL_ANIMATIONS } from '@angular/material/core';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { userEvent } from 'vitest/browser';

import { LEVEL_STORE, type LevelStore } from '../levels/level-store';
import {
  clearOverlays,
  dialogHost,
  loadIconFont,
  screenshotBothThemes,
  settle,
} from '../testing/dialog-page';
import {
  heroLessLevel,
  launches,
  scriptedGame,
  type ScriptedGameOptions,
} from '../testing/scripted-game';
import { GAME } from './game';
import { openLaunchDialog } from './launch-dialog';

beforeAll(loadIconFont);

afterEach(() => {
  clearOverlays();
  TestBed.resetTestingModule();
  vi.restoreAllMocks();
});

function open(restart: boolean, options: ScriptedGameOptions) {
  const game = scriptedGame(options);
  const levels = {
    list: async () => [
      {
        id: heroLessLevel,
        name: 'Moat',
        columns: 3,
        rows: 2,
        createdAt: '2026-01-02T03:04:05.678Z',
        updatedAt: '2026-01-02T03:04:05.678Z',
        slot: 1,
        screenshot: null,
      },
    ],
  } as Partial<LevelStore> as LevelStore;
  TestBed.configureTestingModule({
    providers: [
      { provide: MATERIAL_ANIMATIONS, useValue: { animationsDisabled: true } },
      { provide: GAME, useValue: game.service },
      { provide: LEVEL_STORE, useValue: levels },
    ],
  });
  const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  const { fixture } = dialogHost();
  let result: boolean | undefined;
  const closed = openLaunchDialog(fixture.componentInstance.dialog, { restart });
  void closed.then((r) => (result = r));
  const pane = () => document.querySelector('app-launch-dialog') as HTMLElement | null;
  const rows = () =>
    [...(pane()?.querySelectorAll('.step') ?? [])].map((li) => ({
      label: li.querySelector('.label')?.firstChild?.textContent?.trim(),
      state: li.querySelector('.label .hidden')?.textContent,
      note: li.querySelector('.note')?.textContent ?? '',
      mark:
        li.querySelector('.mark')?.textContent?.trim() ||
        (li.querySelector('mat-progress-spinner') ? 'spinner' : ''),
    }));
  const failure = () => pane()?.querySelector('[role="alert"]')?.textContent ?? null;
  const button = (text: string) =>
    [...(pane()?.querySelectorAll('button') ?? [])].find((b) => b.textContent?.trim() === text);
  const step = () => settle(fixture);
  return { game, fixture, closed, result: () => result, pane, rows, failure, button, step, errors };
}

/** The gold text colour as the page computes it. */
function goldColor(): string {
  const probe = document.createElement('span');
  probe.style.color = 'var(--app-gold-text)';
  document.body.appendChild(probe);
  const color = getComputedStyle(probe).color;
  probe.remove();
  return color;
}

describe('the launch dialog', () => {
  it('should close with true after a full launch of a running game', async () => {
    const d = open(true, { launches: [launches.restart] });
    await d.step();
    await expect(d.closed).resolves.toBe(true);
    expect(d.pane()).toBeNull();
    expect(d.errors).not.toHaveBeenCalled();
  });

  it('should open 440 pixels wide, with the restart title and four waiting steps', async () => {
    const d = open(true, { launches: [launches.restart], hold: true });
    await d.step();
    const surface = document.querySelector('.cdk-overlay-pane') as HTMLElement;
    expect(surface.style.width).toBe('440px');
    const reference = document.createElement('div');
    reference.style.maxWidth = 'calc(100vw - 48px)';
    expect(surface.style.maxWidth).toBe(reference.style.maxWidth);
    expect(d.pane()?.querySelector('h2')?.textContent).toBe('Restarting the game');
    expect(d.rows()).toEqual(
      [
        'Closing the game',
        'Backing up your save',
        'Adding your custom levels',
        'Starting the game',
      ].map((label) => ({ label, state: '(waiting)', note: '', mark: 'radio_button_unchecked' })),
    );
    expect(d.pane()?.querySelector('[aria-live="polite"]')?.textContent).toBe('');
    await screenshotBothThemes(d.fixture, 'launch-waiting');
  });

  it('should show the progress while applying, nothing at 0, and the note once done', async () => {
    const d = open(false, { launches: [launches.unchanged], hold: true });
    const notes = async (n: number) => {
      d.game.play(n);
      await d.step();
      return d.rows().map((r) => [r.state, r.note]);
    };
    expect(await notes(2)).toEqual([
      ['(done)', 'Already backed up'],
      ['(waiting)', ''],
      ['(waiting)', ''],
    ]);
    expect((await notes(2))[1]).toEqual(['(under way)', '']);
    expect(d.rows()[1].mark).toBe('spinner');
    expect(d.pane()?.querySelector('[aria-live="polite"]')?.textContent).toBe(
      'Adding your custom levels',
    );
    expect(d.pane()?.querySelector('.running .label')).not.toBeNull();
    expect((await notes(1))[1]).toEqual(['(under way)', '100%']);
    expect((await notes(1))[1]).toEqual(['(done)', 'Already in the game']);
    expect(d.rows()[1].mark).toBe('check_circle');
    d.game.play();
    await expect(d.closed).resolves.toBe(true);
  });

  it('should show "7%" at 0.07 with the gold spinner, and the bare step once done', async () => {
    const d = open(false, { launches: [launches.restart], hold: true });
    // The restart script closes first: the dialog opened without that step puts it on top.
    d.game.play(1);
    await d.step();
    expect(d.rows().map((r) => r.label)).toEqual([
      'Closing the game',
      'Backing up your save',
      'Adding your custom levels',
      'Starting the game',
    ]);
    expect(d.rows()[0].state).toBe('(under way)');
    d.game.play(6);
    await d.step();
    expect(d.rows()[2]).toMatchObject({ state: '(under way)', note: '7%' });
    const spinner = d.pane()?.querySelector('mat-progress-spinner') as HTMLElement;
    expect(spinner.getBoundingClientRect().width).toBe(20);
    const arc = spinner.querySelector('circle') as SVGCircleElement;
    expect(getComputedStyle(arc).stroke).toBe(goldColor());
    await screenshotBothThemes(d.fixture, 'launch-progress');
    d.game.play(3);
    await d.step();
    expect(d.rows()[2]).toMatchObject({ state: '(done)', note: '' });
    d.game.play();
    await expect(d.closed).resolves.toBe(true);
  });

  it('should show the save step failed when the game is not installed, with no step running', async () => {
    const d = open(false, { launches: [launches.notInstalled] });
    await d.step();
    expect(d.rows().map((r) => [r.state, r.mark])).toEqual([
      ['(failed)', 'error'],
      ['(waiting)', 'radio_button_unchecked'],
      ['(waiting)', 'radio_button_unchecked'],
    ]);
    expect(d.failure()).toBe("Couldn't find Gloamreach. Is it installed through Steam?");
    expect(d.pane()?.querySelector('[aria-live="polite"]')?.textContent).toBe('');
    expect(document.activeElement).toBe(d.button('Try again'));
    expect(getComputedStyle(d.button('Close') as HTMLElement).color).toBe(goldColor());
    expect(d.errors).toHaveBeenCalledWith("Couldn't start the game.", 'game_not_installed');
    await screenshotBothThemes(d.fixture, 'launch-not-installed');
  });

  it.each([
    ['another launch holds the game', launches.busy, "Couldn't start the game."],
    [
      'the back end has no launch yet',
      { steps: [], error: 'Command game_launch not found' },
      "Couldn't start the game.",
    ],
    [
      'a level has no hero',
      launches.noHero,
      '“Moat” has no hero to play it with. Add one, or take it out of the game.',
    ],
    [
      'the game did not close',
      launches.closeFailed,
      "Couldn't close the game. Close it yourself, then try again.",
    ],
  ])('should explain that %s, never with the command text', async (_, script, sentence) => {
    const d = open(false, { launches: [script] });
    await d.step();
    expect(d.failure()).toBe(sentence);
    expect(d.pane()?.textContent).not.toContain(script.error);
    expect(d.errors).toHaveBeenCalledWith("Couldn't start the game.", script.error);
    if (script.steps.length === 0)
      expect(d.rows().every((r) => r.state === '(waiting)')).toBe(true);
    expect(document.activeElement).toBe(d.button('Try again'));
  });

  it('should not close on Escape or a click outside, then close with false after a failure', async () => {
    const d = open(false, { launches: [launches.busy, launches.restart], hold: true });
    await d.step();
    await userEvent.keyboard('{Escape}');
    (document.querySelector('.cdk-overlay-backdrop') as HTMLElement).click();
    await d.step();
    expect(d.pane()).not.toBeNull();
    d.game.play();
    await d.step();
    await userEvent.keyboard('{Escape}');
    (document.querySelector('.cdk-overlay-backdrop') as HTMLElement).click();
    await d.step();
    expect(d.pane()).not.toBeNull();
    d.button('Close')?.click();
    await expect(d.closed).resolves.toBe(false);
  });

  it('should try again with save, apply and start after the game was closed by hand', async () => {
    const d = open(true, {
      status: [{ installed: true, running: false }],
      launches: [launches.closeFailed, launches.noSave],
      hold: true,
    });
    d.game.play();
    await d.step();
    expect(d.pane()?.querySelector('h2')?.textContent).toBe('Restarting the game');
    await screenshotBothThemes(d.fixture, 'launch-close-failed');
    d.button('Try again')?.click();
    await d.step();
    expect(d.game.statusCalls).toBe(1);
    expect(d.pane()?.querySelector('h2')?.textContent).toBe('Starting the game');
    expect(document.activeElement).toBe(d.pane()?.querySelector('h2'));
    expect(d.rows().map((r) => [r.label, r.state])).toEqual([
      ['Backing up your save', '(waiting)'],
      ['Adding your custom levels', '(waiting)'],
      ['Starting the game', '(waiting)'],
    ]);
    expect(d.failure()).toBeNull();
    d.game.play(2);
    await d.step();
    expect(d.rows()[0]).toMatchObject({ state: '(done)', note: 'No save yet' });
    d.game.play();
    await expect(d.closed).resolves.toBe(true);
  });

  it('should take the game as not running when its status fails on a retry', async () => {
    const d = open(true, {
      status: [new Error('no status')],
      launches: [launches.notStarted],
    });
    await d.step();
    expect(d.failure()).toBe("The game didn't start. Is Steam running?");
    d.button('Try again')?.click();
    await d.step();
    expect(d.game.launchCalls).toBe(2);
    expect(d.rows()).toHaveLength(3);
    expect(document.activeElement).toBe(d.button('Try again'));
  });
});
