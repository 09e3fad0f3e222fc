/** Levels in and out as text: the export text, the file name, and the reading of an import. */
import type { LevelStore } from './level-store';
import {
  isPlainObject,
  migrateLevel,
  newLevelId,
  type LevelContent,
  type LevelRecord,
} from './rules';

/** A level's content without its id: what an export holds and an import brings. */
export type LevelWithoutId = Omit<LevelContent, 'id'>;

/** Why an imported text isn't taken. */
export type ImportRefusal = 'invalid' | 'newer';

/** The names of the devices that a file may not be called on Windows, where exported files also go. */
const DEVICE_NAMES = /^(con|prn|aux|nul|com[1-9]|lpt[1-9])$/;
const FILE_NAME_LIMIT = 64;

/**
 * The exported text: the content without its id, indented by two spaces in
 * the content's key order, then a line feed. Without the id the same file
 * imports as a new level every time.
 */
export function exportText(content: LevelContent): string {
  const { id: _id, ...rest } = content;
  return JSON.stringify(rest, null, 2) + '\n';
}

/** The file name for a level's export: its name's letters, marks and digits joined by "-", at most 64, ".json". */
export function levelFileName(name: string): string {
  const words = name
    .normalize('NFKC')
    .toLowerCase()
    .replace(/[^\p{L}\p{M}\p{N}]+/gu, '-')
    .replace(/^-+|-+$/g, '');
  const cut = [...words].slice(0, FILE_NAME_LIMIT).join('').replace(/-+$/, '');
  if (cut === '') return 'level.json';
  if (DEVICE_NAMES.test(cut)) return `level-${cut}.json`;
  return `${cut}.json`;
}

/** The object with `id` set: just after `format` when it has one, else first, the other keys in their order. */
function withId(value: Record<string, unknown>, id: string): Record<string, unknown> {
  const out: Record<string, unknown> = Object.hasOwn(value, 'format') ? {} : { id };
  for (const [key, item] of Object.entries(value)) {
    if (key === 'id') continue;
    out[key] = item;
    if (key === 'format') out['id'] = id;
  }
  return out;
}

/**
 * An imported text as a level without id (format 1 upgraded), or why not:
 * "newer" for a format above this version's, "invalid" for anything else.
 */
export function parseImport(text: string): LevelWithoutId | ImportRefusal {
  let value: unknown;
  try {
    value = JSON.parse(text.startsWith('\uFEFF') ? text.slice(1) : text);
  } catch {
    return 'invalid';
  }
  if (!isPlainObject(value)) return 'invalid';
  let level: LevelContent | null;
  try {
    level = migrateLevel(withId(value, newLevelId()));
  } catch {
    return 'invalid';
  }
  if (level) {
    const { id: _id, ...content } = level;
    return content;
  }
  const format = value['format'];
  return typeof format === 'number' && Number.isSafeInteger(format) && format > 2 ? 'newer' : 'invalid';
}

/** Stores an imported level as a new one, with a new id and no history. */
export function importLevel(store: LevelStore, content: LevelWithoutId): Promise<LevelRecord> {
  return store.save(withId(content as Record<string, unknown>, newLevelId()) as unknown as LevelContent);
}
