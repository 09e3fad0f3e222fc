import { LOCALE_ID } from '@angular/core';
import { ComponentFixture, TestBed } from '@angular/core/testing';
import { MatDialog } from '@angular/material/dialog';
import { MatSnackBar } from '@angular/material/snack-bar';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { APP_LOG } from '../core/app-log';
import { LEVELS_IN_EDITORS, OPEN_LEVEL_EDITOR } from '../editor/editor-windows';
import { UsageStats } from '../privacy/usage-stats';
import { flushPromises } from '../testing/fake-shell';
import { sampleLevel } from '../testing/levels';
import { fakeDialog, fakeSnackBar } from '../testing/page-fakes';
import { browserLevelStore, memoryStorage } from './browser-level-store';
import { ConfirmationDialog, type ConfirmationData } from './confirmation-dialog';
import { GameHelpState } from './game-help-state';
import { ImportProblems } from './import-problems';
import { LevelOpen } from './level-errors';
import type { LevelStore } from './level-store';
import { LEVEL_STORE } from './level-store';
import { LEVEL_TRANSFER, type LevelTransfer, type PickedFile } from './level-transfer';
import { MyLevels, keepUnchanged } from './my-levels';
import { isLevelId, type LevelListItem } from './rules';
import { SlotDialog } from './slot-dialog';
import { exportText } from './transfer';

const id = (n: number) => `0190a1b2-c3d4-7e5f-8a6b-${String(n).padStart(12, '0')}`;

afterEach(() => {
  TestBed.resetTestingModule();
  localStorage.clear();
  vi.restoreAllMocks();
});

interface Options {
  store?: LevelStore;
  levels?: { name: string; slot?: number }[];
  transfer?: Partial<LevelTransfer>;
  inEditors?: string[];
}

async function render(options: Options = {}) {
  const store = options.store ?? browserLevelStore({ storage: memoryStorage(), window: null });
  let n = 0;
  for (const level of options.levels ?? []) {
    const levelId = id(++n);
    await store.save(sampleLevel({ id: levelId, name: level.name }));
    if (level.slot) await store.setSlot(levelId, level.slot);
  }
  const dialog = fakeDialog();
  const snacks = fakeSnackBar();
  const log = { write: vi.fn(), save: vi.fn() };
  const levelMade = vi.fn();
  const openEditor = vi.fn(async (_id?: string | null) => {});
  const transfer = { saveFile: vi.fn(async () => true), copy: vi.fn(async () => {}), pickFiles: vi.fn(async () => []), ...options.transfer };
  TestBed.configureTestingModule({
    providers: [
      { provide: LOCALE_ID, useValue: 'en-GB' },
      { provide: LEVEL_STORE, useValue: store },
      { provide: LEVEL_TRANSFER, useValue: transfer },
      { provide: MatDialog, useValue: dialog.service },
      { provide: MatSnackBar, useValue: snacks.service },
      { provide: APP_LOG, useValue: log },
      { provide: UsageStats, useValue: { levelMade } },
      { provide: OPEN_LEVEL_EDITOR, useValue: openEditor },
      { provide: LEVELS_IN_EDITORS, useValue: { watch: (cb: (ids: Set<string>) => void) => (cb(new Set(options.inEditors ?? [])), () => {}) } },
    ],
  });
  const fixture = TestBed.createComponent(MyLevels);
  document.body.appendChild(fixture.nativeElement);
  await settle(fixture);
  const el: HTMLElement = fixture.nativeElement;
  return { fixture, el, list: fixture.componentInstance, store, dialog, snacks, log, levelMade, openEditor, transfer };
}

async function settle(fixture: ComponentFixture<unknown>) {
  for (let i = 0; i < 3; i++) {
    await flushPromises();
    fixture.detectChanges();
    await fixture.whenStable();
  }
}

const names = (el: HTMLElement) => [...el.querySelectorAll('.row .name')].map((e) => e.textContent);
const itemOf = (list: MyLevels, name: string) => list.shown().find((l) => l.name === name)!;

/** A store whose lists wait for the test, with the change callbacks it was given. */
function heldStore() {
  const store = browserLevelStore({ storage: memoryStorage(), window: null });
  const pending: { resolve: (items: LevelListItem[]) => void; reject: (e: unknown) => void }[] = [];
  const changes: (() => void)[] = [];
  const held: LevelStore = {
    ...store,
    list: vi.fn(() => new Promise<LevelListItem[]>((resolve, reject) => pending.push({ resolve, reject }))),
    onChange: (callback) => {
      changes.push(callback);
      return () => {};
    },
  };
  return { held, pending, change: () => changes.forEach((c) => c()) };
}

