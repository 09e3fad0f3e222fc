import { LOOKS, type Slab } from '../../levels/rules';
import { toLinear } from '../colors';
import type { LineBatch } from './batches';
import { blockEdgeLines, blockInstances, outlineRuns, topGridLines, type EdgeRuns } from './blocks';
import { sceneLookColors, sceneModel } from './scene-model';

const area = (columns: number, rows: number, x = 0, y = 0) => ({ x, y, columns, rows });
const fill = (code: string, columns: number, rows: number, top: number): Slab => ({
  top,
  rows: Array.from({ length: rows }, () => code.repeat(columns)),
});

/** Every unit edge a line batch covers, as sorted keys. */
function unitEdges(lines: LineBatch): string[] {
  const keys = new Set<string>();
  for (let i = 0; i < lines.count; i++) {
    const p = Array.from(lines.positions.subarray(i * 6, i * 6 + 6)).map(
      (v) => Math.round(v * 1000) / 1000,
    );
    const steps = Math.round(
      Math.max(Math.abs(p[3] - p[0]), Math.abs(p[4] - p[1]), Math.abs(p[5] - p[2])),
    );
    for (let k = 0; k < steps; k++) {
      const t0 = k / steps;
      const t1 = (k + 1) / steps;
      const at = (t: number) =>
        [0, 1, 2].map((j) => +(p[j] + (p[j + 3] - p[j]) * t).toFixed(3)).join(',');
      keys.add(`${at(t0)}>${at(t1)}`);
    }
  }
  return [...keys].sort();
}

describe('blockInstances', () => {
  it('should put one box per block on its cell, half a unit under its top, in its look', () => {
    const model = sceneModel([fill('T', 2, 1, 3), fill('s', 1, 1, 0)], area(2, 1, 4, 6), 'void');
    const batch = blockInstances(model);
    expect(batch.count).toBe(3);
    // Blocks by top: the beach at top 0 first.
    expect(Array.from(batch.matrix.subarray(12, 15))).toEqual([4, -6, -0.5]);
    expect(Array.from(batch.matrix.subarray(16 + 12, 16 + 15))).toEqual([4, -6, 2.5]);
    expect(Array.from(batch.matrix.subarray(32 + 12, 32 + 15))).toEqual([5, -6, 2.5]);
    expect([batch.dots[0], batch.dots[1]]).toEqual([2, 1]);
    expect(batch.top[3]).toBeCloseTo(sceneLookColors.tech.topColor[0], 6);
    expect(Array.from(batch.front.subarray(0, 4))).toEqual([0, 0, 0, -1]);
  });

  it('should give a planter its hedge band of depth 0.2', () => {
    const batch = blockInstances(sceneModel([fill('H', 1, 1, 1)], area(1, 1), 'void'));
    expect(batch.band[3]).toBeCloseTo(0.2, 6);
    expect(batch.band[1]).toBeCloseTo(sceneLookColors.planter.band!.color[1], 6);
  });
});

