import { Location } from '@angular/common';
import { Component, ErrorHandler, effect } from '@angular/core';
import { TestBed, type ComponentFixture } from '@angular/core/testing';
import { MATERIAL_ANIMATIONS } from '@angular/material/core';
import { MatIconRegistry } from '@angular/material/icon';
import { ActivatedRoute, convertToParamMap } from '@angular/router';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { page, userEvent } from 'vitest/browser';

import { ICON_FONT_SET } from '../core/app.config';
import { CLOSE_GUARD } from '../core/close-guard';
import { LevelNotFound } from '../levels/level-errors';
import { LEVEL_STORE, type LevelStore } from '../levels/level-store';
import type { HistoryChanges, LevelContent, LevelObject, LevelRecord } from '../levels/rules';
import { UsageStats } from '../privacy/usage-stats';
import { flushPromises } from '../testing/fake-shell';
import { clearOverlays, loadIconFont, settle } from '../testing/dialog-page';
import { LevelView } from '../view/level-view';
import { LEVEL_RENDERER } from '../view/render/level-renderer';
import { SCREENSHOTS } from '../view/screenshots';
import { blankRenderer } from '../view/testing/blank-renderer';
import { ASK_CONFIRMATION } from './autosave/ask-discard';
import { EditorSave, UNTITLED } from './autosave/editor-save';
import { SAVE_TASK } from './autosave/save-task';
import { levelFromDraft, spotOf, type Draft } from './document/public-api';
import * as edits from './edits/public-api';
import { Editor } from './editor';
import { EDITOR_HOLDS_LEVEL, HOME_ACTIVATED } from './editor-windows';
import { loadPaletteColors, type PaletteColors } from './palette/public-api';

/** The view as the page sees it: every input it was given, in order, and its outputs to emit. */
@Component({ selector: 'app-level-view', template: '' })
class StubView extends LevelView {
  readonly seen: Record<string, unknown[]> = {};
  constructor() {
    super();
    const record = (name: string, read: () => unknown) =>
      effect(() => (this.seen[name] ??= []).push(read()));
    record('sun', () => this.sun());
    record('fog', () => this.fog());
    record('angle', () => this.angle());
    record('canUndo', () => this.canUndo());
    record('jumped', () => this.jumped());
    record('pick', () => this.pick());
    record('color', () => this.color());
  }
}

const id = '0190a1b2-c3d4-7e5f-8a6b-7c8d9e0f1a2b';
const object = (kind: LevelObject['kind'], x: number, y: number, extra = {}): LevelObject => ({
  kind,
  x,
  y,
  z: 0,
  facing: 'south',
  ...extra,
});

/** A 4 × 3 void level: floors, a tech wall of two blocks, a hero, a goblin and a red crystal. */
const yard: LevelContent = {
  format: 2,
  id,
  name: 'Yard',
  size: { columns: 4, rows: 3 },
  empty: 'void',
  sun: 12,
  fog: 20,
  camera: 50,
  blocks: [
    { top: 0, rows: ['cccc', 'cccc', 'cccc'] },
    { top: 1, rows: ['TT  ', '    ', '    '] },
  ],
  objects: [
    object('warrior', 0, 2),
    object('goblin', 2, 1),
    object('crystal', 3, 2, { color: 'red' }),
  ],
};

/** A water level with three objects that only water holds: a lily pad, a current and a skipping stone. */
const pond: LevelContent = {
  ...yard,
  name: 'Pond',
  empty: 'water',
  blocks: [{ top: 0, rows: ['cc  ', 'cc  ', 'cc  '] }],
  objects: [
    object('warrior', 0, 0),
    object('lily-pad', 2, 0),
    object('current', 3, 1, { facing: 'east' }),
    object('skip-stone', 2, 2),
  ],
};

interface Store {
  levels: Map<string, LevelContent>;
  saved: { content: LevelContent; change: HistoryChanges | null | undefined }[];
  failing: boolean;
  opening: Promise<void> | null;
}

function fakeStore(level: LevelContent | null): Store & Partial<LevelStore> {
  const store: Store = {
    levels: new Map(level ? [[level.id, level]] : []),
    saved: [],
    failing: false,
    opening: null,
  };
  const record = (content: LevelContent): LevelRecord => ({
    id: content.id,
    content,
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
  });
  return Object.assign(store, {
    save: vi.fn(async (content: LevelContent, change?: HistoryChanges | null) => {
      if (store.failing) throw new Error('database is locked');
      store.saved.push({ content, change });
      store.levels.set(content.id, content);
      return record(content);
    }),
    get: vi.fn(async (levelId: string) => {
      if (store.opening) await store.opening;
      const content = store.levels.get(levelId);
      if (!content) throw new LevelNotFound();
      return record(content);
    }),
    history: vi.fn(async () => null),
    onChange: vi.fn(() => () => {}),
  });
}

