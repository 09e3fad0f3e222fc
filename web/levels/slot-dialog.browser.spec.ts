import { TestBed } from '@angular/core/testing';
import { MATERIAL_ANIMATIONS } from '@angular/material/core';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { page, userEvent } from 'vitest/browser';

import { clearOverlays, dialogHost, loadIconFont, screenshotBothThemes, settle } from '../testing/dialog-page';
import { LevelNotFound, SlotTaken } from './level-errors';
import { LEVEL_STORE, type LevelStore } from './level-store';
import type { LevelListItem } from './rules';
import { openSlotDialog } from './slot-dialog';

const item = (n: number, name: string, slot: number | null): LevelListItem => ({
  id: `0190a1b2-c3d4-7e5f-8a6b-${String(n).padStart(12, '0')}`,
  name,
  columns: 3,
  rows: 2,
  createdAt: '2030-01-01T00:00:00Z',
  updatedAt: '2030-01-01T00:00:00Z',
  slot,
  screenshot: null,
});

beforeAll(async () => {
  await loadIconFont();
  await page.viewport(1000, 800);
});

afterEach(() => {
  clearOverlays();
  TestBed.resetTestingModule();
  vi.restoreAllMocks();
});

function open(level: LevelListItem, others: LevelListItem[], setSlot: LevelStore['setSlot'] = async () => {}) {
  const store = { setSlot: vi.fn(setSlot) };
  TestBed.configureTestingModule({
    providers: [
      { provide: MATERIAL_ANIMATIONS, useValue: { animationsDisabled: true } },
      { provide: LEVEL_STORE, useValue: store },
    ],
  });
  const { fixture, opener } = dialogHost();
  let closed = false;
  void openSlotDialog(fixture.componentInstance.dialog, { level, levels: [level, ...others] }, opener).then(
    () => (closed = true),
  );
  const pane = () => document.querySelector('app-slot-dialog') as HTMLElement;
  const slots = () => [...pane().querySelectorAll<HTMLButtonElement>('button.slot')];
  const slot = (n: number) => pane().querySelector<HTMLButtonElement>(`button.slot[data-slot="${n}"]`)!;
  const picked = () => slots().filter((b) => b.getAttribute('aria-checked') === 'true').map((b) => Number(b.dataset['slot']));
  const tabStops = () => slots().filter((b) => b.tabIndex === 0).map((b) => Number(b.dataset['slot']));
  const button = (cls: string) => pane().querySelector<HTMLButtonElement>(`mat-dialog-actions .${cls}`)!;
  const error = () => pane().querySelector('.error')?.textContent?.trim() ?? null;
  return { fixture, opener, store, pane, slots, slot, picked, tabStops, button, error, closed: () => closed, step: () => settle(fixture) };
}

