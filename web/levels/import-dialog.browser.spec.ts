import { TestBed } from '@angular/core/testing';
import { MATERIAL_ANIMATIONS } from '@angular/material/core';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { page, userEvent } from 'vitest/browser';

import { UsageStats } from '../privacy/usage-stats';
import { clearOverlays, dialogHost, loadIconFont, screenshotBothThemes, settle } from '../testing/dialog-page';
import { sampleLevel } from '../testing/levels';
import { openImportDialog } from './import-dialog';
import { openImportProblems, type ImportOutcome } from './import-problems';
import { LEVEL_STORE } from './level-store';
import type { LevelContent, LevelRecord } from './rules';
import { exportText } from './transfer';

beforeAll(async () => {
  await loadIconFont();
  await page.viewport(1000, 800);
});

afterEach(() => {
  clearOverlays();
  TestBed.resetTestingModule();
  vi.restoreAllMocks();
});

function setUp(save: (content: LevelContent) => Promise<LevelRecord>) {
  const levelMade = vi.fn();
  TestBed.configureTestingModule({
    providers: [
      { provide: MATERIAL_ANIMATIONS, useValue: { animationsDisabled: true } },
      { provide: LEVEL_STORE, useValue: { save: vi.fn(save) } },
      { provide: UsageStats, useValue: { levelMade } },
    ],
  });
  return { levelMade, ...dialogHost() };
}

const stored = async (content: LevelContent): Promise<LevelRecord> => ({ id: content.id, content, createdAt: '', updatedAt: '' });

function openImport(save = stored) {
  const host = setUp(save);
  let result: LevelRecord | undefined | 'open' = 'open';
  void openImportDialog(host.fixture.componentInstance.dialog).then((r) => (result = r));
  const pane = () => document.querySelector('app-import-dialog') as HTMLElement;
  const field = () => pane().querySelector('textarea')!;
  const importButton = () => pane().querySelector<HTMLButtonElement>('button[type="submit"]')!;
  const error = () => pane().querySelector('[role="alert"]');
  return { ...host, pane, field, importButton, error, result: () => result, step: () => settle(host.fixture) };
}

describe('the import dialog', () => {
  it('should start on the field, with Import disabled while the text is blank', async () => {
    const d = openImport();
    await d.step();
    expect(d.pane().querySelector('h2')?.textContent).toBe('Import level JSON');
    expect(document.activeElement).toBe(d.field());
    expect(d.field().id).toMatch(/^import-field-\d+$/);
    expect(d.field().rows).toBe(10);
    expect(d.field().spellcheck).toBe(false);
    expect(d.pane().querySelector('mat-label')?.textContent).toBe('Level JSON');
    expect(d.importButton().disabled).toBe(true);
    await userEvent.type(d.field(), '   ');
    await d.step();
    expect(d.importButton().disabled).toBe(true);
    await userEvent.keyboard('{Enter}');
    await d.step();
    expect(d.result()).toBe('open');
    expect((document.querySelector('.cdk-overlay-pane') as HTMLElement).style.width).toBe('560px');
    await screenshotBothThemes(d.fixture, 'import-dialog');
  });

  it.each([
    ['text that is no level', 'not a level', "That isn't a level's JSON. Copy all of it and try again."],
    ['a newer level', JSON.stringify({ format: 3, name: 'Future' }), 'That level is from a newer version of Tessaloom. Update the app to import it.'],
  ])('should refuse %s with its error, tied to the field', async (_, text, message) => {
    const d = openImport();
    await d.step();
    await userEvent.fill(d.field(), text);
    await d.step();
    d.importButton().click();
    await d.step();
    expect(d.error()?.textContent?.trim()).toBe(message);
    expect(d.error()?.id).toBe(`${d.field().id}-error`);
    expect(d.field().getAttribute('aria-describedby')).toContain(`${d.field().id}-error`);
    expect(d.field().getAttribute('aria-invalid')).toBe('true');
    expect(d.result()).toBe('open');
    await screenshotBothThemes(d.fixture, `import-dialog-error-${text.length}`);
    await userEvent.type(d.field(), ' ');
    await d.step();
    expect(d.error()).toBeNull();
  });

  it('should store the pasted level, count it and close with the record', async () => {
    const d = openImport();
    await d.step();
    await userEvent.fill(d.field(), exportText(sampleLevel({ name: 'Pasted' })));
    await d.step();
    d.importButton().click();
    await d.step();
    const result = d.result() as LevelRecord;
    expect(result.content.name).toBe('Pasted');
    expect(result.id).not.toBe(sampleLevel().id);
    expect(d.levelMade).toHaveBeenCalledWith('import');
  });

  it('should say when storing fails and stay', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const d = openImport(() => Promise.reject('quota'));
    await d.step();
    await userEvent.fill(d.field(), exportText(sampleLevel()));
    await d.step();
    d.importButton().click();
    await d.step();
    expect(d.error()?.textContent?.trim()).toBe("Couldn't import the level. Try again.");
    expect(error).toHaveBeenCalledWith("Couldn't import the level.", 'quota');
    expect(d.field().readOnly).toBe(false);
  });

  it('should count its ids up per dialog', async () => {
    const d = openImport();
    await d.step();
    const first = Number(d.field().id.split('-').at(-1));
    clearOverlays();
    TestBed.resetTestingModule();
    const e = openImport();
    await e.step();
    expect(Number(e.field().id.split('-').at(-1))).toBe(first + 1);
  });
});