interface SetUp {
  level?: LevelContent | null;
  /** The answer to every question; null opens the real dialog. */
  answer?: boolean | null;
  opening?: Promise<void>;
  failing?: boolean;
  /** Hosts the page's own view instead of the recording stub. */
  ownView?: boolean;
}

beforeAll(async () => {
  await loadIconFont();
  await page.viewport(1280, 800);
});

afterEach(() => {
  clearOverlays();
  TestBed.resetTestingModule();
  localStorage.clear();
  document.body.replaceChildren();
});

async function setUp({
  level = yard,
  answer = false,
  opening,
  failing = false,
  ownView = false,
}: SetUp = {}) {
  const store = fakeStore(level);
  if (opening) store.opening = opening;
  store.failing = failing;
  const asked: { title: string; description: string; itemName?: string }[] = [];
  const location = {
    path: () => `/editor/${id}`,
    replaceState: vi.fn(),
    // The dialogs close when the address changes.
    subscribe: () => ({ unsubscribe: () => {} }),
  };
  TestBed.configureTestingModule({
    providers: [
      { provide: MATERIAL_ANIMATIONS, useValue: { animationsDisabled: true } },
      { provide: LEVEL_STORE, useValue: store },
      { provide: EDITOR_HOLDS_LEVEL, useValue: async () => {} },
      { provide: HOME_ACTIVATED, useValue: () => () => {} },
      { provide: SCREENSHOTS, useValue: null },
      // The page's own view, drawing nothing: software WebGL would take seconds a frame.
      { provide: LEVEL_RENDERER, useValue: () => blankRenderer() },
      { provide: UsageStats, useValue: { levelMade: vi.fn() } },
      // A save's round works a microtask later here, not after a frame: the page's edits are what these tests follow.
      { provide: SAVE_TASK, useValue: (run: () => void) => queueMicrotask(run) },
      { provide: Location, useValue: location },
      { provide: CLOSE_GUARD, useValue: { install: () => () => {}, close: vi.fn(async () => {}) } },
      { provide: ActivatedRoute, useValue: { snapshot: { paramMap: convertToParamMap({ id }) } } },
      ...(answer === null
        ? []
        : [
            {
              provide: ASK_CONFIRMATION,
              useValue: async (data: (typeof asked)[number]) => {
                asked.push(data);
                return answer;
              },
            },
          ]),
    ],
  });
  if (!ownView)
    TestBed.overrideComponent(Editor, {
      remove: { imports: [LevelView] },
      add: { imports: [StubView] },
    });
  TestBed.inject(MatIconRegistry).setDefaultFontSetClass(ICON_FONT_SET);
  const fixture = TestBed.createComponent(Editor);
  document.body.append(fixture.nativeElement);
  await settle(fixture);
  const root: HTMLElement = fixture.nativeElement;
  const save = fixture.debugElement.injector.get(EditorSave);
  const view = () =>
    fixture.debugElement.query((d) => d.componentInstance instanceof StubView)
      ?.componentInstance as StubView;
  return { fixture, root, store, save, asked, view, settle: () => settle(fixture) };
}

type Page = Awaited<ReturnType<typeof setUp>>;

const spotAt = (d: Draft, kind: string) => spotOf(d.objects.find((o) => o.kind === kind)!);
const text = (root: HTMLElement) => root.textContent!.replace(/\s+/g, ' ');
const key = (k: string, init: KeyboardEventInit = {}) =>
  document.body.dispatchEvent(
    new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true, ...init }),
  );

interface OutputRow {
  output: string;
  level?: LevelContent;
  payload(d: Draft): unknown;
  expected(d: Draft, colors: PaletteColors): Draft;
}

const rect = (x: number, y: number, columns: number, rows: number) => ({ x, y, columns, rows });
const section = { cell: { x: 0, y: 0 }, top: 1 };
const members = (d: Draft) =>
  [
    { kind: 'object', spot: spotAt(d, 'goblin') },
    { kind: 'section', ...section },
  ] as const;

