import { describe, expect, it } from 'vitest';

import { EditHistory, historyDelta, type HistorySnapshot } from './edit-history';

const same = (a: string, b: string) => a === b;
const numbers = (h: EditHistory<string>) => h.steps.map((s) => s.step);
const states = (h: EditHistory<string>) => h.steps.map((s) => s.state);

function editedTimes(n: number): EditHistory<string> {
  const h = new EditHistory<string>('s0', same);
  for (let i = 1; i <= n; i++) h.change(`s${i}`);
  return h;
}

describe('EditHistory', () => {
  it('should start with step 0 and nothing to undo or redo', () => {
    const h = new EditHistory<string>('a', same);
    expect(h.steps).toEqual([{ step: 0, state: 'a' }]);
    expect([h.index, h.present, h.canUndo, h.canRedo, h.group]).toEqual([
      0,
      'a',
      false,
      false,
      null,
    ]);
    expect([h.undo(), h.redo()]).toEqual([false, false]);
  });

  it('should ignore a change to the present state and keep the snapshot', () => {
    const h = editedTimes(2);
    const before = h.snapshot;
    h.change('s2');
    h.change('s2', 'name');
    expect(h.snapshot).toBe(before);
  });

  it('should undo and redo one step at a time, each time with a new snapshot', () => {
    const h = editedTimes(2);
    const seen = new Set<HistorySnapshot<string>>([h.snapshot]);
    expect(h.undo()).toBe(true);
    seen.add(h.snapshot);
    expect([h.present, h.canUndo, h.canRedo]).toEqual(['s1', true, true]);
    expect(h.undo()).toBe(true);
    seen.add(h.snapshot);
    expect(h.undo()).toBe(false);
    expect(h.redo()).toBe(true);
    seen.add(h.snapshot);
    expect(h.present).toBe('s1');
    expect(seen.size).toBe(4);
  });

  it('should keep the last 100 steps of 150 changes, numbered 51 to 150', () => {
    const h = editedTimes(150);
    expect(h.steps.length).toBe(100);
    expect([h.steps[0].step, h.steps[99].step, h.index]).toEqual([51, 150, 99]);
    expect(historyDelta(null, h.snapshot)).toMatchObject({ first: 51, last: 150, cursor: 150 });
  });

  it('should share unchanged steps between snapshots', () => {
    const h = editedTimes(3);
    const before = h.snapshot;
    h.change('s4');
    before.steps.forEach((step, i) => expect(h.steps[i]).toBe(step));
    expect(
      Object.isFrozen(h.snapshot) && Object.isFrozen(h.steps) && Object.isFrozen(h.steps[0]),
    ).toBe(true);
  });

  it('should make one step of a group and none of a group that returns to its start', () => {
    const cases: { typed: string[]; steps: string[]; group: string | null }[] = [
      { typed: ['a', 'ab', 'abc'], steps: ['', 'abc'], group: 'name' },
      { typed: ['x', ''], steps: [''], group: null },
      { typed: ['a', 'ab', 'a', ''], steps: [''], group: null },
    ];
    for (const { typed, steps, group } of cases) {
      const h = new EditHistory<string>('', same);
      for (const text of typed) h.change(text, 'name');
      expect(states(h), typed.join(',')).toEqual(steps);
      expect(h.group).toBe(group);
      expect(numbers(h)).toEqual(steps.map((_, i) => i));
    }
  });

  it('should start a new step after the group ends, and replace the step while it lasts', () => {
    const h = new EditHistory<string>('', same);
    h.change('a', 'name');
    const step = h.steps[1];
    h.change('ab', 'name');
    expect(h.steps[1]).not.toBe(step);
    expect(h.steps[1].step).toBe(1);
    h.endGroup();
    h.change('abc', 'name');
    expect(states(h)).toEqual(['', 'ab', 'abc']);
    h.change('Untitled', null);
    expect(states(h)).toEqual(['', 'ab', 'abc', 'Untitled']);
  });

  it('should drop redo steps when a group step is replaced after an undo', () => {
    const h = new EditHistory<string>('', same);
    h.change('a', 'name');
    h.change('ab', 'name');
    h.undo();
    h.change('b', 'name');
    h.change('bc', 'name');
    expect(states(h)).toEqual(['', 'bc']);
    expect(h.canRedo).toBe(false);
  });

  it('should number a step after an undo from the present one, reusing the dropped numbers', () => {
    const h = editedTimes(5);
    const kept = h.snapshot;
    h.undo();
    h.undo();
    h.change('new');
    expect(numbers(h)).toEqual([0, 1, 2, 3, 4]);
    expect(h.canRedo).toBe(false);
    const delta = historyDelta(kept, h.snapshot);
    expect(delta).toEqual({ write: [{ step: 4, state: 'new' }], first: 0, last: 4, cursor: 4 });
  });

  it('should restore a snapshot as it is and end the group', () => {
    const h = new EditHistory<string>('', same);
    const other = editedTimes(3);
    other.undo();
    h.change('a', 'name');
    h.restore(other.snapshot);
    expect(h.snapshot).toBe(other.snapshot);
    expect([h.present, h.group, h.canRedo]).toEqual(['s2', null, true]);
  });
});

describe('historyDelta', () => {
  it('should write every step without a kept snapshot, only changed ones with one', () => {
    const h = editedTimes(2);
    expect(historyDelta(null, h.snapshot)).toEqual({
      write: [
        { step: 0, state: 's0' },
        { step: 1, state: 's1' },
        { step: 2, state: 's2' },
      ],
      first: 0,
      last: 2,
      cursor: 2,
    });
    const kept = h.snapshot;
    h.change('s3');
    expect(historyDelta(kept, h.snapshot)).toEqual({
      write: [{ step: 3, state: 's3' }],
      first: 0,
      last: 3,
      cursor: 3,
    });
  });

  it('should send an undo right after a save with no steps and the cursor one back', () => {
    const h = editedTimes(3);
    const kept = h.snapshot;
    h.undo();
    expect(historyDelta(kept, h.snapshot)).toEqual({ write: [], first: 0, last: 3, cursor: 2 });
  });

  it('should compare by identity, so an equal state in a new step is written', () => {
    const h = editedTimes(1);
    const kept = h.snapshot;
    h.undo();
    h.change('s1');
    expect(historyDelta(kept, h.snapshot).write).toEqual([{ step: 1, state: 's1' }]);
  });
});
