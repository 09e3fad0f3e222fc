import { describe, expect, it } from 'vitest';

import { sampleLevel, screenshotUrl } from '../../testing/levels';
import { isLevelV1, migrateLevel } from './level-v1';
import type { LevelContentV1 } from './types';

function v1(overrides: Partial<LevelContentV1> = {}): LevelContentV1 {
  return {
    format: 1,
    id: '0190a1b2-c3d4-7e5f-8a6b-7c8d9e0f1a2b',
    name: 'Old',
    size: { columns: 2, rows: 2 },
    empty: 'void',
    base: ['..', '.#'],
    objects: [],
    ...overrides,
  };
}

describe('migrateLevel of format 1', () => {
  it.each<[string, Partial<LevelContentV1>, unknown]>([
    [
      'a courtyard without floors or walls',
      {},
      {
        fill: 'cobblestone',
        blocks: [
          { top: 0, rows: ['cc', 'cc'] },
          { top: 1, rows: ['  ', ' H'] },
        ],
      },
    ],
    [
      'a walled garden',
      { style: 'walled-garden' },
      {
        fill: 'marble',
        blocks: [
          { top: 0, rows: ['mm', 'mm'] },
          { top: 1, rows: ['  ', ' H'] },
        ],
      },
    ],
    [
      'floors with marble most common',
      { base: ['..', '..'], floors: ['cm', 'mp'] },
      { fill: 'marble', blocks: [{ top: 0, rows: ['cm', 'mp'] }] },
    ],
    [
      'a tie kept by the courtyard',
      { base: ['..', '..'], floors: ['cm', 'cm'] },
      { fill: 'cobblestone' },
    ],
    [
      'a tie kept by the walled garden',
      { base: ['..', '..'], floors: ['cm', 'cm'], style: 'walled-garden' },
      { fill: 'marble' },
    ],
    [
      'a tie of cobblestone and parquet in a walled garden',
      { base: ['..', '..'], floors: ['cp', 'cp'], style: 'walled-garden' },
      { fill: 'cobblestone' },
    ],
    [
      'a given fill under a wall without a floor letter',
      { fill: 'parquet', floors: ['cc', 'c '] },
      {
        fill: 'parquet',
        blocks: [
          { top: 0, rows: ['cc', 'cp'] },
          { top: 1, rows: ['  ', ' H'] },
        ],
      },
    ],
    [
      'wall letters, the legacy g as a planter',
      { base: ['##', '#.'], walls: ['gt', 'y '] },
      {
        blocks: [
          { top: 0, rows: ['cc', 'cc'] },
          { top: 1, rows: ['HT', 'Y '] },
        ],
      },
    ],
    ['a base of empty cells only', { base: ['  ', '  '] }, { blocks: [] }],
  ])('should upgrade %s', (_, overrides, expected) => {
    const level = migrateLevel(JSON.parse(JSON.stringify(v1(overrides))));
    expect(level).toMatchObject(expected as object);
    expect(Object.keys(level!)[0]).toBe('format');
    expect(level!.format).toBe(2);
  });

  it('should keep the settings, put objects at height 0 and write the screenshot last', () => {
    const screenshot = screenshotUrl();
    const level = migrateLevel(
      v1({
        sun: 7,
        fog: 10,
        camera: 40,
        screenshot,
        objects: [
          { kind: 'gate', x: 1, y: 0, facing: 'south', color: 'green' },
          { kind: 'warrior', x: 1, y: 0, facing: 'west' },
          { kind: 'boulder', x: 0, y: 1, facing: 'north' },
        ],
      }),
    );
    expect(level).toEqual({
      format: 2,
      id: '0190a1b2-c3d4-7e5f-8a6b-7c8d9e0f1a2b',
      name: 'Old',
      size: { columns: 2, rows: 2 },
      empty: 'void',
      sun: 7,
      fog: 10,
      camera: 40,
      fill: 'cobblestone',
      blocks: [
        { top: 0, rows: ['cc', 'cc'] },
        { top: 1, rows: ['  ', ' H'] },
      ],
      objects: [
        { kind: 'gate', x: 1, y: 0, z: 0, facing: 'south', color: 'green' },
        { kind: 'warrior', x: 1, y: 0, z: 0, facing: 'west' },
        { kind: 'boulder', x: 0, y: 1, z: 0, facing: 'north' },
      ],
      screenshot,
    });
    expect(Object.keys(level!).at(-1)).toBe('screenshot');
  });

  it.each<[string, Partial<LevelContentV1> | Record<string, unknown>]>([
    ['a base row one short', { base: ['..', '.'] }],
    ['a floors space on a floor cell', { floors: ['c ', 'cc'] }],
    ['a walls space on a wall cell', { walls: ['  ', '  '] }],
    ['a walls letter on a floor cell', { walls: ['t ', ' t'] }],
    [
      'a lily pad',
      { base: ['..', '..'], objects: [{ kind: 'lily-pad', x: 0, y: 0, facing: 'north' }] },
    ],
    [
      'a current',
      { base: ['..', '..'], objects: [{ kind: 'current', x: 0, y: 0, facing: 'north' }] },
    ],
    ['an object on a wall', { objects: [{ kind: 'gem', x: 1, y: 1, facing: 'north' }] }],
    [
      'a boulder on an empty cell',
      { base: ['. ', '..'], objects: [{ kind: 'boulder', x: 1, y: 0, facing: 'north' }] },
    ],
    [
      'objects out of order',
      {
        objects: [
          { kind: 'gem', x: 1, y: 0, facing: 'north' },
          { kind: 'gem', x: 0, y: 0, facing: 'north' },
        ],
      },
    ],
    [
      'an object with a z key',
      { objects: [{ kind: 'gem', x: 0, y: 0, z: 0, facing: 'north' }] } as Record<string, unknown>,
    ],
    ['a blocks key', { blocks: [] } as Record<string, unknown>],
    ['a screenshotAuto key', { screenshotAuto: true } as Record<string, unknown>],
    ['a style of "castle"', { style: 'castle' } as Record<string, unknown>],
    ['a name with a space in front', { name: ' Old' }],
  ])('should refuse %s', (_, overrides) => {
    const value = v1(overrides as Partial<LevelContentV1>);
    expect(isLevelV1(value)).toBe(false);
    expect(migrateLevel(value)).toBeNull();
  });
});

describe('migrateLevel of format 2', () => {
  it('should answer a level without legacy codes as it is', () => {
    const level = sampleLevel();
    expect(migrateLevel(level)).toBe(level);
  });

  it('should write G rows with H in a new level', () => {
    const level = sampleLevel({ blocks: [{ top: 0, rows: ['cGp', 'cc '] }] });
    const migrated = migrateLevel(level)!;
    expect(migrated).not.toBe(level);
    expect(migrated.blocks).toEqual([{ top: 0, rows: ['cHp', 'cc '] }]);
    expect(level.blocks[0].rows[0]).toBe('cGp');
  });

  it('should answer null for what is neither format', () => {
    expect(migrateLevel({ ...sampleLevel(), format: 3 })).toBeNull();
    expect(migrateLevel('level')).toBeNull();
  });
});
