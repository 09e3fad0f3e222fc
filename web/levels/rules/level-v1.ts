/** Format 1: its test, and the upgrade of every level the page reads to format 2. */
import { hasExactKeys } from './keys';
import { hasLevelSettings, isLevel, isObjectShapeV1 } from './level';
import { colorAllowed, isWaterOnlyKind, layerOf } from './objects';
import { lookCodes, upgradeLegacyLooks } from './slabs';
import {
  DEFAULT_STYLE,
  FLOOR_KINDS,
  LAYERS,
  LEVEL_STYLES,
  STYLE_FLOORS,
  V1_FLOOR_CODES,
  V1_WALL_CODES,
  type FloorKind,
  type LevelStyle,
} from './tables';
import type { LevelContent, LevelContentV1, LevelObject, LevelObjectV1, Size, Slab } from './types';

const V1_KEYS = ['format', 'id', 'name', 'size', 'empty', 'base', 'objects'];
const V1_OPTIONAL_KEYS = ['style', 'sun', 'fog', 'camera', 'fill', 'floors', 'walls', 'screenshot'];

/** Whether the value is a grid of `size`, each cell passing `fits` (with its base cell when there is a base). */
function isGrid(
  value: unknown,
  size: Size,
  fits: (cell: string, x: number, y: number) => boolean,
): value is string[] {
  if (!Array.isArray(value) || value.length !== size.rows) return false;
  return value.every((row, y) => {
    // Every allowed character is ASCII, so code units count code points here.
    if (typeof row !== 'string' || row.length !== size.columns) return false;
    for (let x = 0; x < row.length; x++) if (!fits(row[x], x, y)) return false;
    return true;
  });
}

const isFloorLetter = (c: string) => c === 'c' || c === 'm' || c === 'p';

/**
 * Whether the value is a format-1 object list that upgrades to standing
 * objects: every object on a floor cell of the base, none a lily pad or a
 * current, in reading order and then by layer, with colours their kinds allow.
 */
export function isObjectListV1(
  value: unknown,
  size: Size,
  base: readonly string[],
): value is LevelObjectV1[] {
  if (!Array.isArray(value) || !value.every(isObjectShapeV1)) return false;
  const objects = value as LevelObjectV1[];
  const rank = (o: LevelObjectV1) => LAYERS.indexOf(layerOf(o.kind));
  return objects.every((o, i) => {
    const before = objects[i - 1];
    const after = !before || (before.y - o.y || before.x - o.x || rank(before) - rank(o)) < 0;
    return (
      after &&
      o.x < size.columns &&
      o.y < size.rows &&
      base[o.y][o.x] === '.' &&
      !isWaterOnlyKind(o.kind) &&
      colorAllowed(o)
    );
  });
}

/** The format-1 level's grids when its keys, settings and grids fit; null otherwise. */
function v1Shape(value: unknown): LevelContentV1 | null {
  if (!hasExactKeys(value, V1_KEYS, V1_OPTIONAL_KEYS) || !hasLevelSettings(value, 1)) return null;
  if (Object.hasOwn(value, 'style') && !LEVEL_STYLES.includes(value['style'] as LevelStyle))
    return null;
  const size = value['size'] as Size;
  const base = value['base'];
  if (!isGrid(base, size, (c) => c === ' ' || c === '.' || c === '#')) return null;
  if (
    Object.hasOwn(value, 'floors') &&
    !isGrid(value['floors'], size, (c, x, y) =>
      base[y][x] === '.'
        ? isFloorLetter(c)
        : base[y][x] === '#'
          ? c === ' ' || isFloorLetter(c)
          : c === ' ',
    )
  ) {
    return null;
  }
  if (
    Object.hasOwn(value, 'walls') &&
    !isGrid(value['walls'], size, (c, x, y) =>
      base[y][x] === '#' ? Object.hasOwn(V1_WALL_CODES, c) : c === ' ',
    )
  ) {
    return null;
  }
  return value as unknown as LevelContentV1;
}

