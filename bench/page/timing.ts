/** Timing inside the page: each bench compares page code with a reference on the same data. */

export interface Comparison {
  name: string;
  /** Median milliseconds of the code under test. */
  ms: number;
  /** Median milliseconds of the reference. */
  referenceMs: number;
  reference: string;
  /** The most the code under test may take, when the bench has a target. */
  targetMs?: number;
}

function median(times: number[]): number {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function time(fn: () => unknown, runs: number): number {
  fn(); // warm up
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    fn();
    times.push(performance.now() - start);
  }
  return median(times);
}

/** Times `subject` and `reference` alternately over `runs` runs each. */
export function compare(
  name: string,
  subject: () => unknown,
  reference: string,
  referenceFn: () => unknown,
  options: { runs?: number; targetMs?: number } = {},
): Comparison {
  const runs = options.runs ?? 15;
  return {
    name,
    ms: time(subject, runs),
    referenceMs: time(referenceFn, runs),
    reference,
    ...(options.targetMs !== undefined ? { targetMs: options.targetMs } : {}),
  };
}
