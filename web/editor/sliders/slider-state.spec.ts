import { signal } from '@angular/core';
import { describe, expect, it } from 'vitest';

import { SliderState } from './slider-state';

type Step =
  | ['input', number]
  | ['change', number]
  | ['release']
  | ['cancel']
  /** The page takes a reported change as the level's new value. */
  | ['level', number];

interface Row {
  case: string;
  steps: Step[];
  /** What the page heard, in order. */
  heard: string[];
  shown: number;
}

function run(steps: Step[]) {
  const level = signal(12);
  const heard: string[] = [];
  const state = new SliderState(() => level(), {
    sliding: (v) => heard.push(`sliding ${v}`),
    changed: (v) => {
      heard.push(`changed ${v}`);
      level.set(v);
    },
  });
  const shownAfter: number[] = [];
  for (const step of steps) {
    if (step[0] === 'input') state.input(step[1]);
    else if (step[0] === 'change') state.change(step[1]);
    else if (step[0] === 'release') state.release();
    else if (step[0] === 'cancel') state.cancel();
    else level.set(step[1]);
    shownAfter.push(state.shown());
  }
  return { heard, shown: state.shown(), shownAfter };
}

describe('SliderState over event sequences', () => {
  const rows: Row[] = [
    {
      case: 'a drag released at a new value',
      steps: [['input', 12.5], ['input', 13], ['release'], ['change', 13]],
      heard: ['sliding 12.5', 'sliding 13', 'sliding null', 'changed 13'],
      shown: 13,
    },
    {
      // The browser fires no change when the value ends where it began.
      case: "a drag released at the level's value",
      steps: [['input', 13], ['input', 12], ['release']],
      heard: ['sliding 13', 'sliding 12', 'sliding null'],
      shown: 12,
    },
    {
      case: 'a pointer cancel during a drag',
      steps: [['input', 14], ['cancel']],
      heard: ['sliding 14', 'sliding null'],
      shown: 12,
    },
    {
      case: 'losing the focus during a drag',
      steps: [['input', 9], ['input', 8], ['cancel']],
      heard: ['sliding 9', 'sliding 8', 'sliding null'],
      shown: 12,
    },
    {
      case: 'a release while the value still differs (its change follows)',
      steps: [['input', 15], ['release']],
      heard: ['sliding 15'],
      shown: 15,
    },
    {
      case: 'two key steps, each an input and a change',
      steps: [
        ['input', 12.25],
        ['change', 12.25],
        ['input', 12.5],
        ['change', 12.5],
      ],
      heard: [
        'sliding 12.25',
        'sliding null',
        'changed 12.25',
        'sliding 12.5',
        'sliding null',
        'changed 12.5',
      ],
      shown: 12.5,
    },
    {
      case: "a change to the level's own value",
      steps: [['change', 12]],
      heard: [],
      shown: 12,
    },
    {
      case: 'a cancel and a release with nothing moving',
      steps: [['cancel'], ['release']],
      heard: [],
      shown: 12,
    },
    {
      case: 'the level changing elsewhere while nothing moves',
      steps: [['level', 7]],
      heard: [],
      shown: 7,
    },
  ];

  it.each(rows)('should handle $case', ({ steps, heard, shown }) => {
    const outcome = run(steps);
    expect(outcome.heard).toEqual(heard);
    expect(outcome.shown).toBe(shown);
  });

  it('should show the moving value while it moves, and the level after a cancel', () => {
    expect(run([['input', 13], ['input', 14], ['cancel']]).shownAfter).toEqual([13, 14, 12]);
  });
});