describe('blockEdgeLines', () => {
  it('should draw no edges for floors', () => {
    expect(blockEdgeLines(sceneModel([fill('c', 10, 10, 0)], area(10, 10), 'void')).count).toBe(0);
  });

  it('should share no edge between two walls side by side, merged into runs', () => {
    const lines = blockEdgeLines(sceneModel([fill('C', 2, 1, 1)], area(2, 1), 'void'));
    // Two long runs and two short ones at each height, four uprights at the corners.
    expect(lines.count).toBe(4 * 2 + 4);
    const edges = unitEdges(lines);
    expect(edges).not.toContain('0.5,0.5,1>0.5,-0.5,1');
    expect(edges).toContain('-0.5,0.5,0>0.5,0.5,0');
    expect(Array.from(lines.colors.subarray(0, 3))).toEqual(
      Array.from(new Float32Array(toLinear('#ece4fa'))),
    );
  });

  it('should stand an upright at the corner a diagonal pair shares', () => {
    const slab: Slab = { top: 2, rows: ['T ', ' T'] };
    const edges = unitEdges(blockEdgeLines(sceneModel([slab], area(2, 2), 'void')));
    expect(edges).toContain('0.5,-0.5,1>0.5,-0.5,2');
    expect(edges.filter((e) => e.endsWith(',2') && e.split('>')[0].endsWith(',1'))).toHaveLength(7);
  });

  it('should outline each wall look apart and use the dark ink without an edge colour', () => {
    expect(sceneLookColors.tech.edgeColor).not.toBeNull();
    const lines = blockEdgeLines(sceneModel([{ top: 1, rows: ['TJ'] }], area(2, 1), 'void'));
    expect(unitEdges(lines)).toContain('0.5,0.5,1>0.5,-0.5,1');
  });

  it('should build from kept outlines the same lines as afresh, tracing only the layers that changed', () => {
    const before: Slab[] = [
      { top: 1, rows: ['CCT', 'C T'] },
      { top: 2, rows: ['T  ', ' JJ'] },
    ];
    const cases: { what: string; slabs: Slab[]; at?: ReturnType<typeof area>; kept: string[] }[] = [
      { what: 'the same level', slabs: before, kept: ['1 C', '1 T', '2 T', '2 J'] },
      {
        what: 'a block added in the upper layer',
        slabs: [before[0], { top: 2, rows: ['TT ', ' JJ'] }],
        kept: ['1 C', '1 T', '2 J'],
      },
      {
        what: 'a block repainted in the lower layer',
        slabs: [{ top: 1, rows: ['CTT', 'C T'] }, before[1]],
        kept: ['2 T', '2 J'],
      },
      { what: 'the upper layer taken away', slabs: [before[0]], kept: ['1 C', '1 T'] },
      { what: 'another area', slabs: before, at: { x: 1, y: 0, columns: 3, rows: 2 }, kept: [] },
    ];
    const keyOf = (k: string) => {
      const [t, i] = k.split(' ');
      return `${t} ${LOOKS[Number(i)].code}`;
    };
    for (const c of cases) {
      const kept: EdgeRuns = new Map();
      blockEdgeLines(sceneModel(before, area(3, 2), 'void'), kept);
      const old = new Map(kept);
      const model = sceneModel(c.slabs, c.at ?? area(3, 2), 'void');
      const lines = blockEdgeLines(model, kept);
      const fresh = blockEdgeLines(model);
      expect(lines.count, c.what).toBe(fresh.count);
      expect(Array.from(lines.positions.subarray(0, lines.count * 6)), c.what).toEqual(
        Array.from(fresh.positions.subarray(0, fresh.count * 6)),
      );
      expect(Array.from(lines.colors.subarray(0, lines.count * 6)), c.what).toEqual(
        Array.from(fresh.colors.subarray(0, fresh.count * 6)),
      );
      const reused = [...kept].filter(([k, run]) => old.get(k) === run).map(([k]) => keyOf(k));
      expect(reused.sort(), c.what).toEqual([...c.kept].sort());
    }
  });

  it('should find runs along row and column lines', () => {
    const inSet = new Set(['0,0', '1,0', '1,1']);
    const runs = outlineRuns(2, 2, (x, y) => inSet.has(`${x},${y}`));
    expect(runs.horizontal).toEqual([
      { line: 0, from: 0, to: 2 },
      { line: 1, from: 0, to: 1 },
      { line: 2, from: 1, to: 2 },
    ]);
    expect(runs.vertical).toEqual([
      { line: 0, from: 0, to: 1 },
      { line: 1, from: 1, to: 2 },
      { line: 2, from: 0, to: 2 },
    ]);
  });
});

describe('topGridLines', () => {
  it('should outline the 100 cells of a 10 × 10 floor at 0.002 in merged runs', () => {
    const lines = topGridLines(
      sceneModel([fill('c', 10, 10, 0)], area(10, 10), 'void'),
      [0.1, 0.2, 0.3],
    );
    expect(lines.count).toBe(22);
    const edges = unitEdges(lines);
    expect(edges).toHaveLength(220);
    expect(edges.every((e) => e.split('>').every((p) => p.endsWith(',0.002')))).toBe(true);
  });

  it('should leave out tops with a block directly above', () => {
    const model = sceneModel(
      [fill('c', 1, 1, 0), fill('T', 1, 1, 1), fill('c', 1, 1, 3)],
      area(1, 1),
      'void',
    );
    const zs = new Set(
      unitEdges(topGridLines(model, [0, 0, 0])).map((e) => e.split(',')[2].split('>')[0]),
    );
    expect([...zs].sort()).toEqual(['1.002', '3.002']);
  });
});
