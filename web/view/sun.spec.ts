import { fogFor, sunForHour, sunKeysAt, sunTable } from './sun';

describe('sunKeysAt and sunForHour', () => {
  // hour, the keys' hours, blend, stops, direction (where the Part fixes it)
  const cases: [number, number, number, number, number, readonly number[] | null][] = [
    [5, 6, 9, 0, 3.82 - 4.46, [0.8434, 0, 0.5373]],
    [6, 6, 9, 0, 3.82 - 4.46, [0.8434, 0, 0.5373]],
    [12, 12, 15, 0, 4.16 - 4.46, [0, 0.165, 0.9863]],
    [16.5, 16.5, 18, 0, 0, null],
    [18, 16.5, 18, 1, 4.42 - 4.46, [-0.8434, 0, 0.5373]],
    [19, 16.5, 18, 1, 4.42 - 4.46, [-0.8434, 0, 0.5373]],
  ];
  it.each(cases)('should blend the keys around %s', (hour, from, to, blend, stops, direction) => {
    const keys = sunKeysAt(hour);
    expect([keys.from.hour, keys.to.hour, keys.blend]).toEqual([from, to, blend]);
    const sun = sunForHour(hour);
    expect(sun.stops).toBeCloseTo(stops, 9);
    expect(Math.hypot(...sun.direction)).toBeCloseTo(1, 9);
    if (direction) sun.direction.forEach((v, i) => expect(v).toBeCloseTo(direction[i], 3));
    const key = blend === 0 ? keys.from : keys.to;
    expect(sun.color).toEqual(key.color);
    expect(sun.fog).toEqual(key.fog);
    expect(sun.shadowSoftness).toBeCloseTo(key.softness, 12);
  });

  it('should blend colours halfway between two keys', () => {
    const sun = sunForHour(15.75);
    expect(sun.color[2]).toBeCloseTo((0.808 + 0.51) / 2, 12);
    expect(sun.stops).toBeCloseTo((4.35 + 4.46) / 2 - 4.46, 12);
  });

  it('should read the shared table of six keys', () => {
    expect(sunTable.map((k) => k.hour)).toEqual([6, 9, 12, 15, 16.5, 18]);
  });
});

describe('fogFor', () => {
  it.each([
    [0, null],
    [50, 0.0022 * Math.sqrt(0.08 / 0.0022)],
    [100, 0.08],
  ])('should give fog %s the density %s', (fog, density) => {
    const result = fogFor(fog, 12);
    if (density === null) expect(result).toBeNull();
    else {
      expect(result!.density).toBeCloseTo(density, 10);
      expect(result!.color).toEqual(sunForHour(12).fog);
    }
  });

  it('should be about 0.01327 at 50', () => {
    expect(fogFor(50, 6)!.density).toBeCloseTo(0.01327, 5);
  });
});