const outputRows: OutputRow[] = [
  {
    output: 'fillAt',
    payload: () => ({ rect: rect(0, 1, 2, 1), tile: 'tech', top: 1 }),
    expected: (d, c) => edits.fillRect(d, rect(0, 1, 2, 1), 'tech', 1, c.tech),
  },
  {
    output: 'removeSlab',
    payload: () => ({ rect: rect(0, 0, 4, 1), z: 1 }),
    expected: (d) => edits.clearSlabRect(d, rect(0, 0, 4, 1), 1),
  },
  {
    output: 'raise',
    payload: () => ({ rect: rect(0, 0, 2, 1), z: 1, by: 1 }),
    expected: (d) => edits.raiseRect(d, rect(0, 0, 2, 1), 1, 1),
  },
  {
    output: 'moveRegion',
    payload: () => ({ rect: rect(0, 0, 2, 1), z: 1, by: { x: 0, y: 1 } }),
    expected: (d) => edits.moveRect(d, rect(0, 0, 2, 1), 1, { x: 0, y: 1 }),
  },
  {
    output: 'pasteCells',
    payload: (d) => ({ clip: edits.copyRect(d, rect(0, 0, 2, 1), 1), at: { x: 2, y: 0, z: 1 } }),
    expected: (d) =>
      edits.pasteClip(d, edits.copyRect(d, rect(0, 0, 2, 1), 1)!, { x: 2, y: 0, z: 1 }),
  },
  {
    output: 'place',
    payload: () => ({
      kind: 'boulder',
      at: { x: 1, y: 2, z: 0, layer: 'standing' },
      color: 'grey',
    }),
    expected: (d) =>
      edits.placeElement(d, 'boulder', { x: 1, y: 2, z: 0, layer: 'standing' }, 'grey'),
  },
  {
    output: 'layCurrents',
    level: pond,
    payload: () => [{ x: 3, y: 0, facing: 'south' }],
    expected: (d) => edits.layCurrentPath(d, [{ x: 3, y: 0, facing: 'south' }]),
  },
  {
    output: 'move',
    payload: (d) => ({ from: spotAt(d, 'goblin'), to: { x: 2, y: 2, z: 0, layer: 'standing' } }),
    expected: (d) =>
      edits.moveObjectTo(d, spotAt(d, 'goblin'), { x: 2, y: 2, z: 0, layer: 'standing' }),
  },
  {
    output: 'duplicate',
    // The copy as it is to stand: the goblin one cell further south.
    payload: (d) => ({ ...d.objects.find((o) => o.kind === 'goblin')!, y: 2 }),
    expected: (d) =>
      edits.duplicateObjectAt(d, { ...d.objects.find((o) => o.kind === 'goblin')!, y: 2 }),
  },
  {
    output: 'turn',
    payload: (d) => ({ cell: spotAt(d, 'goblin'), by: 1 }),
    expected: (d) => edits.turnObjectBy(d, spotAt(d, 'goblin'), 1),
  },
  {
    output: 'recolor',
    payload: (d) => ({ cell: spotAt(d, 'crystal'), color: 'blue' }),
    expected: (d) => edits.recolorObjectTo(d, spotAt(d, 'crystal'), 'blue'),
  },
  {
    output: 'remove',
    payload: (d) => spotAt(d, 'goblin'),
    expected: (d) => edits.removeObjectAt(d, spotAt(d, 'goblin')),
  },
  {
    output: 'moveBlocks',
    payload: () => ({ ...section, by: { x: 0, y: 1 } }),
    expected: (d) => edits.moveSectionBy(d, section.cell, 1, { x: 0, y: 1 }),
  },
  {
    output: 'duplicateBlocks',
    payload: () => ({ ...section, by: { x: 2, y: 0 } }),
    expected: (d) => edits.duplicateSectionBy(d, section.cell, 1, { x: 2, y: 0 }),
  },
  {
    output: 'replaceBlocks',
    payload: () => ({ ...section, kind: 'cathedral' }),
    expected: (d, c) => edits.replaceSectionLook(d, section.cell, 1, 'cathedral', c.tech),
  },
  {
    output: 'recolorBlocks',
    payload: () => ({ ...section, color: 'rust' }),
    expected: (d) => edits.recolorSectionTo(d, section.cell, 1, 'rust'),
  },
  {
    output: 'removeBlocks',
    payload: () => section,
    expected: (d) => edits.removeSectionAt(d, section.cell, 1),
  },
  {
    output: 'stretchBlocks',
    payload: () => ({ ...section, side: 'south', by: 1 }),
    expected: (d) => edits.stretchSectionBy(d, section.cell, 1, 'south', 1),
  },
  ...(
    [
      [
        'move',
        { kind: 'move', by: { x: 0, y: 1 } },
        (d: Draft) => edits.moveGroupBy(d, members(d), { x: 0, y: 1 }),
      ],
      [
        'duplicate',
        { kind: 'duplicate', by: { x: 0, y: 1 } },
        (d: Draft) => edits.duplicateGroupBy(d, members(d), { x: 0, y: 1 }),
      ],
      ['remove', { kind: 'remove' }, (d: Draft) => edits.removeGroupAll(d, members(d))],
      ['turn', { kind: 'turn', by: 1 }, (d: Draft) => edits.turnGroupBy(d, members(d), 1)],
      [
        'recolor',
        { kind: 'recolor', color: 'rust' },
        (d: Draft) => edits.recolorGroupTo(d, members(d), 'rust'),
      ],
    ] as const
  ).map(([name, edit, expected]): OutputRow => ({
    output: `groupEdit ${name}`,
    payload: (d) => ({ members: members(d), edit }),
    expected,
  })),
];

