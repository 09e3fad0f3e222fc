import { Component, inject } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MATERIAL_ANIMATIONS } from '@angular/material/core';
import { MatDialog, MatDialogRef } from '@angular/material/dialog';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppUpdateDialog, EDITOR_POLL_MS, downloadPercent, releaseDate } from './app-update-dialog';
import { UPDATES, UpdateError, UpdateInfo, UpdateProgress, UpdatesService } from './updates';

@Component({ template: '<button id="rail">Update</button>' })
class Host {
  readonly dialog = inject(MatDialog);
}

const INFO: UpdateInfo = {
  version: '0.1.2',
  currentVersion: '0.1.1',
  releases: [
    {
      version: '0.1.2',
      date: '2026-03-04T10:00:00Z',
      notes: '# New\n\n[site](https://example.test/a) and [old](http://example.test/)',
    },
    { version: '0.1.0', date: 'not a date', notes: 'First.' },
  ],
};

/** A fake `updates` whose install waits until the test settles it. */
function fakeUpdates() {
  let finish: { resolve: () => void; reject: (e: unknown) => void } | null = null;
  let progress: ((p: UpdateProgress) => void) | null = null;
  const fake = {
    editors: 0,
    check: vi.fn(async () => INFO),
    editorWindows: vi.fn(async () => fake.editors),
    closeEditors: vi.fn(async () => {}),
    install: vi.fn(
      (onProgress: (p: UpdateProgress) => void) =>
        new Promise<void>((resolve, reject) => {
          progress = onProgress;
          finish = { resolve, reject };
        }),
    ),
    openPage: vi.fn(async () => {}),
    send: (p: UpdateProgress) => progress?.(p),
    fail: (e: unknown) => finish?.reject(e),
  };
  return fake;
}

