import { levelBounds } from '../level-bounds';
import { sunForHour } from '../sun';
import { fillAim, lightReach, sunAim } from './light-fit';

describe('light fit', () => {
  const oneCell = levelBounds({ x: 0, y: 0, columns: 1, rows: 1 }, [1]);

  it('should reach 0.5 √2 + 1 + 2 for one cell with top 1, from height 0', () => {
    expect(oneCell).toEqual({ xMin: -0.5, xMax: 0.5, yMin: -0.5, yMax: 0.5, zMin: 0, zMax: 1 });
    expect(lightReach(oneCell)).toBeCloseTo(0.5 * Math.SQRT2 + 3, 12);
    expect(lightReach(oneCell)).toBeCloseTo(3.707, 3);
  });

  it('should give a level of floors alone no height', () => {
    expect(levelBounds({ x: 2, y: 3, columns: 4, rows: 5 }, [0])).toEqual({
      xMin: 1.5,
      xMax: 5.5,
      yMin: -7.5,
      yMax: -2.5,
      zMin: 0,
      zMax: 0,
    });
  });

  it.each([
    // hour, horizontal direction of the fill from the target
    [6, [-Math.SQRT1_2, -Math.SQRT1_2]],
    [12, [0, -1]],
    [18, [Math.SQRT1_2, -Math.SQRT1_2]],
  ])('should bring the fill at %s from the right side, 15° up', (hour, [hx, hy]) => {
    const aim = fillAim(sunForHour(hour), oneCell);
    const c15 = Math.cos((15 * Math.PI) / 180);
    expect(aim.direction[0]).toBeCloseTo(hx * c15, 9);
    expect(aim.direction[1]).toBeCloseTo(hy * c15, 9);
    expect(aim.direction[2]).toBeCloseTo(Math.sin((15 * Math.PI) / 180), 9);
    const r = lightReach(oneCell);
    expect(aim.position[0]).toBeCloseTo(aim.direction[0] * 2 * r, 9);
    expect(aim.target).toEqual([0, 0, 0]);
  });

  it('should light at the base intensities when the stops are 0, and less at 6', () => {
    expect(sunAim(sunForHour(16.5), oneCell).intensity).toBeCloseTo(2.5, 12);
    expect(fillAim(sunForHour(16.5), oneCell).intensity).toBeCloseTo(1.125, 12);
    expect(sunAim(sunForHour(6), oneCell).intensity).toBeCloseTo(1.604, 3);
  });

  it('should fit the shadow box and its bias to the reach', () => {
    const r = lightReach(oneCell);
    const aim = sunAim(sunForHour(6), oneCell);
    expect([aim.extent, aim.near, aim.far]).toEqual([r, r, 3 * r + 1]);
    expect(aim.normalBias).toBe(0.02);
    expect(aim.radius).toBeCloseTo(1 + 8 * 0.26, 12);
    const big = levelBounds({ x: 0, y: 0, columns: 99, rows: 99 }, [36]);
    expect(sunAim(sunForHour(12), big).normalBias).toBeCloseTo(
      ((2 * lightReach(big)) / 2048) * 1.5,
      12,
    );
  });
});
