import { describe, expect, it } from 'vitest';

import type { FrameClock } from '../frame/frame-loop';
import { FRAME_MEASURE, measured, measuredFrames } from './timing-marks';

describe('timing marks', () => {
  it('should record a measure only when on, and answer the pass either way', () => {
    performance.clearMeasures('pass');
    expect(measured('pass', () => 1, false)).toBe(1);
    expect(performance.getEntriesByName('pass')).toHaveLength(0);
    expect(measured('pass', () => 2, true)).toBe(2);
    expect(performance.getEntriesByName('pass')).toHaveLength(1);
  });

  it('should measure each frame the clock runs, at once or later, and leave the clock alone when off', () => {
    performance.clearMeasures(FRAME_MEASURE);
    const pending: (() => void)[] = [];
    const clock: FrameClock = {
      now: () => 0,
      frame: (run) => (pending.push(run), () => {}),
      frameNow: (run) => run(),
      after: () => () => {},
    };
    expect(measuredFrames(clock, false)).toBe(clock);
    let drawn = 0;
    measuredFrames(clock, true).frame(() => drawn++);
    expect(performance.getEntriesByName(FRAME_MEASURE)).toHaveLength(0);
    pending[0]();
    expect(drawn).toBe(1);
    expect(performance.getEntriesByName(FRAME_MEASURE)).toHaveLength(1);
    measuredFrames(clock, true).frameNow(() => drawn++);
    expect(drawn).toBe(2);
    expect(performance.getEntriesByName(FRAME_MEASURE)).toHaveLength(2);
  });
});
