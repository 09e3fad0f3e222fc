/**
 * Reading a stored history back into drafts. The stored states are the
 * page's own opaque values, so nothing trusts them: each must pass the same
 * rules a level does, and a history that fails any test is ignored (editing
 * then starts from the stored level, which is never lost by this).
 */
import {
  CAMERA_MAX,
  CAMERA_MIN,
  CAMERA_STEP,
  EMPTY_LOOKS,
  FLOOR_KINDS,
  FOG_MAX,
  FOG_STEP,
  MAX_CELLS,
  MAX_NAME_LENGTH,
  MIN_CELLS,
  SUN_MAX,
  SUN_MIN,
  codePointCount,
  hasExactKeys,
  isObjectList,
  isPlainObject,
  isSlabList,
  isStoredHistory,
  migrateLevel,
  trimName,
  upgradeLegacyLooks,
  type LevelContent,
  type LevelHistory,
  type Size,
  type Slab,
} from '../../levels/rules';
import { draftFromLevel, sameDraft, tidySlabs, type Draft, type Rect } from '../document/draft';
import { waterIfNeeded } from '../document/area';
import type { EditStep, HistorySnapshot } from './edit-history';

const DRAFT_KEYS = ['name', 'area', 'empty', 'sun', 'fog', 'camera', 'fill', 'slabs', 'objects'];
const AREA_KEYS = ['x', 'y', 'columns', 'rows'];
const OLD_DRAFT_KEYS = ['name', 'area', 'empty', 'base', 'objects'];
const OLD_DRAFT_OPTIONAL_KEYS = ['floors', 'walls', 'style', 'sun', 'fog', 'camera', 'fill'];

// Stands in for the parts of a level that a draft has no field for while a
// format-1 draft goes through the level upgrade; neither reaches the draft.
const UPGRADE_ID = '00000000-0000-7000-8000-000000000000';
const UPGRADE_NAME = 'Untitled level';

/**
 * Row texts already found valid, by column count. A history's drafts share
 * most rows, so each distinct row text is checked once per history.
 */
type RowCache = Map<number, Set<string>>;

const isOneOf = (list: readonly string[], value: unknown) =>
  typeof value === 'string' && list.includes(value);

function isDraftName(value: unknown): value is string {
  return typeof value === 'string' && codePointCount(trimName(value)) <= MAX_NAME_LENGTH;
}

function isArea(value: unknown): value is Rect {
  if (!hasExactKeys(value, AREA_KEYS)) return false;
  const inRange = (n: unknown) =>
    Number.isSafeInteger(n) && (n as number) >= MIN_CELLS && (n as number) <= MAX_CELLS;
  return (
    Number.isSafeInteger(value['x']) &&
    Number.isSafeInteger(value['y']) &&
    inRange(value['columns']) &&
    inRange(value['rows'])
  );
}

const onGrid = (value: unknown, min: number, max: number, step: number) =>
  typeof value === 'number' &&
  Number.isInteger(value) &&
  value >= min &&
  value <= max &&
  value % step === 0;

const isSun = (value: unknown) =>
  typeof value === 'number' && value >= SUN_MIN && value <= SUN_MAX && Number.isInteger(value * 4);

/** The slab rule, with rows already seen in this history taken as checked. */
function isSlabListCached(value: unknown, size: Size, rows: RowCache | undefined): boolean {
  if (!rows || !Array.isArray(value)) return isSlabList(value, size);
  let known = rows.get(size.columns);
  if (!known) rows.set(size.columns, (known = new Set()));
  const seen = known;
  const fresh: Slab[] = [];
  for (const slab of value) {
    if (!isPlainObject(slab) || !Array.isArray(slab['rows'])) return false;
    const unseen = (slab['rows'] as unknown[]).map((row) =>
      typeof row === 'string' && seen.has(row) ? ' '.repeat(size.columns) : row,
    );
    fresh.push({ ...(slab as unknown as Slab), rows: unseen as string[] });
  }
  if (!isSlabList(fresh, size)) return false;
  for (const slab of value as Slab[]) for (const row of slab.rows) seen.add(row);
  return true;
}

