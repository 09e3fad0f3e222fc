import { wheelPixels, wheelStep } from './wheel';

describe('the wheel', () => {
  /** Runs deltas (in pixels) from a zero remainder: the steps of each and the remainder left. */
  function run(deltas: number[]): { steps: number[]; remainder: number } {
    let remainder = 0;
    const steps = deltas.map((d) => {
      const out = wheelStep(remainder, d);
      remainder = out.remainder;
      return out.steps;
    });
    return { steps, remainder };
  }

  it.each([
    ['three downward 40s zoom out one step at the third', [40, 40, 40], [0, 0, -1], 20],
    ['an upward 30 after them restarts the remainder', [40, 40, 40, -30], [0, 0, -1, 0], -30],
    ['one click down zooms out one step', [100], [-1], 0],
    ['a 250 click zooms out two and keeps 50', [250], [-2], 50],
    ['upward clicks zoom in', [-60, -60], [0, 1], -20],
    ['a turn back after a remainder drops it', [90, -90], [0, 0], -90],
  ])('should step: %s', (_, deltas, steps, remainder) => {
    const out = run(deltas);
    expect(out.steps.map((s) => s + 0)).toEqual(steps);
    expect(out.remainder).toBeCloseTo(remainder, 12);
  });

  it.each([
    [0, 120, 120],
    [1, 3, 100],
    [1, -6, -200],
    [2, 1, 100],
    [2, -0.5, -50],
  ])('should read mode %s with delta %s as %s pixels', (mode, delta, pixels) => {
    expect(wheelPixels(delta, mode)).toBeCloseTo(pixels, 12);
  });

  it('should make three lines one step', () => {
    expect(run([1, 1, 1].map((d) => wheelPixels(d, 1))).steps).toEqual([0, 0, -1]);
  });
});