const listItem = (n: number, name: string): LevelListItem => ({
  id: id(n),
  name,
  columns: 3,
  rows: 2,
  createdAt: '2030-01-01T00:00:00Z',
  updatedAt: `2030-01-0${n}T00:00:00Z`,
  slot: null,
  screenshot: null,
});

describe('loading the list', () => {
  it('should queue one more load for any number of changes during a load', async () => {
    const { held, pending, change } = heldStore();
    const { fixture, el } = await render({ store: held });
    expect(held.list).toHaveBeenCalledTimes(1);
    change();
    change();
    change();
    expect(held.list).toHaveBeenCalledTimes(1);
    pending[0].resolve([listItem(1, 'Old')]);
    await settle(fixture);
    expect(held.list).toHaveBeenCalledTimes(2);
    pending[1].resolve([listItem(1, 'New'), listItem(2, 'Other')]);
    await settle(fixture);
    expect(names(el)).toEqual(['New', 'Other']);
    expect(held.list).toHaveBeenCalledTimes(2);
  });

  it('should show the alert and log when the load fails, and recover on the next', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { held, pending, change } = heldStore();
    const { fixture, el } = await render({ store: held });
    pending[0].reject('level_list failed');
    await settle(fixture);
    expect(el.querySelector('[role="alert"]')?.textContent?.trim()).toBe("Couldn't load your levels.");
    expect(error).toHaveBeenCalledWith("Couldn't load the levels.", 'level_list failed');
    expect(TestBed.inject(GameHelpState).decided()).toBe(true);
    change();
    pending[1].resolve([listItem(1, 'Back')]);
    await settle(fixture);
    expect(names(el)).toEqual(['Back']);
  });

  it('should hide the header but the projected part while loading', async () => {
    const { held } = heldStore();
    const { el } = await render({ store: held });
    expect(el.querySelector('.tools')?.classList.contains('hidden')).toBe(true);
    expect(el.classList.contains('loading')).toBe(true);
  });

  it('should keep the items of unchanged rows', () => {
    const a = listItem(1, 'A');
    const b = listItem(2, 'B');
    const next = keepUnchanged([a, b], [{ ...a }, { ...b, name: 'B2' }, listItem(3, 'C')]);
    expect(next[0]).toBe(a);
    expect(next[1]).not.toBe(b);
    expect(next.map((l) => l.name)).toEqual(['A', 'B2', 'C']);
  });
});

describe('the header', () => {
  it('should offer Import and Create with their words when there are no levels, and no sort', async () => {
    const { el } = await render();
    expect(el.classList.contains('empty')).toBe(true);
    expect(el.querySelector('.heading')?.textContent?.trim()).toBe('No levels yet');
    expect(el.querySelector('.sort')).toBeNull();
    expect(el.querySelector('.import')?.textContent?.replace('download', '').trim()).toBe('Import');
    expect(el.querySelector('.new')?.textContent?.replace('add', '').trim()).toBe('Create');
  });

  it('should have icon buttons with hidden labels and a sort button while there are rows', async () => {
    const { el } = await render({ levels: [{ name: 'Yard' }] });
    expect(el.classList.contains('empty')).toBe(false);
    expect(el.querySelector('.heading')?.textContent?.trim()).toBe('My levels');
    expect(el.querySelector('.sort')?.getAttribute('aria-label')).toBe('Sort levels');
    expect(el.querySelector('.import')?.getAttribute('aria-label')).toBe('Import');
    expect(el.querySelector('.new')?.getAttribute('aria-label')).toBe('New level');
  });

  it('should sort by name when picked, and keep the choice', async () => {
    const { fixture, el, list } = await render({ levels: [{ name: 'Level 10' }, { name: 'level 2' }, { name: 'Apple' }] });
    expect(names(el)).toEqual(['Apple', 'level 2', 'Level 10']);
    list.setSort('name');
    await settle(fixture);
    expect(names(el)).toEqual(['Apple', 'level 2', 'Level 10'].sort((a, b) => a.localeCompare(b, 'en', { numeric: true })));
    expect(localStorage.getItem('vqz.levelSort')).toBe('name');
    list.setSort('updated');
    expect(localStorage.getItem('vqz.levelSort')).toBe('updated');
  });

  it('should start sorted by name from the setting', async () => {
    localStorage.setItem('vqz.levelSort', 'name');
    const { el } = await render({ levels: [{ name: 'b' }, { name: 'a' }, { name: 'C' }] });
    expect(names(el)).toEqual(['a', 'b', 'C']);
  });
});

