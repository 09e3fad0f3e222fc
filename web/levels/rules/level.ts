/** Format 2: whether a value is a level the database would keep. */
import { hasExactKeys, isCount } from './keys';
import { codePointCount, isLevelId, trimName } from './names';
import { colorAllowed, compareObjects, isObjectKind } from './objects';
import { isScreenshotDataUrl } from './screenshot';
import { isSlabList } from './slabs';
import { objectStands, standingIndex } from './standing';
import {
  CAMERA_MAX,
  CAMERA_MIN,
  CAMERA_STEP,
  EMPTY_LOOKS,
  FACINGS,
  FLOOR_KINDS,
  FOG_MAX,
  FOG_STEP,
  LEVEL_FORMAT,
  MAX_CELLS,
  MAX_NAME_LENGTH,
  MIN_CELLS,
  OBJECT_COLORS,
  SUN_MAX,
  SUN_MIN,
} from './tables';
import type { LevelContent, LevelObject, Size, Slab } from './types';

const LEVEL_KEYS = ['format', 'id', 'name', 'size', 'empty', 'blocks', 'objects'];
const LEVEL_OPTIONAL_KEYS = ['sun', 'fog', 'camera', 'fill', 'screenshotAuto', 'screenshot'];
const OBJECT_KEYS = ['kind', 'x', 'y', 'z', 'facing'];

const isOneOf = (list: readonly string[], value: unknown) =>
  typeof value === 'string' && list.includes(value);

/** A name that needs no trimming, of 1 to 100 code points. */
export function isLevelName(value: unknown): value is string {
  if (typeof value !== 'string' || trimName(value) !== value) return false;
  const length = codePointCount(value);
  return length >= 1 && length <= MAX_NAME_LENGTH;
}

export function isSize(value: unknown): value is Size {
  if (!hasExactKeys(value, ['columns', 'rows'])) return false;
  const inRange = (n: unknown) =>
    Number.isSafeInteger(n) && (n as number) >= MIN_CELLS && (n as number) <= MAX_CELLS;
  return inRange(value['columns']) && inRange(value['rows']);
}

/** Whether the key is absent or a whole number in `min`..`max` on the `step` grid. */
function isSetting(
  record: Record<string, unknown>,
  key: string,
  min: number,
  max: number,
  step: number,
): boolean {
  if (!Object.hasOwn(record, key)) return true;
  const value = record[key];
  return (
    typeof value === 'number' &&
    Number.isInteger(value) &&
    value >= min &&
    value <= max &&
    value % step === 0
  );
}

function isSun(record: Record<string, unknown>): boolean {
  if (!Object.hasOwn(record, 'sun')) return true;
  const sun = record['sun'];
  return typeof sun === 'number' && sun >= SUN_MIN && sun <= SUN_MAX && Number.isInteger(sun * 4);
}

/** The settings that are neither blocks nor objects: format, id, name, size, looks, sun, fog, camera, screenshot. */
export function hasLevelSettings(value: Record<string, unknown>, format: number): boolean {
  return (
    value['format'] === format &&
    isLevelId(value['id']) &&
    isLevelName(value['name']) &&
    isSize(value['size']) &&
    isOneOf(EMPTY_LOOKS, value['empty']) &&
    isSun(value) &&
    isSetting(value, 'fog', 0, FOG_MAX, FOG_STEP) &&
    isSetting(value, 'camera', CAMERA_MIN, CAMERA_MAX, CAMERA_STEP) &&
    (!Object.hasOwn(value, 'fill') || isOneOf(FLOOR_KINDS, value['fill'])) &&
    (!Object.hasOwn(value, 'screenshot') || isScreenshotDataUrl(value['screenshot']))
  );
}

/** An object record of the right keys and values, wherever it is. */
function isObjectShape(value: unknown, keys: readonly string[]): value is LevelObject {
  if (!hasExactKeys(value, keys, ['color'])) return false;
  return (
    isObjectKind(value['kind']) &&
    isCount(value['x']) &&
    isCount(value['y']) &&
    (!keys.includes('z') || isCount(value['z'])) &&
    isOneOf(FACINGS, value['facing']) &&
    (!Object.hasOwn(value, 'color') || isOneOf(OBJECT_COLORS, value['color']))
  );
}

/**
 * Whether the value is a level's object list: records of the right keys,
 * inside the level, strictly in reading order, then upward, then by layer,
 * each standing, each with a colour its kind allows.
 */
export function isObjectList(
  value: unknown,
  size: Size,
  slabs: readonly Slab[],
): value is LevelObject[] {
  if (!Array.isArray(value)) return false;
  if (!value.every((o) => isObjectShape(o, OBJECT_KEYS))) return false;
  const objects = value as LevelObject[];
  const index = standingIndex(slabs, objects);
  return objects.every(
    (o, i) =>
      (i === 0 || compareObjects(objects[i - 1], o) < 0) &&
      o.x < size.columns &&
      o.y < size.rows &&
      objectStands(slabs, objects, o, index) &&
      colorAllowed(o),
  );
}

/** Whether the value is a valid format-2 level with nothing to normalise in its name. */
export function isLevel(value: unknown): value is LevelContent {
  if (!hasExactKeys(value, LEVEL_KEYS, LEVEL_OPTIONAL_KEYS)) return false;
  if (!hasLevelSettings(value, LEVEL_FORMAT)) return false;
  if (Object.hasOwn(value, 'screenshotAuto') && value['screenshotAuto'] !== true) return false;
  const size = value['size'] as Size;
  const blocks = value['blocks'];
  return isSlabList(blocks, size) && isObjectList(value['objects'], size, blocks);
}

/** Shape of a format-1 object, exported for the format-1 test. */
export function isObjectShapeV1(value: unknown): boolean {
  return isObjectShape(value, ['kind', 'x', 'y', 'facing']);
}