async function emit(p: Page, output: string, payload?: unknown) {
  const name = output.split(' ')[0];
  (p.view() as unknown as Record<string, { emit(v: unknown): void }>)[name].emit(payload);
  await flushPromises();
  await p.settle();
}

describe('the editor page turns the view outputs into edits', () => {
  it.each(outputRows)(
    'should apply $output to the present draft as one undo step and one save',
    async ({ output, level = yard, payload, expected }) => {
      const p = await setUp({ level });
      const before = p.save.draft();
      const want = expected(before, loadPaletteColors());
      expect(want, 'the row should change the level').not.toBe(before);
      await emit(p, output, payload(before));
      expect(p.save.draft()).toEqual(want);
      expect(p.store.saved.map((s) => s.content)).toEqual([levelFromDraft(want, id, UNTITLED)]);
      expect(p.view().slabs()).toBe(p.save.draft().slabs);
      expect(p.view().objects()).toBe(p.save.draft().objects);
      // One step: a single undo brings the opened level back.
      key('z');
      await p.settle();
      expect(p.save.draft()).toEqual(before);
      expect(p.save.canUndo()).toBe(false);
    },
  );

  it("should take neither the page's own paste event nor a paste without cells as an edit", async () => {
    const p = await setUp();
    const errors = vi.spyOn(TestBed.inject(ErrorHandler), 'handleError');
    // A middle click on Linux sends the page a paste event, which bubbles through the view.
    p.root
      .querySelector('app-level-view')!
      .dispatchEvent(
        new ClipboardEvent('paste', { bubbles: true, clipboardData: new DataTransfer() }),
      );
    await p.settle();
    await emit(p, 'pasteCells', undefined);
    await emit(p, 'pasteCells', { at: { x: 0, y: 0, z: 1 } });
    expect(errors).not.toHaveBeenCalled();
    expect(p.store.saved).toEqual([]);
    expect(p.save.canUndo()).toBe(false);
  });

  it('should leave a refused edit without a step or a save', async () => {
    const p = await setUp();
    await emit(p, 'remove', { x: 1, y: 0, z: 0, layer: 'standing' });
    await emit(p, 'fillAt', { rect: rect(0, 0, 1, 1), tile: 'cobblestone', top: 40 });
    expect(p.store.saved).toEqual([]);
    expect(p.save.canUndo()).toBe(false);
  });
});