describe('a row', () => {
  it('should label its buttons by the level', async () => {
    const { el, list } = await render({ levels: [{ name: 'Yard' }, { name: 'Moat', slot: 4 }] });
    const rows = [...el.querySelectorAll('.row')];
    const moat = itemOf(list, 'Moat');
    const open = rows[0].querySelector('.open')!;
    expect(open.getAttribute('aria-labelledby')).toBe(`name-${moat.id}-${moat.updatedAt}`);
    expect(document.getElementById(open.getAttribute('aria-describedby')!)?.textContent).toMatch(/^Updated: .+\d\d:\d\d$/);
    expect(rows[0].querySelector('.slot')?.getAttribute('aria-label')).toBe('Moat is in the game, in slot 4');
    expect(rows[0].querySelector('.slot')?.textContent?.trim()).toBe('4');
    expect(rows[1].querySelector('.slot')?.getAttribute('aria-label')).toBe('Add Yard to the game');
    expect(rows[1].querySelector('.more')?.getAttribute('aria-label')).toBe('More actions for Yard');
  });

  it('should open the level, and a new one, in an editor and log failures', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { el, list, openEditor, fixture } = await render({ levels: [{ name: 'Yard' }] });
    el.querySelector<HTMLButtonElement>('.row .open')!.click();
    expect(openEditor).toHaveBeenLastCalledWith(itemOf(list, 'Yard').id);
    openEditor.mockRejectedValueOnce('no window');
    list.newLevel();
    await settle(fixture);
    expect(openEditor).toHaveBeenLastCalledWith(null);
    expect(error).toHaveBeenCalledWith("Couldn't open a level editor window.", 'no window');
  });

  it('should open the slot dialog with the level and the list, the focus back on its button', async () => {
    const { el, dialog } = await render({ levels: [{ name: 'Yard' }, { name: 'Moat', slot: 4 }] });
    const slot = el.querySelectorAll<HTMLButtonElement>('.row .slot')[1];
    slot.click();
    expect(dialog.opened[0].component).toBe(SlotDialog);
    const data = dialog.opened[0].config?.['data'] as { level: LevelListItem; levels: LevelListItem[] };
    expect(data.level.name).toBe('Yard');
    expect(data.levels.length).toBe(2);
    expect(dialog.opened[0].config?.['restoreFocus']).toBe(slot);
  });
});

describe('the first-run help', () => {
  it('should want the help with levels and none in the game', async () => {
    const { list } = await render({ levels: [{ name: 'Yard' }] });
    const help = TestBed.inject(GameHelpState);
    expect([help.showing(), help.decided()]).toEqual([true, true]);
    expect(list.helpShows()).toBe(true);
  });

  it.each([
    ['no levels', [], null],
    ['a level in the game', [{ name: 'Yard', slot: 2 }], 'done'],
  ])('should not want it with %s', async (_, levels, setting) => {
    await render({ levels });
    const help = TestBed.inject(GameHelpState);
    expect([help.showing(), help.decided()]).toEqual([false, true]);
    expect(localStorage.getItem('vqz.gameHelp')).toBe(setting);
  });

  it('should end for good when a level gets a slot', async () => {
    const { store, list, fixture } = await render({ levels: [{ name: 'Yard' }] });
    await store.setSlot(id(1), 3);
    list.load();
    await settle(fixture);
    await store.setSlot(id(1), null);
    list.load();
    await settle(fixture);
    expect(list.helpWanted()).toBe(false);
    expect(localStorage.getItem('vqz.gameHelp')).toBe('done');
  });

  it('should not start under an open dialog, but stay when one opens over it', async () => {
    const first = await render({ levels: [{ name: 'Yard' }] });
    first.dialog.service.open(class {});
    await settle(first.fixture);
    expect(first.list.helpShows()).toBe(true);
    first.fixture.destroy();
    TestBed.resetTestingModule();

    const dialog = fakeDialog();
    dialog.service.open(class {});
    const store = browserLevelStore({ storage: memoryStorage(), window: null });
    await store.save(sampleLevel({ id: id(1) }));
    TestBed.configureTestingModule({
      providers: [
        { provide: LEVEL_STORE, useValue: store },
        { provide: MatDialog, useValue: dialog.service },
        { provide: LEVEL_TRANSFER, useValue: {} },
        { provide: LEVELS_IN_EDITORS, useValue: { watch: () => () => {} } },
      ],
    });
    const fixture = TestBed.createComponent(MyLevels);
    await settle(fixture);
    expect(fixture.componentInstance.helpShows()).toBe(false);
    dialog.opened[0].close();
    await settle(fixture);
    expect(fixture.componentInstance.helpShows()).toBe(true);
  });

  it('should tell the page it is off and decided when the list goes', async () => {
    const { fixture } = await render({ levels: [{ name: 'Yard' }] });
    fixture.destroy();
    const help = TestBed.inject(GameHelpState);
    expect([help.showing(), help.decided()]).toEqual([false, true]);
  });
});

