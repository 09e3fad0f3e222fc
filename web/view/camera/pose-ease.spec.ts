import { EASE_MS, easedPose, wrapDegrees, type PoseEase } from './pose-ease';

describe('wrapDegrees', () => {
  it.each([
    [20, 20],
    [-340, 20],
    [180, -180],
    [-180, -180],
    [540, -180],
    [359, -1],
  ])('should wrap %s into %s', (d, wrapped) => expect(wrapDegrees(d)).toBe(wrapped));
});

describe('PoseEase', () => {
  const ease: PoseEase = {
    from: { yaw: 350, pitch: 30, zoom: 1, pan: [0, 0], fitAngle: 30 },
    to: { yaw: 10, pitch: 70, zoom: 4, pan: [2, -4], fitAngle: 70 },
    start: 1000,
  };

  it('should turn from 350° to 10° the short way, by +20°, and zoom by equal factors', () => {
    let last = 350;
    for (const t of [10, 40, 80, 125, 170, 220, 249]) {
      const { pose, done } = easedPose(ease, 1000 + t);
      expect(done).toBe(false);
      expect(pose.yaw).toBeGreaterThan(last);
      expect(pose.yaw).toBeLessThan(370);
      last = pose.yaw;
      // The share of the turn done is the share of the zoom's factor done.
      const e = (pose.yaw - 350) / 20;
      expect(Math.log(pose.zoom) / Math.log(4)).toBeCloseTo(e, 12);
      expect(pose.pitch).toBeCloseTo(30 + 40 * e, 12);
      expect(pose.fitAngle).toBeCloseTo(30 + 40 * e, 12);
      expect(pose.pan[0]).toBeCloseTo(2 * e, 12);
      // Out of a cubic: fast at first, settling at the end.
      expect(e).toBeCloseTo(1 - (1 - t / EASE_MS) ** 3, 12);
    }
  });

  it('should end exactly on the target at 250 ms and after', () => {
    for (const t of [250, 400]) {
      const { pose, done } = easedPose(ease, 1000 + t);
      expect(done).toBe(true);
      expect(pose).toEqual(ease.to);
    }
  });

  it('should stand at the start at its first instant', () => {
    expect(easedPose(ease, 1000).pose).toEqual(ease.from);
  });
});
