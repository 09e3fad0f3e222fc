import { windWave, windWaveSpecs } from './wind';

describe('windWave', () => {
  it.each(windWaveSpecs.map((w, i) => [i, w] as const))(
    'should turn wave %s into its vector',
    (_, wave) => {
      const [x, y, speed, steepness] = windWave(wave);
      const k = (2 * Math.PI) / wave.length;
      expect(Math.hypot(x, y)).toBeCloseTo(k, 12);
      expect(Math.atan2(y, x)).toBeCloseTo(1.891 + wave.turn, 12);
      expect(speed).toBeCloseTo(Math.sqrt(9.81 * k) * 0.2, 12);
      expect(steepness).toBe(wave.steepness);
    },
  );

  it('should make the first wave of length 5 head 1.891 radians', () => {
    const [x, y, speed] = windWave({ length: 5, turn: 0, steepness: 0.24 });
    expect(x).toBeCloseTo(1.2566 * Math.cos(1.891), 4);
    expect(y).toBeCloseTo(1.2566 * Math.sin(1.891), 4);
    expect(speed).toBeCloseTo(0.7022, 4);
  });
});
