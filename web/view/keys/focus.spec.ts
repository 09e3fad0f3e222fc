import { afterEach, describe, expect, it, vi } from 'vitest';

import type { LevelObject } from '../../levels/rules';
import { placedObjects, placedSections } from './buttons';
import { focusAfterRender, focusInView, focusOf, type AfterRender } from './focus';
import { viewDraft } from './key-table';
import { NO_SELECTION } from './selection';

const HERO: LevelObject = { kind: 'warrior', x: 1, y: 0, z: 1, facing: 'south' };
const DRAFT = viewDraft(
  [
    { top: 0, rows: ['cc'] },
    { top: 1, rows: ['TT'] },
  ],
  { x: 0, y: 0, columns: 2, rows: 1 },
  'void',
  [HERO],
);
const objects = placedObjects(DRAFT);
const sections = placedSections(DRAFT);

function host(): HTMLElement {
  const el = document.createElement('div');
  el.tabIndex = 0;
  el.innerHTML = `
    <div role="group" aria-label="Blocks">
      <button data-key="0,0,1" data-top="1" data-cells="0,0 1,0"></button>
    </div>
    <div role="group" aria-label="Objects">
      <button data-key="1,0,1,standing" data-spot="1,0,1,standing"></button>
    </div>`;
  document.body.append(el);
  return el;
}

afterEach(() => document.body.replaceChildren());

describe('focusOf', () => {
  it('should read the view, its buttons and the rest of the page', () => {
    const view = host();
    const input = document.createElement('input');
    const overlay = document.createElement('div');
    overlay.className = 'cdk-overlay-container';
    overlay.append(document.createElement('button'));
    const other = document.createElement('button');
    document.body.append(input, overlay, other);
    const [section, object] = view.querySelectorAll('button');
    expect(focusOf(view, view)).toEqual({ kind: 'view' });
    expect(focusOf(object, view)).toEqual({
      kind: 'object-button',
      spot: { x: 1, y: 0, z: 1, layer: 'standing' },
    });
    expect(focusOf(section, view)).toEqual({
      kind: 'section-button',
      cell: { x: 0, y: 0 },
      top: 1,
    });
    expect(focusOf(input, view)).toEqual({ kind: 'text' });
    expect(focusOf(overlay.firstElementChild, view)).toEqual({ kind: 'overlay' });
    expect(focusOf(other, view)).toEqual({ kind: 'elsewhere' });
    expect(focusOf(null, view)).toEqual({ kind: 'elsewhere' });
  });
});

describe('focus after a render', () => {
  const base: AfterRender = {
    refocus: null,
    rememberedGone: false,
    focusOnBody: false,
    selection: NO_SELECTION,
    catchingUp: false,
  };
  it('should follow the pending target, or recover a focus that fell to the body', () => {
    const cases: [string, Partial<AfterRender>, string | null, unknown][] = [
      ['nothing pending', {}, null, null],
      [
        'a section button by any of its cells',
        { refocus: { kind: 'section', cell: { x: 1, y: 0 }, top: 1 } },
        '0,0,1',
        null,
      ],
      [
        'an object button by spot',
        { refocus: { kind: 'object', spot: { x: 1, y: 0, z: 1, layer: 'standing' } } },
        '1,0,1,standing',
        null,
      ],
      [
        'a button not there yet waits while catching up',
        {
          refocus: { kind: 'object', spot: { x: 0, y: 0, z: 1, layer: 'standing' } },
          catchingUp: true,
        },
        null,
        { kind: 'object', spot: { x: 0, y: 0, z: 1, layer: 'standing' } },
      ],
      [
        'then falls back to the view',
        { refocus: { kind: 'object', spot: { x: 0, y: 0, z: 1, layer: 'standing' } } },
        'view',
        null,
      ],
      [
        'a remade button gives the focus to the selected one',
        {
          rememberedGone: true,
          focusOnBody: true,
          selection: { kind: 'section', cell: { x: 0, y: 0 }, top: 1 },
        },
        '0,0,1',
        null,
      ],
      ['or to the view', { rememberedGone: true, focusOnBody: true }, 'view', null],
      ['not while the focus is elsewhere', { rememberedGone: true }, null, null],
    ];
    for (const [name, over, focus, keep] of cases) {
      const out = focusAfterRender({ ...base, ...over }, objects, sections);
      expect(out, name).toEqual({ focus, keep });
    }
  });

  it('should focus without scrolling', () => {
    const view = host();
    const object = view.querySelector<HTMLElement>('[data-spot]')!;
    const onButton = vi.spyOn(object, 'focus');
    const onView = vi.spyOn(view, 'focus');
    focusInView(view, '1,0,1,standing');
    expect(onButton).toHaveBeenCalledWith({ preventScroll: true });
    expect(document.activeElement).toBe(object);
    focusInView(view, 'gone');
    expect(onView).toHaveBeenCalledWith({ preventScroll: true });
  });
});