describe('the level actions', () => {
  it('should duplicate under the name of a copy, count it and say so', async () => {
    const { list, store, levelMade, snacks } = await render({ levels: [{ name: 'x'.repeat(100) }] });
    await list.duplicate(list.shown()[0]);
    const all = await store.list();
    const copy = all.find((l) => l.id !== id(1))!;
    expect(isLevelId(copy.id)).toBe(true);
    expect(copy.name).toBe('x'.repeat(93) + ' (copy)');
    expect(levelMade).toHaveBeenCalledWith('duplicate');
    expect(snacks.texts()).toEqual([`Duplicated as “${copy.name}”`]);
  });

  it('should say when a duplicate fails', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { list, store, snacks } = await render({ levels: [{ name: 'Yard' }] });
    vi.spyOn(store, 'save').mockRejectedValue('disk full');
    await list.duplicate(list.shown()[0]);
    expect(error).toHaveBeenCalledWith("Couldn't duplicate the level.", 'disk full');
    expect(snacks.texts()).toEqual(["Couldn't duplicate the level."]);
  });

  it('should take a level out of the game and say so', async () => {
    const { list, store, snacks } = await render({ levels: [{ name: 'Moat', slot: 3 }] });
    await list.removeFromGame(list.shown()[0]);
    expect((await store.list())[0].slot).toBeNull();
    expect(snacks.texts()).toEqual(['Removed “Moat” from the game']);
  });

  it('should delete through the confirmation dialog, telling an open level apart', async () => {
    const { list, store, dialog, fixture, el } = await render({ levels: [{ name: 'Yard' }] });
    const deleting = list.delete(list.shown()[0]);
    expect(dialog.opened[0].component).toBe(ConfirmationDialog);
    const data = dialog.opened[0].config?.['data'] as ConfirmationData;
    expect(data).toMatchObject({
      title: 'Delete level',
      itemName: 'Yard',
      description: "This level will be deleted from this computer. This can't be undone.",
      confirmLabel: 'Delete',
      failureMessage: "Couldn't delete the level. Try again.",
      restoreFocus: false,
    });
    const remove = vi.spyOn(store, 'delete');
    remove.mockRejectedValueOnce(new LevelOpen());
    await expect(data.action!()).resolves.toBe('This level is open in an editor. Close it, then delete the level.');
    remove.mockRejectedValueOnce('database locked');
    await expect(data.action!()).rejects.toBe('database locked');
    await expect(data.action!()).resolves.toBeNull();
    const focus = vi.spyOn(el.querySelector('.heading') as HTMLElement, 'focus');
    dialog.opened[0].close(true);
    await deleting;
    await settle(fixture);
    expect(focus).toHaveBeenCalled();
    expect(await store.list()).toEqual([]);
  });

  it('should not delete a level open in an editor', async () => {
    const { list, dialog } = await render({ levels: [{ name: 'Yard' }], inEditors: [id(1)] });
    await list.delete(list.shown()[0]);
    expect(dialog.opened).toEqual([]);
  });

  it('should claim the clipboard at once with the export text still on its way', async () => {
    const { list, transfer, log, snacks, store, fixture } = await render({ levels: [{ name: 'Yard' }] });
    list.copyJson(list.shown()[0]);
    expect(transfer.copy).toHaveBeenCalledTimes(1);
    const given = (transfer.copy as ReturnType<typeof vi.fn>).mock.calls[0][0];
    expect(given).toBeInstanceOf(Promise);
    await expect(given).resolves.toBe(exportText((await store.get(id(1))).content));
    await settle(fixture);
    expect(log.write).toHaveBeenCalledWith('info', `level ${id(1)} copied as JSON`);
    expect(snacks.texts()).toEqual(['Copied to clipboard']);
  });

  it('should say when copying fails', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { list, snacks, fixture } = await render({ levels: [{ name: 'Yard' }], transfer: { copy: () => Promise.reject('denied') } });
    list.copyJson(list.shown()[0]);
    await settle(fixture);
    expect(error).toHaveBeenCalledWith("Couldn't copy the level.", 'denied');
    expect(snacks.texts()).toEqual(["Couldn't copy the level."]);
  });

  it('should save the export text under the level file name', async () => {
    const { list, transfer, store, fixture } = await render({ levels: [{ name: 'Café Ünïcode ✓ 2' }] });
    list.saveToFile(list.shown()[0]);
    await settle(fixture);
    expect(transfer.saveFile).toHaveBeenCalledWith(exportText((await store.get(id(1))).content), 'café-ünïcode-2.json', {
      title: 'Save level',
      kind: 'Level (JSON)',
    });
  });
});