function isDraftWith(value: unknown, rows: RowCache | undefined): value is Draft {
  if (!hasExactKeys(value, DRAFT_KEYS)) return false;
  if (!isDraftName(value['name']) || !isArea(value['area'])) return false;
  const area = value['area'];
  const size = { columns: area.columns, rows: area.rows };
  return (
    isOneOf(EMPTY_LOOKS, value['empty']) &&
    isSun(value['sun']) &&
    onGrid(value['fog'], 0, FOG_MAX, FOG_STEP) &&
    onGrid(value['camera'], CAMERA_MIN, CAMERA_MAX, CAMERA_STEP) &&
    isOneOf(FLOOR_KINDS, value['fill']) &&
    isSlabListCached(value['slabs'], size, rows) &&
    isObjectList(value['objects'], size, value['slabs'] as Slab[])
  );
}

/** Whether the value is a draft: exactly its keys, each as the level rules allow for its area. */
export function isDraft(value: unknown): value is Draft {
  return isDraftWith(value, undefined);
}

/** A format-1 draft's upgrade, as a draft; null when it isn't one. */
function upgradedOldDraft(value: unknown): Draft | null {
  if (!hasExactKeys(value, OLD_DRAFT_KEYS, OLD_DRAFT_OPTIONAL_KEYS)) return null;
  const name = value['name'];
  const area = value['area'];
  if (!isDraftName(name) || !isArea(area)) return null;
  const { name: _name, area: _area, ...rest } = value;
  const level = migrateLevel({
    ...rest,
    format: 1,
    id: UPGRADE_ID,
    name: UPGRADE_NAME,
    size: { columns: area.columns, rows: area.rows },
  });
  if (!level) return null;
  const draft = draftFromLevel(level);
  return { ...draft, name, area: { ...draft.area, x: area.x, y: area.y } };
}

/** Whether the value is a draft of the first level format (a base grid, objects without heights). */
export function isOldDraft(value: unknown): boolean {
  return upgradedOldDraft(value) !== null;
}

function draftFromStateWith(value: unknown, rows: RowCache | undefined): Draft | null {
  if (isDraftWith(value, rows)) {
    const slabs = tidySlabs(upgradeLegacyLooks(value.slabs));
    return waterIfNeeded(slabs === value.slabs ? value : { ...value, slabs });
  }
  return upgradedOldDraft(value);
}

/** A stored state as a draft: a draft tidied, a format-1 draft upgraded; null for anything else. */
export function draftFromState(value: unknown): Draft | null {
  return draftFromStateWith(value, undefined);
}

/**
 * The stored history as a snapshot, when it can be used: its shape, at least
 * one step, every state a draft, a cursor on a step whose draft is the stored
 * level (an empty name standing for the stored one). Null otherwise.
 */
export function historyFromStored(
  stored: LevelHistory | null,
  level: LevelContent,
): HistorySnapshot<Draft> | null {
  if (stored === null || !isStoredHistory(stored) || stored.steps.length === 0) return null;
  const index = stored.steps.findIndex((s) => s.step === stored.cursor);
  if (index < 0) return null;
  const rows: RowCache = new Map();
  const steps: EditStep<Draft>[] = [];
  for (const { step, state } of stored.steps) {
    const draft = draftFromStateWith(state, rows);
    if (!draft) return null;
    steps.push(Object.freeze({ step, state: draft }));
  }
  const present = steps[index].state;
  const name = trimName(present.name);
  if (name !== '' && name !== level.name) return null;
  const stored0 = draftFromLevel(level);
  // The level holds no editor frame, so the comparison is made in the level's own.
  const atOrigin: Draft = { ...present, name: level.name, area: { ...present.area, x: 0, y: 0 } };
  if (!sameDraft(atOrigin, stored0)) return null;
  if (name === '')
    steps[index] = Object.freeze({ step: stored.cursor, state: { ...present, name: level.name } });
  return Object.freeze({ steps: Object.freeze(steps), index });
}
