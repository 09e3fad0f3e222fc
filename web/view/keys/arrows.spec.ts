import { describe, expect, it } from 'vitest';

import { arrowSteps, quarterTurn } from './arrows';

describe('arrow steps', () => {
  it('should step by the yaw snapped to a quarter turn, at any yaw', () => {
    // yaw → Up, Right (Down and Left are their opposites)
    const cases: [number, [number, number], [number, number]][] = [
      [0, [0, -1], [1, 0]],
      [90, [-1, 0], [0, -1]],
      [180, [0, 1], [-1, 0]],
      [270, [1, 0], [0, 1]],
      [-90, [1, 0], [0, 1]],
      [450, [-1, 0], [0, -1]],
      [44, [0, -1], [1, 0]],
      [46, [-1, 0], [0, -1]],
      [-720, [0, -1], [1, 0]],
    ];
    for (const [yaw, up, right] of cases) {
      const steps = arrowSteps(yaw);
      expect([steps.ArrowUp.x, steps.ArrowUp.y], `Up at ${yaw}`).toEqual(up);
      expect([steps.ArrowRight.x, steps.ArrowRight.y], `Right at ${yaw}`).toEqual(right);
      expect([steps.ArrowDown.x, steps.ArrowDown.y]).toEqual([-up[0] + 0, -up[1] + 0]);
      expect([steps.ArrowLeft.x, steps.ArrowLeft.y]).toEqual([-right[0] + 0, -right[1] + 0]);
    }
  });

  it('should never give −0', () => {
    for (const yaw of [0, 90, 180, 270, -90, -180, 450, 1e6]) {
      for (const step of Object.values(arrowSteps(yaw))) {
        expect(Object.is(step.x, -0)).toBe(false);
        expect(Object.is(step.y, -0)).toBe(false);
      }
      expect([0, 1, 2, 3]).toContain(quarterTurn(yaw));
    }
  });
});