describe('the pick', () => {
  it('should put a placed hero down from the hand, and keep it picked when the placing was refused', async () => {
    const p = await setUp();
    p.view().pick.set('pull');
    await p.settle();
    // On the wall's top there is room, but 20 cells away there is none.
    await emit(p, 'place', { kind: 'pull', at: { x: 20, y: 20, z: 3, layer: 'standing' } });
    expect(p.store.saved).toEqual([]);
    expect(p.view().pick()).toBe('pull');
    await emit(p, 'place', { kind: 'pull', at: { x: 1, y: 2, z: 0, layer: 'standing' } });
    expect(p.store.saved.length).toBe(1);
    expect(p.view().pick()).toBe(null);
    // An object that isn't a hero stays in the hand.
    p.view().pick.set('boulder');
    await emit(p, 'place', { kind: 'boulder', at: { x: 3, y: 0, z: 0, layer: 'standing' } });
    expect(p.store.saved.length).toBe(2);
    expect(p.view().pick()).toBe('boulder');
  });

  it('should give the view the remembered colour of a picked object kind with colours only', async () => {
    const p = await setUp();
    for (const [pick, color] of [
      ['crystal', 'rose'],
      ['tech', null],
      ['goblin', null],
    ] as const) {
      p.view().pick.set(pick);
      await p.settle();
      expect(p.view().color(), pick).toBe(color);
    }
  });

  it('should rewrite only the eyedropped slot that differs, and leave an unavailable pick alone', async () => {
    localStorage.setItem('vqz.paletteColors', JSON.stringify({ tech: 'rust', crystal: 'green' }));
    const p = await setUp();
    const stored = () => JSON.parse(localStorage.getItem('vqz.paletteColors')!);
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    await emit(p, 'eyedrop', { pick: 'tech', color: 'rust' });
    expect(setItem).not.toHaveBeenCalled();
    expect(p.view().pick()).toBe('tech');
    await emit(p, 'eyedrop', { pick: 'crystal', color: 'red' });
    expect(setItem).toHaveBeenCalledTimes(1);
    expect(stored()).toEqual({ ...loadPaletteColors(), tech: 'rust', crystal: 'red' });
    expect(p.view().pick()).toBe('crystal');
    expect(p.view().color()).toBe('red');
    // The palette shows the category that holds the pick.
    expect(p.root.querySelector('app-element-palette .title')!.textContent).toContain(
      'Game objects',
    );
    // A void level can't take a lily pad.
    await emit(p, 'eyedrop', { pick: 'lily-pad' });
    expect(p.view().pick()).toBe('crystal');
    expect(setItem).toHaveBeenCalledTimes(1);
    setItem.mockRestore();
  });

  it('should clear a pick that the level can no longer take', async () => {
    const p = await setUp({ level: { ...pond, objects: [object('warrior', 0, 0)] } });
    p.view().pick.set('lily-pad');
    await p.settle();
    p.root.querySelector<HTMLElement>('app-empty-look .look')!.click();
    await p.settle();
    [...document.querySelectorAll<HTMLElement>('[role=menuitemradio]')]
      .find((i) => i.textContent!.includes('Void'))!
      .click();
    await p.settle();
    expect(p.save.draft().empty).toBe('void');
    expect(p.view().pick()).toBe(null);
  });
});

describe('undo and redo', () => {
  it('should do nothing during a gesture, and raise jumped only when the history moved', async () => {
    const p = await setUp();
    const before = p.save.draft();
    await emit(p, 'remove', spotAt(before, 'goblin'));
    const after = p.save.draft();
    expect(p.view().canUndo()).toBe(true);

    await emit(p, 'gesture', true);
    expect(p.view().canUndo()).toBe(false);
    key('z');
    await emit(p, 'undo');
    await p.settle();
    expect(p.save.draft()).toBe(after);
    expect(p.view().jumped()).toBe(0);

    await emit(p, 'gesture', false);
    expect(p.view().canUndo()).toBe(true);
    key('z');
    await p.settle();
    expect(p.save.draft()).toEqual(before);
    expect(p.view().jumped()).toBe(1);
    expect(p.view().canRedo()).toBe(true);

    // Nothing left to undo: the history stays, and so does the counter.
    key('z');
    await emit(p, 'undo');
    expect(p.view().jumped()).toBe(1);
    await emit(p, 'redo');
    expect(p.save.draft()).toEqual(after);
    expect(p.view().jumped()).toBe(2);
    key('y');
    await p.settle();
    expect(p.view().jumped()).toBe(2);
    // One save per change and per move: the removal, the undo, the redo.
    expect(p.store.saved.length).toBe(3);
  });

  it('should undo with Control+Z in the name field, which types a plain Z', async () => {
    const p = await setUp();
    const field = p.root.querySelector<HTMLInputElement>('.name-input')!;
    field.focus();
    for (const name of ['Yard!', 'Yard!z']) {
      field.value = name;
      field.dispatchEvent(new Event('input'));
    }
    await p.settle();
    expect(
      field.dispatchEvent(
        new KeyboardEvent('keydown', { key: 'z', bubbles: true, cancelable: true }),
      ),
    ).toBe(true);
    expect(p.save.draft().name).toBe('Yard!z');
    const undone = field.dispatchEvent(
      new KeyboardEvent('keydown', { key: 'z', ctrlKey: true, bubbles: true, cancelable: true }),
    );
    await p.settle();
    expect(undone).toBe(false);
    expect(p.save.draft().name).toBe('Yard');
    expect(field.value).toBe('Yard');
  });
});

