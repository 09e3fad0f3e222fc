import { describe, expect, it } from 'vitest';

import type { LevelObject } from '../../levels/rules';
import { deepFreeze } from '../../testing/deep-freeze';
import { applyBlockGrid } from './apply';
import {
  cellsOutOfReach,
  clampToLimit,
  cropToContent,
  fitsSizeLimit,
  growToCover,
  reframeDraft,
} from './area';
import { newDraft, type Draft, type Rect } from './draft';
import { blockGrid, hasBlockAt, rectCells, setCodeAt } from './grid';

const at = (kind: LevelObject['kind'], x: number, y: number, z = 0): LevelObject => ({
  kind,
  x,
  y,
  z,
  facing: 'south',
});

function draftOf(rows: string[], objects: LevelObject[] = [], extra: Partial<Draft> = {}): Draft {
  return deepFreeze<Draft>({
    ...newDraft('x'),
    area: { x: 5, y: 7, columns: rows[0].length, rows: rows.length },
    slabs: [{ top: 0, rows }],
    objects,
    ...extra,
  });
}

describe('clampToLimit', () => {
  const area = (columns: number, rows = 1): Rect => ({ x: 0, y: 0, columns, rows });
  it.each<[string, Rect, Rect, Rect | null]>([
    [
      'reaching 3 past a 99-wide area',
      area(99),
      { x: 97, y: 0, columns: 5, rows: 1 },
      { x: 97, y: 0, columns: 2, rows: 1 },
    ],
    ['inside', area(10), { x: 2, y: 0, columns: 3, rows: 1 }, { x: 2, y: 0, columns: 3, rows: 1 }],
    [
      'growing within the limit',
      area(10),
      { x: -5, y: 0, columns: 30, rows: 1 },
      { x: -5, y: 0, columns: 30, rows: 1 },
    ],
    ['wholly beyond a full area', area(99), { x: 99, y: 0, columns: 2, rows: 1 }, null],
    [
      'far west of a wide area',
      area(50),
      { x: -60, y: 0, columns: 70, rows: 1 },
      { x: -49, y: 0, columns: 59, rows: 1 },
    ],
    // A stroke from one past the east edge of a 98-wide level to two past its west edge.
    [
      'across a 98-wide area both ways',
      area(98),
      { x: -2, y: 0, columns: 101, rows: 1 },
      { x: -1, y: 0, columns: 99, rows: 1 },
    ],
    [
      'across a 60-wide area both ways',
      area(60),
      { x: -50, y: 0, columns: 120, rows: 1 },
      { x: -39, y: 0, columns: 99, rows: 1 },
    ],
    ['empty', area(10), { x: 0, y: 0, columns: 0, rows: 1 }, null],
  ])('should clamp %s', (_name, a, rect, kept) => {
    expect(clampToLimit(a, rect)).toEqual(kept);
  });

  it('should always answer a rectangle the area can grow to cover', () => {
    const starts = (c: number) => [
      -120,
      -99,
      -50,
      c - 100,
      c - 99,
      -1,
      0,
      1,
      c - 1,
      c,
      c + 1,
      c + 50,
      150,
    ];
    for (let c = 1; c <= 99; c++) {
      for (const a of starts(c)) {
        for (const u of starts(c)) {
          if (u < a) continue;
          const rect = { x: a, y: a, columns: u - a + 1, rows: u - a + 1 };
          const kept = clampToLimit(area(c, c), rect);
          if (kept === null) continue;
          const corners = [
            { x: kept.x, y: kept.y },
            { x: kept.x + kept.columns - 1, y: kept.y + kept.rows - 1 },
          ];
          expect(fitsSizeLimit(area(c, c), corners), `width ${c}, ${a} … ${u}`).toBe(true);
          expect(kept.x).toBeGreaterThanOrEqual(a);
          expect(kept.x + kept.columns - 1).toBeLessThanOrEqual(u);
        }
      }
    }
  });
});

describe('fitsSizeLimit and cellsOutOfReach', () => {
  const area = { x: 3, y: 3, columns: 98, rows: 5 };
  it('should name the cells outside only when they pass the limit', () => {
    expect(fitsSizeLimit(area, [{ x: 98, y: 0 }])).toBe(true);
    expect(cellsOutOfReach(area, [{ x: 98, y: 0 }])).toEqual([]);
    const cells = [
      { x: 1, y: 1 },
      { x: -1, y: 0 },
      { x: 98, y: 0 },
    ];
    expect(cellsOutOfReach(area, cells)).toEqual([
      { x: -1, y: 0 },
      { x: 98, y: 0 },
    ]);
  });
});

