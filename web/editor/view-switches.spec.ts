import { afterEach, describe, expect, it } from 'vitest';

import { readViewSwitches, writeViewSwitch, type ViewSwitch } from './view-switches';

afterEach(() => localStorage.clear());

const keys: Record<ViewSwitch, string> = {
  shadows: 'vqz.editorShadows',
  waterEffect: 'vqz.editorWater',
  guides: 'vqz.editorGuides',
  moveControls: 'vqz.editorMove',
  scaleControls: 'vqz.editorScale',
};

describe('the view switches', () => {
  // On unless "off", but the move controls, which are off unless "on".
  it.each([
    { stored: null, on: true, move: false },
    { stored: 'on', on: true, move: true },
    { stored: 'off', on: false, move: false },
    { stored: 'yes', on: true, move: false },
    { stored: '', on: true, move: false },
  ])('should read each switch stored as $stored', ({ stored, on, move }) => {
    for (const name of Object.keys(keys) as ViewSwitch[]) {
      localStorage.clear();
      if (stored !== null) localStorage.setItem(keys[name], stored);
      const expected = name === 'moveControls' ? move : on;
      expect(readViewSwitches()[name], name).toBe(expected);
    }
  });

  it('should write each switch as "on" or "off" and read it back', () => {
    for (const name of Object.keys(keys) as ViewSwitch[]) {
      writeViewSwitch(name, false);
      expect(localStorage.getItem(keys[name])).toBe('off');
      expect(readViewSwitches()[name]).toBe(false);
      writeViewSwitch(name, true);
      expect(localStorage.getItem(keys[name])).toBe('on');
      expect(readViewSwitches()[name]).toBe(true);
    }
  });
});
