import { TestBed } from '@angular/core/testing';
import { MATERIAL_ANIMATIONS } from '@angular/material/core';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { page, userEvent } from 'vitest/browser';

import { clearOverlays, dialogHost, loadIconFont, screenshotBothThemes, settle } from '../testing/dialog-page';
import { openConfirmation, type ConfirmationData } from './confirmation-dialog';

beforeAll(async () => {
  await loadIconFont();
  await page.viewport(1000, 800);
});

afterEach(() => {
  clearOverlays();
  TestBed.resetTestingModule();
  vi.restoreAllMocks();
});

const base: ConfirmationData = {
  title: 'Delete level',
  itemName: 'Yard',
  description: "This level will be deleted from this computer. This can't be undone.",
  confirmLabel: 'Delete',
};

function open(data: ConfirmationData) {
  TestBed.configureTestingModule({
    providers: [{ provide: MATERIAL_ANIMATIONS, useValue: { animationsDisabled: true } }],
  });
  const { fixture, opener } = dialogHost();
  let result: boolean | null = null;
  void openConfirmation(fixture.componentInstance.dialog, data).then((r) => (result = r));
  const pane = () => document.querySelector('app-confirmation-dialog') as HTMLElement | null;
  const cancel = () => pane()!.querySelector<HTMLButtonElement>('.cancel')!;
  const confirm = () => pane()!.querySelector<HTMLButtonElement>('.confirm')!;
  const error = () => pane()?.querySelector('[role="alert"]')?.textContent?.trim() ?? null;
  return { fixture, opener, pane, cancel, confirm, error, result: () => result, step: () => settle(fixture) };
}

describe('the confirmation dialog', () => {
  it('should ask with its texts and answer true on confirm, false on cancel', async () => {
    const d = open(base);
    await d.step();
    expect(d.pane()?.querySelector('h2')?.textContent).toBe('Delete level');
    expect(d.pane()?.querySelector('.item strong')?.textContent).toBe('Yard');
    expect(d.cancel().textContent?.trim()).toBe('Cancel');
    expect(d.cancel().classList.contains('mat-mdc-button')).toBe(true);
    expect((document.querySelector('.cdk-overlay-pane') as HTMLElement).style.width).toBe('480px');
    await screenshotBothThemes(d.fixture, 'confirmation');
    d.confirm().click();
    await d.step();
    expect(d.result()).toBe(true);
    expect(document.activeElement).toBe(d.opener);

    clearOverlays();
    TestBed.resetTestingModule();
    const e = open({ ...base, cancelLabel: 'Keep editing', cancelPrimary: true, itemName: undefined });
    await e.step();
    expect(e.cancel().textContent?.trim()).toBe('Keep editing');
    expect(e.cancel().classList.contains('mat-mdc-unelevated-button')).toBe(true);
    expect(e.pane()?.querySelector('.item')).toBeNull();
    e.cancel().click();
    await e.step();
    expect(e.result()).toBe(false);
  });

  it('should be busy while its action runs, closing when it answers null', async () => {
    let finish: (answer: string | null) => void = () => {};
    const d = open({ ...base, action: () => new Promise((resolve) => (finish = resolve)) });
    await d.step();
    d.confirm().click();
    await d.step();
    expect([d.cancel().disabled, d.confirm().disabled]).toEqual([true, true]);
    await userEvent.keyboard('{Escape}');
    await d.step();
    expect(d.result()).toBeNull();
    finish(null);
    await d.step();
    expect(d.result()).toBe(true);
  });

  it('should show the text an action answers and stay open', async () => {
    const d = open({ ...base, action: async () => 'This level is open in an editor. Close it, then delete the level.' });
    await d.step();
    d.confirm().click();
    await d.step();
    expect(d.error()).toBe('This level is open in an editor. Close it, then delete the level.');
    expect(d.result()).toBeNull();
    expect(d.confirm().disabled).toBe(false);
    await screenshotBothThemes(d.fixture, 'confirmation-refused');
  });

  it.each([
    ["Couldn't delete the level. Try again.", "Couldn't delete the level. Try again."],
    [undefined, 'Something went wrong. Try again.'],
  ])('should show the failure message %s when the action fails', async (failureMessage, text) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const d = open({ ...base, failureMessage, action: () => Promise.reject('disk') });
    await d.step();
    d.confirm().click();
    await d.step();
    expect(d.error()).toBe(text);
    expect(error).toHaveBeenCalledWith("Couldn't carry out the confirmed action.", 'disk');
    d.cancel().click();
    await d.step();
    expect(d.result()).toBe(false);
  });

  it('should leave the focus alone on close when asked to', async () => {
    const d = open({ ...base, restoreFocus: false });
    await d.step();
    d.cancel().click();
    await d.step();
    expect(document.activeElement).not.toBe(d.opener);
  });
});
