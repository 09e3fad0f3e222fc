/**
 * Every operation, run a few hundred times on every level of the corpus with
 * arguments inside, across and outside the area: each answer is its input or
 * differs from it, leaves it untouched and stores as a valid level, and the
 * companion tests agree with their operations.
 */
import { describe, expect, it } from 'vitest';

import {
  BEACH_COLORS,
  FACINGS,
  OBJECT_COLORS,
  OBJECT_KINDS,
  TECH_TINTS,
  isLevel,
  layerOf,
  type LevelObject,
} from '../../levels/rules';
import { deepFreeze } from '../../testing/deep-freeze';
import { levelCorpus, seededRandom } from '../../testing/level-corpus';
import {
  draftFromLevel,
  levelFromDraft,
  sameDraft,
  spotOf,
  tileIds,
  type Draft,
  type Rect,
  type Spot,
} from '../document/public-api';
import * as edits from './public-api';

const STEPS = 250;

interface Step {
  name: string;
  args: unknown[];
  run: (d: Draft) => Draft;
  /** A companion test that must agree with the change, or rule it out. */
  check?: (d: Draft, changed: boolean) => string | null;
}

function steps(random: () => number) {
  const int = (n: number) => Math.floor(random() * n);
  const between = (a: number, b: number) => a + int(b - a + 1);
  const pick = <T>(list: readonly T[]): T => list[int(list.length)];
  const coord = (size: number) => between(-4, size + 3);
  const cell = (d: Draft) => ({ x: coord(d.area.columns), y: coord(d.area.rows) });
  const inside = (d: Draft) => ({ x: int(d.area.columns), y: int(d.area.rows) });
  const rect = (d: Draft): Rect => ({
    ...(random() < 0.6 ? inside(d) : cell(d)),
    columns: between(1, random() < 0.1 ? 120 : 5),
    rows: between(1, random() < 0.1 ? 120 : 5),
  });
  const top = (d: Draft) =>
    random() < 0.8 && d.slabs.length > 0 ? pick(d.slabs).top : between(-1, 37);
  const vector = () => ({
    x: between(-3, 3),
    y: between(-3, 3),
    z: random() < 0.5 ? between(-2, 2) : undefined,
  });
  const someObject = (d: Draft): LevelObject | null =>
    d.objects.length > 0 && random() < 0.85 ? pick(d.objects) : null;
  const spot = (d: Draft): Spot => {
    const o = someObject(d);
    return o
      ? spotOf(o)
      : {
          ...cell(d),
          z: between(0, 3),
          layer: pick(['current', 'fixture', 'gate', 'standing'] as const),
        };
  };
  const sectionCell = (d: Draft) => {
    if (d.slabs.length === 0 || random() < 0.1) return { cell: cell(d), top: between(0, 3) };
    const slab = pick(d.slabs);
    for (let i = 0; i < 20; i++) {
      const c = inside(d);
      if (slab.rows[c.y][c.x] !== ' ') return { cell: c, top: slab.top };
    }
    return { cell: inside(d), top: slab.top };
  };
  const member = (d: Draft) =>
    random() < 0.5
      ? { kind: 'section' as const, ...sectionCell(d) }
      : { kind: 'object' as const, spot: spot(d) };
  const colour = () => pick([...OBJECT_COLORS, ...TECH_TINTS, ...BEACH_COLORS]);
  const placeSpot = (d: Draft) => {
    const c = cell(d);
    const tops = d.slabs.filter((s) => s.rows[c.y]?.[c.x] && s.rows[c.y][c.x] !== ' ');
    return { ...c, z: tops.length > 0 && random() < 0.7 ? pick(tops).top : 0 };
  };

  const make: ((d: Draft) => Step)[] = [
    (d) => {
      const args = [rect(d), pick(tileIds), top(d), colour()] as const;
      return {
        name: 'fillRect',
        args: [...args],
        run: (x) => edits.fillRect(x, ...args),
        check: (x, changed) => (edits.canFillRect(x, ...args) === changed ? null : 'canFillRect'),
      };
    },
    (d) => {
      const args = [rect(d), top(d)] as const;
      return {
        name: 'clearSlabRect',
        args: [...args],
        run: (x) => edits.clearSlabRect(x, ...args),
      };
    },
    (d) => {
      const args = [rect(d), top(d), pick([1, -1])] as const;
      return { name: 'raiseRect', args: [...args], run: (x) => edits.raiseRect(x, ...args) };
    },
    (d) => {
      const args = [rect(d), top(d), vector()] as const;
      return {
        name: 'moveRect',
        args: [...args],
        run: (x) => edits.moveRect(x, ...args),
        check: (x, changed) => {
          if (edits.canMoveRect(x, ...args) !== changed) return 'canMoveRect';
          return changed && edits.regionMoveBlocked(x, ...args).length > 0
            ? 'regionMoveBlocked'
            : null;
        },
      };
    },
    (d) => {
      const source = deepFreeze(edits.copyRect(d, rect(d), Math.max(0, top(d) - int(2))));
      const at = { ...cell(d), z: between(-1, 4) };
      if (source === null) return { name: 'copyRect', args: [], run: (x) => x };
      return {
        name: 'pasteClip',
        args: [source, at],
        run: (x) => edits.pasteClip(x, source, at),
        check: (x, changed) =>
          edits.canPasteClip(x, source, at) === changed ? null : 'canPasteClip',
      };
    },
    (d) => {
      const kind = pick(OBJECT_KINDS);
      const args = [
        kind,
        { ...placeSpot(d), layer: layerOf(kind) },
        random() < 0.5 ? colour() : undefined,
      ] as const;
      return {
        name: 'placeElement',
        args: [...args],
        run: (x) => edits.placeElement(x, ...(args as [never, never, never])),
      };
    },
    (d) => {
      const start = cell(d);
      const path = Array.from({ length: between(1, 8) }, (_, i) => ({
        x: start.x + i,
        y: start.y,
        facing: pick(FACINGS),
      }));
      return { name: 'layCurrentPath', args: [path], run: (x) => edits.layCurrentPath(x, path) };
    },
    (d) => {
      const args = [spot(d), { ...placeSpot(d), layer: 'standing' as const }] as const;
      return { name: 'moveObjectTo', args: [...args], run: (x) => edits.moveObjectTo(x, ...args) };
    },
    (d) => {
      const o = someObject(d);
      const copy = o ? { ...o, ...placeSpot(d) } : null;
      return {
        name: 'duplicateObjectAt',
        args: [copy],
        run: (x) => (copy ? edits.duplicateObjectAt(x, copy) : x),
      };
    },
    (d) => {
      const args = [spot(d), between(-5, 5)] as const;
      return { name: 'turnObjectBy', args: [...args], run: (x) => edits.turnObjectBy(x, ...args) };
    },
    (d) => {
      const args = [spot(d), pick(OBJECT_COLORS)] as const;
      return {
        name: 'recolorObjectTo',
        args: [...args],
        run: (x) => edits.recolorObjectTo(x, ...args),
      };
    },
    (d) => {
      const args = [spot(d)] as const;
      return {
        name: 'removeObjectAt',
        args: [...args],
        run: (x) => edits.removeObjectAt(x, ...args),
      };
    },
    (d) => {
      const s = sectionCell(d);
      const by = vector();
      return {
        name: 'moveSectionBy',
        args: [s, by],
        run: (x) => edits.moveSectionBy(x, s.cell, s.top, by),
      };
    },
    (d) => {
      const s = sectionCell(d);
      const by = vector();
      return {
        name: 'duplicateSectionBy',
        args: [s, by],
        run: (x) => edits.duplicateSectionBy(x, s.cell, s.top, by),
      };
    },
    (d) => {
      const s = sectionCell(d);
      const tile = pick(tileIds.slice(1));
      const c = colour();
      return {
        name: 'replaceSectionLook',
        args: [s, tile, c],
        run: (x) => edits.replaceSectionLook(x, s.cell, s.top, tile, c),
      };
    },
    (d) => {
      const s = sectionCell(d);
      const c = colour();
      return {
        name: 'recolorSectionTo',
        args: [s, c],
        run: (x) => edits.recolorSectionTo(x, s.cell, s.top, c),
      };
    },
    (d) => {
      const s = sectionCell(d);
      return {
        name: 'removeSectionAt',
        args: [s],
        run: (x) => edits.removeSectionAt(x, s.cell, s.top),
      };
    },
    (d) => {
      const s = sectionCell(d);
      const side = pick(edits.stretchSides);
      const by = between(-3, 3);
      return {
        name: 'stretchSectionBy',
        args: [s, side, by],
        run: (x) => edits.stretchSectionBy(x, s.cell, s.top, side, by),
        check: (x, changed) =>
          changed && !edits.canStretch(x, s.cell, s.top, side, by) ? 'canStretch' : null,
      };
    },
    (d) => {
      const members = Array.from({ length: between(0, 3) }, () => member(d));
      const by = vector();
      const kind = int(5);
      const c = colour();
      const turn = between(-2, 2);
      const run = (x: Draft) =>
        kind === 0
          ? edits.moveGroupBy(x, members, by)
          : kind === 1
            ? edits.duplicateGroupBy(x, members, by)
            : kind === 2
              ? edits.removeGroupAll(x, members)
              : kind === 3
                ? edits.turnGroupBy(x, members, turn)
                : edits.recolorGroupTo(x, members, c);
      return {
        name: [
          'moveGroupBy',
          'duplicateGroupBy',
          'removeGroupAll',
          'turnGroupBy',
          'recolorGroupTo',
        ][kind],
        args: [members, by, turn, c],
        run,
        check: (x, changed) =>
          kind === 0 && changed && !edits.canMoveGroup(x, members, by) ? 'canMoveGroup' : null,
      };
    },
    (d) => {
      const look = d.empty === 'water' ? 'void' : 'water';
      return { name: 'setEmptyLook', args: [look], run: (x) => edits.setEmptyLook(x, look) };
    },
    (d) => {
      const which = int(4);
      const value = [
        pick(['A', 'Garden', ' x ']),
        6 + 0.25 * int(49),
        5 * int(21),
        30 + 5 * int(13),
      ][which];
      const run = (x: Draft) =>
        which === 0
          ? edits.setDraftName(x, value as string)
          : which === 1
            ? edits.setDraftSun(x, value as number)
            : which === 2
              ? edits.setDraftFog(x, value as number)
              : edits.setDraftCamera(x, value as number);
      return { name: 'header', args: [which, value], run };
    },
  ];
  return (d: Draft) => pick(make)(d);
}

describe('every operation on the corpus', () => {
  const levels = levelCorpus().filter((c) => c.level !== undefined);

  it.each(levels.map((c, i) => [c.name, c, 1000 + i] as const))(
    'should keep %s a valid level',
    (_name, corpusCase, seed) => {
      const random = seededRandom(seed);
      const next = steps(random);
      const level = corpusCase.level!;
      let draft = deepFreeze(draftFromLevel(level));
      for (let i = 0; i < STEPS; i++) {
        const step = next(draft);
        const where = `seed ${seed}, step ${i}: ${step.name} ${JSON.stringify(step.args)}`;
        let answer: Draft;
        try {
          answer = step.run(draft);
        } catch (error) {
          throw new Error(`${where} threw ${error}`);
        }
        const changed = answer !== draft;
        if (changed)
          expect(sameDraft(answer, draft), `${where} answered an equal copy`).toBe(false);
        const stored = levelFromDraft(answer, level.id, 'Untitled level');
        expect(isLevel(stored), `${where} made ${JSON.stringify(stored)}`).toBe(true);
        const fault = step.check?.(draft, changed) ?? null;
        expect(fault, `${where}: ${fault} disagrees`).toBeNull();
        draft = deepFreeze(answer);
      }
    },
  );
});
