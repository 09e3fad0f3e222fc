import { describe, expect, it, vi } from 'vitest';

import { ButtonElements, RUN, RUN_CLASS, type ButtonRecord } from './button-elements';

const record = (key: string, label = `button ${key}`): ButtonRecord => ({ key, label });

function group() {
  const element = document.createElement('div');
  const write = vi.fn((e: HTMLElement, r: ButtonRecord, _before: ButtonRecord | null) =>
    e.setAttribute('aria-label', r.label),
  );
  return { element, write, buttons: new ButtonElements(element, write) };
}

const shown = (element: HTMLElement) =>
  [...element.querySelectorAll('button')].map((b) => [
    b.getAttribute('data-key'),
    b.getAttribute('aria-label'),
    b.getAttribute('aria-pressed'),
  ]);

describe('ButtonElements', () => {
  it('should keep the elements of kept records and write only new and changed ones, in the records order', () => {
    const { element, write, buttons } = group();
    const [a, b, c] = [record('a'), record('b'), record('c')];
    buttons.show([a, b, c]);
    const [ea, , ec] = [...element.querySelectorAll('button')];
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
    expect(buttons.elements.filter((_, i) => i % 2 === 1)).toEqual([ea, ec]);
    buttons.show([c, a]);
    expect(shown(element).map(([key]) => key)).toEqual(['c', 'a']);
    expect(buttons.elements).toEqual([ec, ea]);
    expect([element.contains(ea), buttons.recordOf(ea), buttons.recordOf(element)]).toEqual([
      true,
      a,
      null,
    ]);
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

  describe('runs', () => {
    const keys = (n: number, prefix = 'k') =>
      Array.from({ length: n }, (_, i) => record(`${prefix}${String(i).padStart(6, '0')}`));
    const runsOf = (element: HTMLElement) =>
      [...element.children].map((run) => {
        expect(run.className).toBe(RUN_CLASS);
        return run.childElementCount;
      });
    const half = RUN / 2;
    const first = keys(2 * RUN + half);

    it.each<{ what: string; edit: (r: ButtonRecord[]) => ButtonRecord[]; runs: number[] | null }>([
      { what: 'a first fill', edit: (r: ButtonRecord[]) => r, runs: [RUN, RUN, half] },
      {
        what: 'one added inside a run',
        edit: (r: ButtonRecord[]) => [...r.slice(0, 10), record('new'), ...r.slice(10)],
        runs: [RUN + 1, RUN, half],
      },
      {
        what: 'added at the end',
        edit: (r: ButtonRecord[]) => [...r, ...keys(RUN, 'z')],
        runs: [RUN, RUN, RUN, half],
      },
      {
        what: 'a whole run gone',
        edit: (r: ButtonRecord[]) => [...r.slice(0, RUN), ...r.slice(2 * RUN)],
        runs: [RUN, half],
      },
      {
        what: 'a run grown to twice its size',
        edit: (r: ButtonRecord[]) => [...r.slice(0, 5), ...keys(RUN, 'm'), ...r.slice(5)],
        runs: [RUN, RUN, RUN, half],
      },
      {
        what: 'the order turned around',
        edit: (r: ButtonRecord[]) => [...r].reverse(),
        runs: null,
      },
    ])('should keep the records order over runs of about RUN after $what', ({ edit, runs }) => {
      const { element, buttons } = group();
      buttons.show(first);
      const records = edit(first);
      buttons.show(records);
      expect(shown(element).map(([key]) => key)).toEqual(records.map((r) => r.key));
      expect(buttons.elements.map((e) => e.dataset['key'])).toEqual(records.map((r) => r.key));
      const sizes = runsOf(element);
      expect(sizes.reduce((a, b) => a + b, 0)).toBe(records.length);
      // Turned around, every button moves: then only the runs' bounds hold.
      if (runs === null) expect(sizes.every((n) => n > 0 && n < 2 * RUN)).toBe(true);
      else expect(sizes).toEqual(runs);
    });

    it('should touch no run but the one where a button came or went', async () => {
      const { element, buttons } = group();
      buttons.show(first);
      const touched = new Set<Node>();
      const seen = new MutationObserver((changes) => changes.forEach((c) => touched.add(c.target)));
      seen.observe(element, { childList: true, subtree: true });
      buttons.show([...first.slice(0, RUN + 3), record('new'), ...first.slice(RUN + 4)]);
      await Promise.resolve();
      seen.disconnect();
      expect([...touched]).toEqual([element.children[1]]);
    });
  });
});