describe('importing files', () => {
  const good = (name: string) => exportText(sampleLevel({ name }));

  it('should store the good files and show the problems of the others', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const files: PickedFile[] = [
      { name: 'big.json', error: 'too_large' },
      { name: 'notes.json', text: 'not json' },
      { name: 'yard.json', text: good('Yard') },
      { name: 'gone.json', error: 'unreadable' },
      { name: 'future.json', text: JSON.stringify({ format: 3 }) },
    ];
    const { list, dialog, store, levelMade, transfer } = await render({ transfer: { pickFiles: vi.fn(async () => files) } });
    const run = list.importFiles();
    await flushPromises(40);
    expect(transfer.pickFiles).toHaveBeenCalledWith({ title: 'Import levels', kind: 'Level (JSON)' });
    expect(dialog.opened[0].component).toBe(ImportProblems);
    expect(dialog.opened[0].config?.['data']).toEqual({
      imported: ['Yard'],
      failed: [
        { name: 'big.json', why: 'invalid' },
        { name: 'notes.json', why: 'invalid' },
        { name: 'gone.json', why: 'unreadable' },
        { name: 'future.json', why: 'newer' },
      ],
    });
    dialog.opened[0].close();
    await run;
    expect((await store.list()).map((l) => l.name)).toEqual(['Yard']);
    expect(levelMade).toHaveBeenCalledTimes(1);
    expect(error).not.toHaveBeenCalled();
  });

  it.each([
    ['one level', ['Yard'], 'Imported “Yard”'],
    ['two levels', ['Yard', 'Moat'], 'Imported 2 levels'],
  ])('should say so in a snack bar when %s came in whole', async (_, levelNames, text) => {
    const files = levelNames.map((n) => ({ name: `${n}.json`, text: good(n) }));
    const { list, snacks, dialog } = await render({ transfer: { pickFiles: vi.fn(async () => files) } });
    await list.importFiles();
    expect(snacks.texts()).toEqual([text]);
    expect(dialog.opened).toEqual([]);
  });

  it('should count a file that fails to store as failed', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const store = browserLevelStore({ storage: memoryStorage(), window: null });
    vi.spyOn(store, 'save').mockRejectedValue('quota');
    const { list, dialog } = await render({ store, transfer: { pickFiles: vi.fn(async () => [{ name: 'a.json', text: good('A') }]) } });
    void list.importFiles();
    await flushPromises(40);
    expect(dialog.opened[0].config?.['data']).toEqual({ imported: [], failed: [{ name: 'a.json', why: 'failed' }] });
    expect(error).toHaveBeenCalledWith("Couldn't import a picked file.", 'quota');
  });

  it('should run one import at a time, and say when the files could not be picked', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    let fail: (e: unknown) => void = () => {};
    const pickFiles = vi.fn(() => new Promise<PickedFile[]>((_, reject) => (fail = reject)));
    const { list, snacks } = await render({ transfer: { pickFiles } });
    const first = list.importFiles();
    await list.importFiles();
    expect(pickFiles).toHaveBeenCalledTimes(1);
    fail('no dialog');
    await first;
    expect(error).toHaveBeenCalledWith("Couldn't pick the level files.", 'no dialog');
    expect(snacks.texts()).toEqual(["Couldn't open the level files."]);
    expect(list.importing()).toBe(false);
  });

  it('should end quietly when nothing was picked', async () => {
    const { list, snacks, dialog } = await render();
    await list.importFiles();
    expect(snacks.texts()).toEqual([]);
    expect(dialog.opened).toEqual([]);
  });
});