describe('the name field', () => {
  it('should cut a long name at 100 code points and write it back, and name an empty one when left', async () => {
    const p = await setUp();
    const field = p.root.querySelector<HTMLInputElement>('.name-input')!;
    field.focus();
    field.value = '𝒜'.repeat(99) + 'bc';
    field.dispatchEvent(new Event('input'));
    await p.settle();
    expect(field.value).toBe('𝒜'.repeat(99) + 'b');
    expect(p.store.saved.at(-1)!.content.name).toBe('𝒜'.repeat(99) + 'b');
    field.value = '   ';
    field.dispatchEvent(new Event('input'));
    field.blur();
    await p.settle();
    expect(field.value).toBe('Untitled level');
    expect(p.store.saved.at(-1)!.content.name).toBe('Untitled level');
    // The typing and the naming are one step.
    key('z');
    await p.settle();
    expect(p.save.draft().name).toBe('Yard');
  });
});

describe('the name field at its limit', () => {
  it('should refuse a letter typed into a full name and cut a paste to fit, keeping the rest and the caret', async () => {
    const full = 'a'.repeat(50) + 'b'.repeat(50);
    const p = await setUp({ level: { ...yard, name: full } });
    const field = p.root.querySelector<HTMLInputElement>('.name-input')!;
    const shown = () => [field.value, field.selectionStart, field.selectionEnd];
    field.focus();
    field.setSelectionRange(50, 50);
    await userEvent.keyboard('x');
    await p.settle();
    expect(shown()).toEqual([full, 50, 50]);

    // The clipboard gets ten characters from a field of its own.
    const source = document.createElement('input');
    source.value = '0123456789';
    document.body.append(source);
    source.select();
    await userEvent.copy();
    source.remove();
    field.focus();
    field.setSelectionRange(20, 20);
    await userEvent.paste();
    await p.settle();
    expect(shown()).toEqual([full, 20, 20]);
    expect(p.save.draft().name).toBe(full);

    // With room for five, the first five go in at the caret.
    field.setSelectionRange(10, 15);
    await userEvent.keyboard('{Backspace}');
    await userEvent.paste();
    await p.settle();
    const pasted = 'a'.repeat(10) + '01234' + 'a'.repeat(35) + 'b'.repeat(50);
    expect(shown()).toEqual([pasted, 15, 15]);
    expect(p.save.draft().name).toBe(pasted);
  });
});

describe('the header sliders', () => {
  it('should hand a live value to the view without a step, and make one when it comes to rest', async () => {
    const p = await setUp();
    const sun = p.root.querySelector<HTMLInputElement>('app-sun-slider input')!;
    expect(sun.value).toBe('12');
    expect(sun.getAttribute('aria-valuetext')).toMatch(/12:00/);
    sun.value = '13.5';
    sun.dispatchEvent(new Event('input'));
    await p.settle();
    expect(p.view().sun()).toBe(13.5);
    expect(p.save.draft().sun).toBe(12);
    expect(p.store.saved).toEqual([]);
    expect(p.save.canUndo()).toBe(false);
    sun.value = '14';
    sun.dispatchEvent(new Event('input'));
    sun.dispatchEvent(new Event('change'));
    await p.settle();
    expect(p.save.draft().sun).toBe(14);
    expect(p.store.saved.map((s) => s.content.sun)).toEqual([14]);
    expect(p.view().seen['sun']).toEqual([12, 13.5, 14]);
  });

  it('should put the thumb back when the moving value is dropped', async () => {
    const p = await setUp();
    const fog = p.root.querySelector<HTMLInputElement>('app-fog-slider input')!;
    fog.focus();
    fog.value = '60';
    fog.dispatchEvent(new Event('input'));
    await p.settle();
    expect(p.view().fog()).toBe(60);
    fog.blur();
    await p.settle();
    expect(fog.value).toBe('20');
    expect(p.view().fog()).toBe(20);
    expect(p.store.saved).toEqual([]);
  });
});

const lookButton = (p: Page) => p.root.querySelector<HTMLButtonElement>('app-empty-look .look')!;

async function chooseLook(p: Page, name: 'Void' | 'Water') {
  lookButton(p).click();
  await p.settle();
  [...document.querySelectorAll<HTMLElement>('[role=menuitemradio]')]
    .find((i) => i.textContent!.includes(name))!
    .click();
  await p.settle();
  await flushPromises();
  await p.settle();
}

