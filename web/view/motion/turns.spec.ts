import { describe, expect, it } from 'vitest';
import type { Facing, LevelObject } from '../../levels/rules';
import { FACING_ANGLE, startTurns, turnOffset, wrapAngle, type Turn } from './turns';

const hero = (facing: Facing): LevelObject => ({ kind: 'warrior', x: 2, y: 3, z: 1, facing });
/** The angle at which the hero is drawn: its facing's plus the turn still shown. */
const drawn = (turns: readonly Turn[], facing: Facing, now: number) =>
  FACING_ANGLE[facing] + (turns.length > 0 ? turnOffset(turns[0], now) : 0);

describe('wrapAngle', () => {
  it.each([
    [90, 90],
    [180, -180],
    [-180, -180],
    [270, -90],
    [-270, 90],
    [360, 0],
    [540, -180],
  ])('should wrap %d° to %d°', (angle, want) => {
    expect(wrapAngle(angle)).toBe(want);
  });
});

describe('startTurns', () => {
  it.each([
    ['a quarter turn east', 'north', 'east', -90],
    ['a quarter turn west', 'north', 'west', 90],
    ['a half turn, spinning -180°', 'north', 'south', -180],
    ['from west to north the shorter way', 'west', 'north', -90],
  ] as const)('should spin %s', (_, from, to, angle) => {
    const [turn] = startTurns([], [hero(from)], [hero(to)], 1000);
    expect(turn.angle).toBe(angle);
    // It starts drawn at the old facing and ends at the new one after 180 ms.
    expect(wrapAngle(drawn([turn], to, 1000) - FACING_ANGLE[from])).toBe(0);
    expect(drawn([turn], to, 1180)).toBe(FACING_ANGLE[to]);
  });

  it('should go on from where the first turn had got to when R is pressed twice 90 ms apart', () => {
    const first = startTurns([], [hero('north')], [hero('east')], 0);
    const shownAt90 = drawn(first, 'east', 90);
    // Eased 0.875 of the way from north (360°) to east (270°).
    expect(shownAt90).toBeCloseTo(281.25);
    const second = startTurns(first, [hero('east')], [hero('south')], 90);
    expect(second).toHaveLength(1);
    expect(drawn(second, 'south', 90)).toBeCloseTo(shownAt90);
    expect(drawn(second, 'south', 180)).toBeGreaterThan(FACING_ANGLE.south);
    expect(drawn(second, 'south', 270)).toBe(FACING_ANGLE.south);
  });

  it('should turn nothing that moved or changed colour, and keep unfinished turns of objects left alone', () => {
    const moved = { ...hero('east'), x: 5 };
    expect(startTurns([], [hero('north')], [moved], 0)).toEqual([]);
    const gem: LevelObject = { kind: 'door', x: 0, y: 0, z: 0, facing: 'north', color: 'red' };
    expect(startTurns([], [gem], [{ ...gem, facing: 'west', color: 'blue' }], 0)).toEqual([]);
    const first = startTurns([], [hero('north')], [hero('east')], 0);
    expect(startTurns(first, [hero('east')], [hero('east')], 50)).toEqual(first);
    expect(startTurns(first, [hero('east')], [hero('east')], 200)).toEqual([]);
  });
});