describe('the slot dialog', () => {
  it('should show the sign and the slots in their order, one tab stop, taken slots dimmed and named', async () => {
    const d = open(item(1, 'Yard', null), [item(2, 'Moat', 6), item(3, 'Keep', 9)]);
    await d.step();
    expect(d.pane().querySelector('h2')?.textContent).toBe('Add to the game');
    expect(d.pane().querySelector('.name')?.textContent).toBe('Yard');
    expect(d.pane().querySelector('.sign')?.textContent?.replace(/\s/g, '')).toBe('HEARTYHEROES');
    expect(d.slots().map((b) => Number(b.dataset['slot']))).toEqual([6, 5, 4, 3, 2, 1, 7, 8, 9, 10, 11, 12]);
    const row = [...d.pane().querySelector('.slots')!.children].map((c) => (c.classList.contains('star') ? '*' : c.textContent?.trim()));
    expect(row.slice(5, 8)).toEqual(['1', '*', '7']);
    expect(d.pane().querySelector('[role="radiogroup"]')?.getAttribute('aria-label')).toBe('Slots');
    expect(d.slot(6).getAttribute('aria-label')).toBe('Slot 6, taken by Moat');
    expect(d.slot(5).getAttribute('aria-label')).toBe('Slot 5');
    expect(d.tabStops()).toEqual([5]);
    expect(document.activeElement).toBe(d.slot(5));
    expect(d.button('ok').disabled).toBe(true);
    expect(d.pane().querySelector('.remove')).toBeNull();
    expect((document.querySelector('.cdk-overlay-pane') as HTMLElement).style.width).toBe('560px');
    await screenshotBothThemes(d.fixture, 'slot-dialog');
  });

  it('should move the pick with the keys, skipping taken slots and wrapping', async () => {
    const d = open(item(1, 'Yard', 1), [item(2, 'Moat', 8), item(3, 'Keep', 6)]);
    await d.step();
    expect(d.picked()).toEqual([1]);
    expect(document.activeElement).toBe(d.slot(1));
    const press = async (key: string) => {
      await userEvent.keyboard(`{${key}}`);
      await d.step();
      return [d.picked()[0], Number((document.activeElement as HTMLElement).dataset['slot']), d.tabStops()[0]];
    };
    expect(await press('ArrowRight')).toEqual([7, 7, 7]);
    expect(await press('ArrowRight')).toEqual([9, 9, 9]);
    expect(await press('End')).toEqual([12, 12, 12]);
    // 6 is taken, so the wrap lands on 5.
    expect(await press('ArrowRight')).toEqual([5, 5, 5]);
    expect(await press('ArrowLeft')).toEqual([12, 12, 12]);
    expect(await press('Home')).toEqual([5, 5, 5]);
    expect(await press('ArrowUp')).toEqual([12, 12, 12]);
    expect(await press('ArrowDown')).toEqual([5, 5, 5]);
  });

  it('should wrap from 12 to 6 and keep one tab stop', async () => {
    const d = open(item(1, 'Yard', 12), []);
    await d.step();
    await userEvent.keyboard('{ArrowRight}');
    await d.step();
    expect(d.picked()).toEqual([6]);
    await userEvent.tab();
    expect(document.activeElement?.classList.contains('slot')).toBe(false);
  });

  it('should not pick a taken slot by click, and close without a call when nothing changed', async () => {
    const d = open(item(1, 'Yard', 3), [item(2, 'Moat', 4)]);
    await d.step();
    d.slot(4).click();
    await d.step();
    expect(d.picked()).toEqual([3]);
    d.button('ok').click();
    await d.step();
    expect(d.store.setSlot).not.toHaveBeenCalled();
    expect(d.closed()).toBe(true);
    expect(document.activeElement).toBe(d.opener);
  });

  it('should save a new pick, and remove from the game', async () => {
    const d = open(item(1, 'Yard', 3), []);
    await d.step();
    await screenshotBothThemes(d.fixture, 'slot-dialog-in-game');
    d.slot(10).click();
    await d.step();
    d.button('ok').click();
    await d.step();
    expect(d.store.setSlot).toHaveBeenCalledWith(item(1, '', null).id, 10);
    expect(d.closed()).toBe(true);

    clearOverlays();
    TestBed.resetTestingModule();
    const e = open(item(1, 'Yard', 3), []);
    await e.step();
    e.button('remove').click();
    await e.step();
    expect(e.store.setSlot).toHaveBeenCalledWith(item(1, '', null).id, null);
  });

  it('should mark a slot another window took meanwhile and leave nothing picked', async () => {
    const d = open(item(1, 'Yard', null), [], async () => {
      throw new SlotTaken();
    });
    await d.step();
    d.slot(5).click();
    await d.step();
    d.button('ok').click();
    await d.step();
    expect(d.error()).toBe('Another level just took that slot. Pick another one.');
    expect(d.picked()).toEqual([]);
    expect(d.slot(5).classList.contains('taken')).toBe(true);
    expect(d.slot(5).getAttribute('aria-label')).toBe('Slot 5, taken by …');
    expect(d.button('ok').disabled).toBe(true);
    expect(d.closed()).toBe(false);
    d.slot(4).click();
    await d.step();
    expect(d.error()).toBeNull();
  });

  it.each([
    [new LevelNotFound(), 'This level has been deleted.'],
    ['database locked', "Couldn't save the slot. Try again."],
  ])('should tell of a failed save: %s', async (failure, text) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const d = open(item(1, 'Yard', null), [], async () => {
      throw failure;
    });
    await d.step();
    d.slot(2).click();
    await d.step();
    d.button('ok').click();
    await d.step();
    expect(d.error()).toBe(text);
    if (typeof failure === 'string') expect(error).toHaveBeenCalledWith("Couldn't save the level's slot.", failure);
  });

  it('should hold still while saving', async () => {
    let finish: () => void = () => {};
    const d = open(item(1, 'Yard', null), [], () => new Promise<void>((resolve) => (finish = resolve)));
    await d.step();
    d.slot(2).click();
    await d.step();
    d.button('ok').click();
    await d.step();
    expect([d.button('ok').disabled, d.button('cancel').disabled]).toEqual([true, true]);
    await userEvent.keyboard('{Escape}');
    await d.step();
    expect(d.closed()).toBe(false);
    finish();
    await d.step();
    expect(d.closed()).toBe(true);
  });
});