describe('the empty look', () => {
  it('should switch a water level without water-only objects to void without asking', async () => {
    const p = await setUp({ level: { ...pond, objects: [object('warrior', 0, 0)] } });
    expect(lookButton(p).textContent).toContain('Empty space: Water');
    await chooseLook(p, 'Void');
    expect(p.asked).toEqual([]);
    expect(p.save.draft().empty).toBe('void');
    expect(lookButton(p).textContent).toContain('Empty space: Void');
    expect(p.store.saved.length).toBe(1);
  });

  it('should ask with the count before three objects go, and change nothing when refused', async () => {
    const p = await setUp({ level: pond, answer: false });
    await chooseLook(p, 'Void');
    expect(p.asked.length).toBe(1);
    expect(p.asked[0].title).toBe('Switch to Void?');
    expect(p.asked[0].itemName).toBe('Pond');
    expect(p.asked[0].description).toContain('(3 in all)');
    expect(p.save.draft().empty).toBe('water');
    expect(p.store.saved).toEqual([]);
  });

  it('should remove the objects when the switch is confirmed', async () => {
    const p = await setUp({ level: pond, answer: true });
    await chooseLook(p, 'Void');
    expect(p.save.draft().empty).toBe('void');
    expect(p.save.draft().objects.map((o) => o.kind)).toEqual(['warrior']);
    expect(p.store.saved.length).toBe(1);
  });

  it('should disable the button once a beach is placed, and show the note once per profile', async () => {
    const p = await setUp();
    const beach = { rect: rect(3, 0, 1, 1), tile: 'beach', top: 1 };
    await emit(p, 'fillAt', beach);
    expect(p.save.draft().empty).toBe('water');
    expect(lookButton(p).getAttribute('aria-disabled')).toBe('true');
    expect(lookButton(p).disabled).toBe(false);
    expect(localStorage.getItem('vqz.beachNote')).toBe('done');
    const note = () => p.root.querySelector<HTMLElement>('app-empty-look .note');
    expect(note()!.textContent).toContain('Beaches stand in water');
    // The announcer speaks a moment later.
    await expect
      .poll(() => document.querySelector('.cdk-live-announcer-element')?.textContent)
      .toContain('Beaches stand in water. While this level has a beach');
    // "Got it" hands the focus back to the button.
    note()!.querySelector<HTMLButtonElement>('.got-it')!.focus();
    note()!.querySelector<HTMLButtonElement>('.got-it')!.click();
    await p.settle();
    expect(note()).toBe(null);
    expect(document.activeElement).toBe(lookButton(p));
    // The tooltip says why.
    lookButton(p).dispatchEvent(new MouseEvent('mouseenter'));
    await expect
      .poll(async () => {
        await p.settle();
        return document.querySelector('.mat-mdc-tooltip')?.textContent;
      })
      .toContain('A beach needs water around it.');

    key('z');
    await p.settle();
    expect(lookButton(p).getAttribute('aria-disabled')).toBe(null);
    await emit(p, 'fillAt', beach);
    expect(note()).toBe(null);
  });
});