function floorLetterAt(level: LevelContentV1, x: number, y: number): FloorKind | null {
  const c = level.floors?.[y]?.[x];
  return c !== undefined && isFloorLetter(c) ? V1_FLOOR_CODES[c] : null;
}

/** The fill: the given one, else the floor most floor cells have, ties kept by the style's floor. */
function upgradedFill(level: LevelContentV1, styleFloor: FloorKind): FloorKind {
  if (level.fill !== undefined) return level.fill;
  const counts: Record<FloorKind, number> = { cobblestone: 0, marble: 0, parquet: 0 };
  level.base.forEach((row, y) => {
    for (let x = 0; x < row.length; x++) {
      if (row[x] !== '.') continue;
      const kind = level.floors ? floorLetterAt(level, x, y) : styleFloor;
      if (kind) counts[kind]++;
    }
  });
  let choice = styleFloor;
  for (const kind of FLOOR_KINDS) if (counts[kind] > counts[choice]) choice = kind;
  return choice;
}

/** Format 1 to format 2, for a level whose grids fit. */
function upgradeV1(level: LevelContentV1): LevelContent {
  const styleFloor = STYLE_FLOORS[level.style ?? DEFAULT_STYLE];
  const fill = upgradedFill(level, styleFloor);
  const floorRows: string[] = [];
  const wallRows: string[] = [];
  level.base.forEach((row, y) => {
    let floors = '';
    let walls = '';
    for (let x = 0; x < row.length; x++) {
      const cell = row[x];
      if (cell === ' ') {
        floors += ' ';
        walls += ' ';
      } else if (cell === '.') {
        floors += lookCodes[floorLetterAt(level, x, y) ?? styleFloor];
        walls += ' ';
      } else {
        floors += lookCodes[floorLetterAt(level, x, y) ?? fill];
        const letter = level.walls?.[y]?.[x];
        walls +=
          letter !== undefined && Object.hasOwn(V1_WALL_CODES, letter)
            ? V1_WALL_CODES[letter]
            : 'H';
      }
    }
    floorRows.push(floors);
    wallRows.push(walls);
  });
  const blocks: Slab[] = [];
  if (floorRows.some((r) => r.trim() !== '')) blocks.push({ top: 0, rows: floorRows });
  if (wallRows.some((r) => r.trim() !== '')) blocks.push({ top: 1, rows: wallRows });
  const objects = level.objects.map((o): LevelObject => ({
    kind: o.kind,
    x: o.x,
    y: o.y,
    z: 0,
    facing: o.facing,
    ...(o.color !== undefined ? { color: o.color } : {}),
  }));
  return {
    format: 2,
    id: level.id,
    name: level.name,
    size: { columns: level.size.columns, rows: level.size.rows },
    empty: level.empty,
    ...(level.sun !== undefined ? { sun: level.sun } : {}),
    ...(level.fog !== undefined ? { fog: level.fog } : {}),
    ...(level.camera !== undefined ? { camera: level.camera } : {}),
    fill,
    blocks,
    objects,
    ...(level.screenshot !== undefined ? { screenshot: level.screenshot } : {}),
  };
}

function upgradedIfValid(value: unknown): LevelContent | null {
  const level = v1Shape(value);
  if (!level || !isObjectListV1(level.objects, level.size, level.base)) return null;
  const upgraded = upgradeV1(level);
  return isLevel(upgraded) ? upgraded : null;
}

/** Whether the value is a valid format-1 level, every object on a floor cell. */
export function isLevelV1(value: unknown): value is LevelContentV1 {
  return upgradedIfValid(value) !== null;
}

/**
 * The value as a valid format-2 level: itself when it is one (its legacy
 * planter codes rewritten, in a new value only then), its upgrade when it is a
 * valid format-1 level, else null.
 */
export function migrateLevel(value: unknown): LevelContent | null {
  if (isLevel(value)) {
    const blocks = upgradeLegacyLooks(value.blocks);
    return blocks === value.blocks ? value : { ...value, blocks };
  }
  return upgradedIfValid(value);
}
