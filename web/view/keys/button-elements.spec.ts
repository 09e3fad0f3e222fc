import { describe, expect, it, vi } from 'vitest';

import { ButtonElements, type ButtonRecord } from './button-elements';

const record = (key: string, label = `button ${key}`): ButtonRecord => ({ key, label });

function group() {
  const element = document.createElement('div');
  const write = vi.fn((e: HTMLElement, r: ButtonRecord, _before: ButtonRecord | null) =>
    e.setAttribute('aria-label', r.label),
  );
  return { element, write, buttons: new ButtonElements(element, write) };
}

const shown = (element: HTMLElement) =>
  [...element.children].map((b) => [
    b.getAttribute('data-key'),
    b.getAttribute('aria-label'),
    b.getAttribute('aria-pressed'),
  ]);

describe('ButtonElements', () => {
  it('should keep the elements of kept records and write only new and changed ones, in the records order', () => {
    const { element, write, buttons } = group();
    const [a, b, c] = [record('a'), record('b'), record('c')];
    buttons.show([a, b, c]);
    const [ea, , ec] = [...element.children];
    write.mockClear();
    const b2 = record('b', 'changed');
    const d = record('d');
    buttons.show([d, a, b2, c]);
    expect(shown(element)).toEqual([
      ['d', 'button d', 'false'],
      ['a', 'button a', 'false'],
      ['b', 'changed', 'false'],
      ['c', 'button c', 'false'],
    ]);
    expect(write.mock.calls.map(([, r, before]) => [r.key, before?.label ?? null])).toEqual([
      ['d', null],
      ['b', 'button b'],
    ]);
    expect([element.children[1], element.children[3]]).toEqual([ea, ec]);
    buttons.show([c, a]);
    expect(shown(element).map(([key]) => key)).toEqual(['c', 'a']);
    expect(buttons.elements).toEqual([ec, ea]);
    expect([ea.parentElement === element, buttons.recordOf(ea), buttons.recordOf(element)]).toEqual(
      [true, a, null],
    );
  });

  it('should mark pressed buttons, new ones too, and unmark those left out', () => {
    const { element, buttons } = group();
    buttons.show([record('a'), record('b')]);
    buttons.press(new Set(['a', 'c']));
    buttons.show([record('a'), record('b'), record('c')]);
    expect(shown(element).map(([key, , pressed]) => [key, pressed])).toEqual([
      ['a', 'true'],
      ['b', 'false'],
      ['c', 'true'],
    ]);
    buttons.press(new Set(['b']));
    expect(shown(element).map(([, , pressed]) => pressed)).toEqual(['false', 'true', 'false']);
  });
});