describe('the import problems dialog', () => {
  function openProblems(outcome: ImportOutcome) {
    const host = setUp(stored);
    let closed = false;
    void openImportProblems(host.fixture.componentInstance.dialog, outcome).then(() => (closed = true));
    const pane = () => document.querySelector('app-import-problems') as HTMLElement;
    return { ...host, pane, closed: () => closed, step: () => settle(host.fixture) };
  }

  it.each([
    [
      'one failed file and nothing imported',
      { imported: [], failed: [{ name: 'big.json', why: 'invalid' as const }] },
      "Couldn't import big.json",
      null,
      [['big.json', "It isn't a level's JSON: it's missing what a level needs, or it's damaged."]],
    ],
    [
      'two failed files and one imported',
      { imported: ['Yard'], failed: [{ name: 'a.json', why: 'newer' as const }, { name: 'b.json', why: 'unreadable' as const }] },
      "Couldn't import 2 files",
      'Imported “Yard”',
      [
        ['a.json', "It's from a newer version of Tessaloom. Update the app to import it."],
        ['b.json', "It couldn't be read."],
      ],
    ],
    [
      'a failed save and two imported',
      { imported: ['Yard', 'Moat'], failed: [{ name: 'c.json', why: 'failed' as const }] },
      "Couldn't import c.json",
      'Imported 2 levels',
      [['c.json', "It couldn't be saved. Try again."]],
    ],
  ])('should show %s', async (_, outcome, title, imported, lines) => {
    const d = openProblems(outcome);
    await d.step();
    expect(d.pane().querySelector('h2')?.textContent).toBe(title);
    expect(d.pane().querySelector('.imported')?.textContent ?? null).toBe(imported);
    expect([...d.pane().querySelectorAll('li')].map((li) => [li.querySelector('.file')?.textContent, li.querySelector('.why')?.textContent])).toEqual(lines);
    expect(document.querySelector('mat-dialog-container')?.getAttribute('role')).toBe('alertdialog');
    expect(document.activeElement?.textContent?.trim()).toBe('OK');
    expect((document.querySelector('.cdk-overlay-pane') as HTMLElement).style.width).toBe('480px');
    await screenshotBothThemes(d.fixture, `import-problems-${outcome.failed.length}-${outcome.imported.length}`);
    (document.activeElement as HTMLElement).click();
    await d.step();
    expect(d.closed()).toBe(true);
  });
});
