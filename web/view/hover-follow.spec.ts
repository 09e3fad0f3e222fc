import { describe, expect, it } from 'vitest';

import { hoverFollowsCamera } from './hover-follow';
import { POINTER_START, type Gesture } from './pointer';

describe('hoverFollowsCamera', () => {
  const over = { ...POINTER_START, point: { x: 40, y: 30 } };
  const orbiting = { ...over, gesture: { kind: 'camera' } as unknown as Gesture };
  it.each([
    ['a camera moved under a still pointer', 3, 4, over, true],
    ['the same camera as last time', 4, 4, over, false],
    ['no frame drawn yet', 0, 0, over, false],
    ['the pointer off the canvas', 3, 4, POINTER_START, false],
    ['a gesture running', 3, 4, orbiting, false],
  ] as const)('%s', (_, seen, version, state, follows) => {
    expect(hoverFollowsCamera(seen, version, state)).toBe(follows);
  });
});
