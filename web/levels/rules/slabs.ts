/** Slab rows: what their characters stand for and what they hold. */
import { isCount, hasExactKeys } from './keys';
import {
  FLOOR_KINDS,
  LEGACY_PLANTER_CODE,
  LOOKS,
  MAX_SLAB_TOP,
  type FloorKind,
  type Look,
  type LookName,
} from './tables';
import type { Size, Slab } from './types';

const LOOK_BY_CODE: ReadonlyMap<string, Look> = new Map([
  ...LOOKS.map((look) => [look.code, look] as const),
  [LEGACY_PLANTER_CODE, LOOKS.find((look) => look.name === 'planter')!] as const,
]);

/** The look name to slab character. */
export const lookCodes: Readonly<Record<LookName, string>> = Object.freeze(
  Object.fromEntries(LOOKS.map((look) => [look.name, look.code])) as Record<LookName, string>,
);

/** What a slab character stands for (the legacy "G" is a planter), or null. */
export function lookOfCode(code: string): Look | null {
  return LOOK_BY_CODE.get(code) ?? null;
}

/** The look name of a slab character (the legacy "G" reads `planter`), or null. */
export function lookNameOfCode(code: string): LookName | null {
  return lookOfCode(code)?.name ?? null;
}

/**
 * The first slab of each top, which is the one a question about that top
 * answers from. Built once per check instead of scanning the slabs per cell.
 */
export function slabsByTop(slabs: readonly Slab[]): ReadonlyMap<number, Slab> {
  const byTop = new Map<number, Slab>();
  for (const slab of slabs) if (!byTop.has(slab.top)) byTop.set(slab.top, slab);
  return byTop;
}

/**
 * The look at a cell of the slab with that top. Rows of looks are ASCII, so a
 * character's place is its index.
 */
export function lookAt(
  byTop: ReadonlyMap<number, Slab>,
  x: number,
  y: number,
  top: number,
): Look | null {
  return lookInRow(byTop.get(top)?.rows[y], x);
}

function lookInRow(row: string | undefined, x: number): Look | null {
  if (row === undefined || x >= row.length) return null;
  return LOOK_BY_CODE.get(row[x]) ?? null;
}

/** The look name at that cell of the (first) slab with that top, or null. */
export function blockAt(
  slabs: readonly Slab[],
  x: number,
  y: number,
  top: number,
): LookName | null {
  return lookInRow(slabs.find((s) => s.top === top)?.rows[y], x)?.name ?? null;
}

/** The slabs with the legacy "G" written "H"; the very same list when no row holds one. */
export function upgradeLegacyLooks(slabs: readonly Slab[]): Slab[] {
  if (!slabs.some((slab) => slab.rows.some((row) => row.includes(LEGACY_PLANTER_CODE))))
    return slabs as Slab[];
  return slabs.map((slab) =>
    slab.rows.some((row) => row.includes(LEGACY_PLANTER_CODE))
      ? { ...slab, rows: slab.rows.map((row) => row.replaceAll(LEGACY_PLANTER_CODE, 'H')) }
      : slab,
  );
}

/** Whether every character is a space or a look code, and there are `columns` of them. */
export function isSlabRow(value: unknown, columns: number): value is string {
  if (typeof value !== 'string' || value.length !== columns) return false;
  // Every allowed character is ASCII, so the length in code units is the count of code points.
  for (let i = 0; i < value.length; i++) {
    const c = value[i];
    if (c !== ' ' && !LOOK_BY_CODE.has(c)) return false;
  }
  return true;
}

/** Whether the value is a level's slab list: tops 0 to 36 rising, one row of looks per level row. */
export function isSlabList(value: unknown, size: Size): value is Slab[] {
  if (!Array.isArray(value)) return false;
  let previous = -1;
  for (const slab of value) {
    if (!hasExactKeys(slab, ['top', 'rows'])) return false;
    const top = slab['top'];
    if (!isCount(top) || top > MAX_SLAB_TOP || top <= previous) return false;
    previous = top;
    const rows = slab['rows'];
    if (!Array.isArray(rows) || rows.length !== size.rows) return false;
    if (!rows.every((row) => isSlabRow(row, size.columns))) return false;
  }
  return true;
}

/**
 * The floor most exposed floor tops have (a floor whose cell has no block at
 * top + 1): cobblestone unless marble or parquet has strictly more.
 */
export function commonExposedFloor(slabs: readonly Slab[]): FloorKind {
  const byTop = slabsByTop(slabs);
  const counts = [0, 0, 0];
  for (const slab of byTop.values()) {
    slab.rows.forEach((row, y) => {
      for (let x = 0; x < row.length; x++) {
        const look = LOOK_BY_CODE.get(row[x]);
        if (look?.category === 'floor' && !lookAt(byTop, x, y, slab.top + 1))
          counts[look.variant]++;
      }
    });
  }
  let choice = 0;
  for (let kind = 1; kind < counts.length; kind++) if (counts[kind] > counts[choice]) choice = kind;
  return FLOOR_KINDS[choice];
}
