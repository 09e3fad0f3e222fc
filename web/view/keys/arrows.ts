/** Which cell each arrow key steps to, from the camera's yaw. */
import type { Cell } from '../../editor/document/public-api';

export type ArrowKey = 'ArrowUp' | 'ArrowDown' | 'ArrowLeft' | 'ArrowRight';

export const ARROW_KEYS: readonly ArrowKey[] = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight'];

export function isArrowKey(key: string): key is ArrowKey {
  return (ARROW_KEYS as readonly string[]).includes(key);
}

/**
 * The yaw snapped to the nearest quarter turn. Orbits don't wrap the yaw, so
 * it may be any number of degrees, negative too.
 */
export function quarterTurn(yaw: number): 0 | 1 | 2 | 3 {
  const q = Math.round(yaw / 90);
  return (((q % 4) + 4) % 4) as 0 | 1 | 2 | 3;
}

const ROUND = (v: number) => Math.round(v) + 0;

/** At yaw 0 Up is north (row − 1) and Right is east (column + 1). */
export function arrowSteps(yaw: number): Readonly<Record<ArrowKey, Cell>> {
  const t = (quarterTurn(yaw) * Math.PI) / 2;
  const up = { x: ROUND(-Math.sin(t)), y: ROUND(-Math.cos(t)) };
  const right = { x: ROUND(Math.cos(t)), y: ROUND(-Math.sin(t)) };
  return {
    ArrowUp: up,
    ArrowDown: { x: -up.x + 0, y: -up.y + 0 },
    ArrowRight: right,
    ArrowLeft: { x: -right.x + 0, y: -right.y + 0 },
  };
}
