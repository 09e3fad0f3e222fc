import { describe, expect, it } from 'vitest';

import { buttonTexts, keyRows, type PickKind } from './mouse-help';

describe('the mouse help', () => {
  it('should name each button for the state', () => {
    const state = (
      picking: boolean,
      pickKind: PickKind | null,
      replace = false,
      carrying = false,
    ) => ({
      picking,
      pickKind,
      replace,
      carrying,
    });
    const cases: [ReturnType<typeof state>, (string | null)[]][] = [
      [state(false, null), ['Click to select', 'Drag to rotate', 'Drag to pan, click for menu']],
      [
        state(true, 'current'),
        ['Click to put, drag to lay', 'Drag to rotate', 'Drag to pan, click to cancel'],
      ],
      [
        state(true, 'block'),
        ['Click to put, drag to paint', 'Drag to rotate', 'Drag to pan, click to cancel'],
      ],
      [
        state(true, 'empty'),
        ['Click to remove, drag to clear', 'Drag to rotate', 'Drag to pan, click to cancel'],
      ],
      [state(true, 'object'), ['Click to put', 'Drag to rotate', 'Drag to pan, click to cancel']],
      [
        state(true, 'object', true),
        [
          'Click to put, hold Shift to force replace',
          'Drag to rotate',
          'Drag to pan, click to cancel',
        ],
      ],
      [state(true, 'block', false, true), ['Confirm', null, null]],
    ];
    for (const [s, texts] of cases) expect(buttonTexts(s)).toEqual(texts);
  });

  it('should list the keys that apply', () => {
    const all = { rotate: true, recolor: true, item: true, quickSelect: true };
    expect(keyRows({ ...all, carrying: true }).map((r) => r.key)).toEqual(['Esc']);
    expect(keyRows({ ...all, carrying: false }).map((r) => `${r.key} ${r.text}`)).toEqual([
      'R Rotate',
      'C Change color',
      'D Duplicate',
      'Backspace Remove',
      'Q Quick select',
    ]);
    expect(
      keyRows({ rotate: false, recolor: false, item: false, quickSelect: false, carrying: false }),
    ).toEqual([]);
  });
});
