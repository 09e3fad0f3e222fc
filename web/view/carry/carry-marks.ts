/**
 * Where a carry's red marks are drawn. A section's or group's colliding
 * blocks are drawn with the carried group, so they move with it; an
 * object's refused cell, or a region's, is a cell of the level.
 */
import type { RefusedMark } from '../marks/overlay';
import type { CarryStep } from './carry-step';

/** The red marks of a refused target: on the level, and on the carried blocks. */
export interface CarryMarks {
  readonly level: readonly RefusedMark[];
  readonly carried: readonly RefusedMark[];
}

export const NO_MARKS: CarryMarks = Object.freeze({ level: [], carried: [] });

export function carryMarks(step: Pick<CarryStep, 'carry' | 'marks'>): CarryMarks {
  if (step.marks.length === 0) return NO_MARKS;
  return step.carry.kind === 'wall'
    ? { level: [], carried: step.marks }
    : { level: step.marks, carried: [] };
}