describe('reframeDraft and growToCover', () => {
  const draft = draftOf(['cm', 'pH'], [at('warrior', 1, 1, 0)]);
  it('should keep cells in place in the frame both ways', () => {
    const grown = reframeDraft(draft, { x: 4, y: 6, columns: 4, rows: 3 });
    expect(grown.slabs[0].rows).toEqual(['    ', ' cm ', ' pH ']);
    expect(grown.objects[0]).toMatchObject({ x: 2, y: 2 });
    const back = reframeDraft(grown, draft.area);
    expect(back.slabs[0].rows).toEqual(draft.slabs[0].rows);
    expect(back.objects).toEqual(draft.objects);
    const cut = reframeDraft(draft, { x: 6, y: 7, columns: 1, rows: 1 });
    expect(cut.slabs).toEqual([{ top: 0, rows: ['m'] }]);
    expect(cut.objects).toEqual([]);
    expect(reframeDraft(draft, { ...draft.area })).toBe(draft);
  });

  it('should grow to cover cells west and north and say the shift', () => {
    const { draft: grown, dx, dy } = growToCover(draft, [{ x: -2, y: -1 }]);
    expect([dx, dy]).toEqual([2, 1]);
    expect(grown.area).toEqual({ x: 3, y: 6, columns: 4, rows: 3 });
    expect(grown.slabs[0].rows[1]).toBe('  cm');
    expect(growToCover(draft, [{ x: 1, y: 1 }]).draft).toBe(draft);
  });
});

describe('cropToContent', () => {
  it.each<[string, Draft, Rect]>([
    [
      'no blocks: 1 × 1 at the old corner',
      draftOf(['  ', '  ']),
      { x: 5, y: 7, columns: 1, rows: 1 },
    ],
    [
      'only a lily pad: its cell',
      draftOf(['   ', '   '], [at('lily-pad', 2, 1)], { empty: 'water' }),
      { x: 7, y: 8, columns: 1, rows: 1 },
    ],
    [
      'blocks and a floating rock',
      draftOf([' c ', '   '], [at('boulder', 0, 1)], { empty: 'water' }),
      { x: 5, y: 7, columns: 2, rows: 2 },
    ],
    [
      'a hero alone on nothing is not content',
      draftOf(['   ', '  c'], [at('warrior', 0, 0)]),
      { x: 7, y: 8, columns: 1, rows: 1 },
    ],
  ])('should crop %s', (_name, draft, area) => {
    expect(cropToContent(draft).area).toEqual(area);
  });
});

describe('applyBlockGrid', () => {
  const draft = deepFreeze<Draft>({
    ...newDraft('x'),
    area: { x: 0, y: 0, columns: 3, rows: 2 },
    empty: 'water',
    slabs: [
      { top: 0, rows: ['cc ', 'ccc'] },
      { top: 1, rows: ['T  ', '   '] },
    ],
    objects: [at('boulder', 1, 0, 0), at('skip-stone', 1, 0, 1), at('skip-stone', 2, 0, 0)],
  });

  it('should answer the draft itself for an unchanged grid, even after writes that undo themselves', () => {
    expect(applyBlockGrid(draft, blockGrid(draft))).toBe(draft);
    const grid = blockGrid(draft);
    setCodeAt(grid, 0, 1, 0, 'm');
    setCodeAt(grid, 0, 1, 0, 'c');
    setCodeAt(grid, 1, 1, 5, ' ');
    expect(applyBlockGrid(draft, grid)).toBe(draft);
  });

  it('should reuse unchanged slabs and rows', () => {
    const grid = blockGrid(draft);
    setCodeAt(grid, 2, 1, 0, 'm');
    const next = applyBlockGrid(draft, grid);
    expect(next.slabs[1]).toBe(draft.slabs[1]);
    expect(next.slabs[0].rows).toEqual(['cc ', 'ccm']);
    expect(next.objects).toBe(draft.objects);
  });

  it('should drop what no longer stands and keep a stored floating stone', () => {
    const grid = blockGrid(draft);
    setCodeAt(grid, 1, 0, 1, 'T');
    setCodeAt(grid, 1, 0, 2, 'T');
    const next = applyBlockGrid(draft, grid);
    // The rock is now inside a wall and its rider too; the stored floating stone stays.
    expect(next.objects).toEqual([at('skip-stone', 2, 0, 0)]);
  });

  it('should keep a stored floating stone when the area grows west and north first', () => {
    const { draft: grown, dx, dy } = growToCover(draft, [{ x: -2, y: -1 }]);
    const grid = blockGrid(grown);
    for (const cell of rectCells({ x: -2 + dx, y: -1 + dy, columns: 1, rows: 1 }))
      setCodeAt(grid, cell.x, cell.y, 0, 'c');
    const next = applyBlockGrid(grown, grid, draft);
    expect(next.objects.some((o) => o.kind === 'skip-stone' && o.z === 0)).toBe(true);
    expect(hasBlockAt(grid, 0, 0, 0)).toBe(true);
    // A stone on a cell that held a block before is newly floating and goes.
    const moved = deepFreeze({
      ...draft,
      slabs: [{ top: 0, rows: ['cc ', 'cc '] }, draft.slabs[1]],
      objects: [at('skip-stone', 2, 1, 0)],
    });
    expect(applyBlockGrid(moved, blockGrid(moved), draft).objects).toEqual([]);
  });
});