describe('the page states', () => {
  it('should show only the palette, the heading and Done while loading', async () => {
    let open!: () => void;
    const p = await setUp({ opening: new Promise((r) => (open = r)) });
    expect(p.root.getAttribute('aria-busy')).toBe('true');
    expect(p.root.querySelector('app-element-palette')).not.toBe(null);
    expect(p.root.querySelector('h1')!.textContent).toContain('Level editor');
    expect(p.root.querySelector('.done')!.textContent).toContain('Done');
    expect(p.root.querySelector('.name-input')).toBe(null);
    expect(p.root.querySelector('app-level-view')).toBe(null);
    expect(text(p.root)).not.toContain('Changes are auto-saved');
    open();
    await p.settle();
    expect(p.root.getAttribute('aria-busy')).toBe(null);
    expect(p.root.querySelector<HTMLInputElement>('.name-input')!.value).toBe('Yard');
    expect(text(p.root)).toContain('Changes are auto-saved');
  });

  it('should show the alert and Done for a missing level', async () => {
    const p = await setUp({ level: null });
    expect(p.root.querySelector('[role=alert]')!.textContent).toContain(
      "Couldn't open this level. It may have been deleted.",
    );
    expect(p.root.querySelector('.name-input')).toBe(null);
    expect(text(p.root)).not.toContain('Changes are auto-saved');
    expect(p.root.querySelector('.done')).not.toBe(null);
  });

  it('should say a save failed, hide the auto-save note, and save again on Try again', async () => {
    const p = await setUp({ failing: true });
    await emit(p, 'remove', spotAt(p.save.draft(), 'goblin'));
    expect(p.root.querySelector('.save-failed')!.textContent).toContain("Couldn't save the level.");
    expect(text(p.root)).not.toContain('Changes are auto-saved');
    p.store.failing = false;
    p.root.querySelector<HTMLButtonElement>('.save-failed button')!.click();
    await flushPromises();
    await p.settle();
    expect(p.root.querySelector('.save-failed')).toBe(null);
    expect(text(p.root)).toContain('Changes are auto-saved');
    expect(p.store.saved.length).toBe(1);
  });

  it('should mark the screenshot box disabled in a plain browser, with its tooltip', async () => {
    const p = await setUp();
    const box = p.root.querySelector<HTMLButtonElement>('app-screenshot-box .box')!;
    expect(box.getAttribute('aria-disabled')).toBe('true');
    expect(box.getAttribute('aria-label')).toBe('Add screenshot');
    box.dispatchEvent(new MouseEvent('mouseenter'));
    await expect
      .poll(async () => {
        await p.settle();
        return document.querySelector('.mat-mdc-tooltip')?.textContent;
      })
      .toContain('Adding a screenshot works in the desktop app');
  });
});

describe('the view switches', () => {
  it('should start from storage and write each change, without the view touching storage', async () => {
    localStorage.setItem('vqz.editorShadows', 'off');
    localStorage.setItem('vqz.editorMove', 'on');
    const p = await setUp();
    const v = p.view();
    expect([v.shadows(), v.waterEffect(), v.guides(), v.moveControls(), v.scaleControls()]).toEqual(
      [false, true, true, true, true],
    );
    expect(localStorage.getItem('vqz.editorWater')).toBe(null);
    v.shadows.set(true);
    v.scaleControls.set(false);
    await p.settle();
    expect(localStorage.getItem('vqz.editorShadows')).toBe('on');
    expect(localStorage.getItem('vqz.editorScale')).toBe('off');
    expect(localStorage.getItem('vqz.editorWater')).toBe(null);
  });
});

/** The page in both themes, for a person to look at against the layout it should have. */
async function screenshotPage(p: Page, name: string): Promise<void> {
  for (const theme of ['light', 'dark']) {
    document.documentElement.dataset['theme'] = theme;
    await p.settle();
    await page.screenshot({ path: `__screenshots__/editor-${name}-${theme}.png` });
  }
  delete document.documentElement.dataset['theme'];
}

describe('the page looked at', () => {
  it('should draw the ready, missing and failed pages, the beach note and the Void question', async () => {
    document.documentElement.style.setProperty('--app-frame', 'light-dark(#dde3ea, #2a2c2e)');
    try {
      const ready = await setUp({ ownView: true });
      await screenshotPage(ready, 'ready');
      const view = ready.fixture.debugElement.query((d) => d.componentInstance instanceof LevelView)
        .componentInstance as LevelView;
      view.fillAt.emit({ rect: rect(3, 0, 1, 1), tile: 'beach', top: 1 });
      await screenshotPage(ready, 'beach-note');
      TestBed.resetTestingModule();
      document.body.replaceChildren();

      const failed = await setUp({ ownView: true, failing: true });
      failed.save.change(
        edits.removeObjectAt(failed.save.draft(), spotAt(failed.save.draft(), 'goblin')),
      );
      await flushPromises();
      await screenshotPage(failed, 'save-failed');
      TestBed.resetTestingModule();
      document.body.replaceChildren();

      const missing = await setUp({ ownView: true, level: null });
      await screenshotPage(missing, 'missing');
      TestBed.resetTestingModule();
      document.body.replaceChildren();

      const question = await setUp({ ownView: true, level: pond, answer: null });
      lookButton(question).click();
      await question.settle();
      [...document.querySelectorAll<HTMLElement>('[role=menuitemradio]')]
        .find((i) => i.textContent!.includes('Void'))!
        .click();
      await question.settle();
      await flushPromises();
      await question.settle();
      expect(document.querySelector('app-confirmation-dialog')!.textContent).toContain(
        '(3 in all)',
      );
      await screenshotPage(question, 'void-question');
    } finally {
      document.documentElement.style.removeProperty('--app-frame');
    }
  });
});
