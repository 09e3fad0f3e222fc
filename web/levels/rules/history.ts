/** The stored undo history's shape. */
import { isPlainObject } from './keys';

/**
 * Whether the value has the shape of a stored history: `steps`, each with a
 * `state` and a whole `step` from 0, numbered one after the other, and a
 * whole `cursor`. The cursor's range is not judged here.
 */
export function isStoredHistory(value: unknown): boolean {
  if (
    !isPlainObject(value) ||
    !Array.isArray(value['steps']) ||
    !Number.isSafeInteger(value['cursor'])
  ) {
    return false;
  }
  let previous: number | null = null;
  for (const step of value['steps']) {
    if (!isPlainObject(step) || !Object.hasOwn(step, 'state')) return false;
    const n = step['step'];
    if (!Number.isSafeInteger(n) || (n as number) < 0) return false;
    if (previous !== null && n !== previous + 1) return false;
    previous = n as number;
  }
  return true;
}