// The first Material dialog of a run takes seconds to render on a loaded machine.
describe('the update dialog', { timeout: 20000 }, () => {
  let updates: ReturnType<typeof fakeUpdates>;

  beforeEach(() => {
    vi.useFakeTimers();
    updates = fakeUpdates();
    TestBed.configureTestingModule({
      providers: [
        { provide: MATERIAL_ANIMATIONS, useValue: { animationsDisabled: true } },
        { provide: UPDATES, useValue: updates as unknown as UpdatesService },
      ],
    });
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });

  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    document.querySelectorAll('.cdk-overlay-container').forEach((e) => e.remove());
  });

  async function open() {
    const fixture = TestBed.createComponent(Host);
    document.body.appendChild(fixture.nativeElement);
    const ref: MatDialogRef<AppUpdateDialog> = fixture.componentInstance.dialog.open(
      AppUpdateDialog,
      { data: INFO },
    );
    const settle = async () => {
      await vi.advanceTimersByTimeAsync(0);
      fixture.detectChanges();
    };
    await settle();
    const pane = () => document.querySelector('app-update-dialog') as HTMLElement;
    const text = (selector: string) => pane()?.querySelector(selector)?.textContent?.trim() ?? null;
    const button = (selector: string) => pane().querySelector(selector) as HTMLButtonElement;
    return { fixture, ref, settle, pane, text, button, dialog: ref.componentInstance };
  }

  it('should show the versions, the notes and the dates', async () => {
    const { pane, text } = await open();
    expect(text('h2')).toBe('Update available');
    expect(text('.summary')).toBe('Tessaloom 0.1.2 is ready. You have 0.1.1.');
    expect([...pane().querySelectorAll('.version')].map((e) => e.textContent)).toEqual([
      '0.1.2',
      '0.1.0',
    ]);
    expect([...pane().querySelectorAll('.date')].map((e) => e.textContent)).toEqual([
      'Mar 4, 2026',
    ]);
    expect(pane().querySelector('.body h4')?.textContent).toBe('New');
    expect(pane().querySelector('.all-notes')?.getAttribute('href')).toBe(
      'https://tessaloom.app/releases/0.1.2',
    );
  });

  it('should close the editors first, polling until none is left, then download', async () => {
    updates.editors = 2;
    const { settle, text, button, dialog } = await open();
    button('.main').click();
    await settle();
    expect(dialog.phase()).toBe('editors');
    expect(text('.status')).toBe('Waiting for the level editors to close…');
    expect(updates.closeEditors).toHaveBeenCalledTimes(1);
    const asked = updates.editorWindows.mock.calls.length;
    await vi.advanceTimersByTimeAsync(EDITOR_POLL_MS * 2);
    expect(updates.editorWindows.mock.calls.length).toBe(asked + 2);
    expect(updates.install).not.toHaveBeenCalled();
    updates.editors = 0;
    await vi.advanceTimersByTimeAsync(EDITOR_POLL_MS);
    await settle();
    expect(dialog.phase()).toBe('downloading');
    expect(text('.status')).toBe('Downloading…');
    updates.send({ step: 'downloading', downloaded: 1, total: 3 });
    await settle();
    expect(text('.status')).toBe('Downloading… 33%');
    updates.send({ step: 'downloading', downloaded: 2, total: 3 });
    updates.send({ step: 'downloading', downloaded: 3, total: null });
    await settle();
    expect(text('.status')).toBe('Downloading… 67%');
    updates.send({ step: 'installing' });
    await settle();
    expect(text('.status')).toBe("Installing… The app starts again once it's done.");
  });

  it('should stop waiting on Cancel without downloading', async () => {
    updates.editors = 1;
    const { settle, button, dialog } = await open();
    button('.main').click();
    await settle();
    button('.cancel').click();
    await settle();
    expect(dialog.phase()).toBe('ready');
    updates.editors = 0;
    await vi.advanceTimersByTimeAsync(EDITOR_POLL_MS * 4);
    expect(updates.install).not.toHaveBeenCalled();
  });

  it('should not close while working, and close on Later when ready or failed', async () => {
    const { ref, settle, button, pane } = await open();
    button('.main').click();
    await settle();
    expect(button('.later').disabled).toBe(true);
    document
      .querySelector('.cdk-overlay-pane')
      ?.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    await settle();
    expect(pane()).not.toBeNull();
    expect(ref.disableClose).toBe(true);
    updates.fail(new UpdateError('DownloadFailed', 'x'));
    await settle();
    expect(ref.disableClose).toBe(false);
    expect(button('.main').textContent?.trim()).toBe('Try again');
    button('.later').click();
    await settle();
    expect(pane()).toBeNull();
  });

  it.each([
    [new UpdateError('EditorsOpen', ''), 'Close the level editors, then try again.'],
    [
      new UpdateError('GameBusy', ''),
      "The game is being started, or a backup restored. Try again once that's done.",
    ],
    [
      new UpdateError('BadSignature', ''),
      "The update couldn't be verified, so it wasn't installed.",
    ],
    [
      new UpdateError('DownloadFailed', ''),
      "Couldn't download the update. Check your connection and try again.",
    ],
    [
      new UpdateError('FolderUnwritable', ''),
      "You can't change the folder Tessaloom is installed in, so it can't update itself. Update it the way it was installed, or ask whoever installed it.",
    ],
    [
      new UpdateError('FolderReadOnly', ''),
      "The folder Tessaloom is installed in is read-only, so it can't update itself. Update it the way it was installed.",
    ],
    [
      new UpdateError('InstallUnderWay', ''),
      'An install of Tessaloom is under way; try again once it has finished.',
    ],
    ['the disk is full', "Couldn't install the update. Try again."],
  ])('should explain %s', async (failure, message) => {
    const { settle, button, text } = await open();
    button('.main').click();
    await settle();
    updates.fail(failure);
    await settle();
    expect(text('[role="alert"]')).toBe(message);
    expect(console.error).toHaveBeenCalledWith("Couldn't install the update.", failure);
  });

  it.each(['FolderUnwritable', 'FolderReadOnly'] as const)(
    'should offer no second try after %s, only Close',
    async (name) => {
      const { settle, button, pane, text } = await open();
      button('.main').click();
      await settle();
      updates.fail(new UpdateError(name, ''));
      await settle();
      expect(pane().querySelector('.main')).toBeNull();
      expect(text('[role="alert"]')).not.toMatch(/try again/i);
      expect(text('.later')).toBe('Close');
      button('.later').click();
      await settle();
      expect(pane()).toBeNull();
      expect(updates.install).toHaveBeenCalledTimes(1);
    },
  );

  it('should offer to try again once an install under way has finished', async () => {
    const { settle, button, text } = await open();
    button('.main').click();
    await settle();
    updates.fail(new UpdateError('InstallUnderWay', ''));
    await settle();
    expect(text('.main')).toBe('Try again');
    expect(text('.later')).toBe('Later');
    button('.main').click();
    await settle();
    expect(updates.install).toHaveBeenCalledTimes(2);
    expect(text('[role="alert"]')).toBeNull();
  });

  it("should ignore a stale run's error", async () => {
    updates.editors = 1;
    let fail!: (e: unknown) => void;
    updates.closeEditors.mockImplementationOnce(
      () => new Promise<void>((_r, reject) => (fail = reject)),
    );
    const { settle, button, dialog } = await open();
    button('.main').click();
    await settle();
    button('.cancel').click();
    await settle();
    // The close request of the cancelled run fails only now.
    fail('window gone');
    await settle();
    expect(dialog.phase()).toBe('ready');
    expect(dialog.failure()).toBeNull();
    expect(console.error).not.toHaveBeenCalled();
    expect(updates.install).not.toHaveBeenCalled();
  });

  it('should open https links on a main or middle click only', async () => {
    const { pane } = await open();
    const [https, all] = [
      pane().querySelector('.body a') as HTMLElement,
      pane().querySelector('.all-notes') as HTMLElement,
    ];
    const events = [
      new MouseEvent('click', { button: 0, bubbles: true, cancelable: true }),
      new MouseEvent('auxclick', { button: 1, bubbles: true, cancelable: true }),
      new MouseEvent('auxclick', { button: 2, bubbles: true, cancelable: true }),
    ];
    https.dispatchEvent(events[0]);
    all.dispatchEvent(events[1]);
    https.dispatchEvent(events[2]);
    expect(events.map((e) => e.defaultPrevented)).toEqual([true, true, false]);
    expect(updates.openPage.mock.calls).toEqual([
      ['https://example.test/a'],
      ['https://tessaloom.app/releases/0.1.2'],
    ]);
  });
});

describe('the update helpers', () => {
  it.each([
    [1, 3, 33],
    [2, 3, 67],
    [5, 3, 100],
    [1, 0, null],
    [1, null, null],
  ])('%s of %s is %s percent', (downloaded, total, percent) => {
    expect(downloadPercent(downloaded, total)).toBe(percent);
  });

  it('should show a date in UTC, and nothing for one that is not a date', () => {
    expect(releaseDate('2026-03-04T23:30:00-05:00', 'en-US')).toBe('Mar 5, 2026');
    expect(releaseDate('soon', 'en-US')).toBe('');
    expect(releaseDate('', 'en-US')).toBe('');
  });
});
