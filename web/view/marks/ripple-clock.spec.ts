import { releaseRipple, rippleFrame, startRipple, type RippleClock } from './ripple-clock';

/** Runs frames at the given times; a number calls `start(held)` or `release` in between. */
type Step = number | { start: boolean } | 'release';

function run(steps: readonly Step[]): (number | null | boolean)[] {
  let clock: RippleClock | null = null;
  const out: (number | null | boolean)[] = [];
  for (const step of steps) {
    if (step === 'release') {
      const before = clock;
      clock = releaseRipple(clock);
      out.push(clock !== before);
    } else if (typeof step === 'object') clock = startRipple(clock, step.start);
    else if (clock !== null) {
      const frame = rippleFrame(clock, step);
      clock = frame?.clock ?? null;
      out.push(frame === null ? null : +frame.strength.toFixed(6));
    } else out.push(null);
  }
  return out;
}

describe('the undo ripple clock', () => {
  it.each([
    [
      'a quick undo ripples for 335 ms in all',
      [{ start: false }, 1000, 1110, 1222.5, 1334, 1335, 1400],
      [1, 1, 0.5, 0.000059, null, null],
    ],
    [
      'a held ripple stays until released, then fades from its next frame',
      [{ start: true }, 0, 5000, 'release', 6000, 6112.5, 6225],
      [1, 1, true, 1, 0.5, null],
    ],
    [
      'releasing an unheld ripple does nothing',
      [{ start: false }, 0, 'release', 110],
      [1, false, 1],
    ],
    [
      'a second start keeps the first start time',
      [{ start: false }, 0, 100, { start: false }, 222.5, 335],
      [1, 1, 0.5, null],
    ],
    [
      'a second, held start holds a fading ripple at full strength',
      [{ start: false }, 0, 200, { start: true }, 400, 'release', 450, 562.5, 675],
      [1, 0.648, 1, true, 1, 0.5, null],
    ],
  ] as const)('%s', (_, steps, expected) => {
    expect(run(steps as readonly Step[])).toEqual(expected);
  });
});
