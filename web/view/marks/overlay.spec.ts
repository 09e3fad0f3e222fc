import { toLinear } from '../colors';
import { sceneLookColors } from '../meshes/scene-model';
import { overlayGeometry, type OverlayGeometry } from './overlay';

const area = { x: 2, y: 3, columns: 5, rows: 5 };
const colors = { dark: '#3b2c00', surface: '#ffffff' };
const gold = toLinear('#f2d16b');
const dark = toLinear('#3b2c00');

/** Quads as their four corners and the colour of their first, lines as both ends and a colour. */
function quads(g: OverlayGeometry) {
  const out: { corners: number[][]; color: number[] }[] = [];
  for (let v = 0; v < g.mesh.positions.length / 3; v += 4)
    out.push({
      corners: [0, 1, 2, 3].map((k) =>
        Array.from(g.mesh.positions.subarray((v + k) * 3, (v + k) * 3 + 3)),
      ),
      color: Array.from(g.mesh.colors.subarray(v * 4, v * 4 + 4)),
    });
  return out;
}
function lines(g: OverlayGeometry) {
  const out: { a: number[]; b: number[]; color: number[] }[] = [];
  for (let i = 0; i < g.lines.positions.length / 6; i++)
    out.push({
      a: Array.from(g.lines.positions.subarray(i * 6, i * 6 + 3)),
      b: Array.from(g.lines.positions.subarray(i * 6 + 3, i * 6 + 6)),
      color: Array.from(g.lines.colors.subarray(i * 8, i * 8 + 4)),
    });
  return out;
}
const close = (actual: number[], expected: readonly number[]) =>
  expected.forEach((e, i) => expect(actual[i]).toBeCloseTo(e, 5));
const span = (points: number[][], axis: number) => {
  const values = points.map((p) => p[axis]);
  return [Math.min(...values), Math.max(...values)];
};

describe('overlayGeometry', () => {
  it('should mark a selection with a quad per cell on its surface and two outlines, the gold one inset 0.03', () => {
    const g = overlayGeometry(
      { selection: { rect: { x: 1, y: 1, columns: 2, rows: 3 }, surface: (x) => x, z: 4 } },
      area,
      colors,
    );
    const qs = quads(g);
    expect(qs.length).toBe(6);
    expect(g.mesh.indices.length).toBe(36);
    for (const q of qs) {
      close(q.color, [...gold, 0.35]);
      const [x0, x1] = span(q.corners, 0);
      expect(x1 - x0).toBeCloseTo(1, 6);
      // The surface of column x is x here; the quad stands 0.004 above it.
      const column = (x0 + x1) / 2 - area.x;
      for (const c of q.corners) expect(c[2]).toBeCloseTo(column + 0.004, 6);
    }
    const ls = lines(g);
    expect(ls.length).toBe(8);
    const outer = ls.slice(0, 4);
    const inner = ls.slice(4);
    for (const l of outer) close(l.color, [...dark, 1]);
    for (const l of inner) close(l.color, [...gold, 1]);
    for (const l of ls) expect([l.a[2], l.b[2]]).toEqual([4.008, 4.008].map(Math.fround));
    // Columns 1–2 of an area at x 2 are world 3–4; rows 1–3 at y 3 are world −4 to −6.
    const points = (ps: typeof ls) => ps.flatMap((l) => [l.a, l.b]);
    expect(span(points(outer), 0).map((v) => +v.toFixed(5))).toEqual([2.5, 4.5]);
    expect(span(points(outer), 1).map((v) => +v.toFixed(5))).toEqual([-6.5, -3.5]);
    expect(span(points(inner), 0).map((v) => +v.toFixed(5))).toEqual([2.53, 4.47]);
    expect(span(points(inner), 1).map((v) => +v.toFixed(5))).toEqual([-6.47, -3.53]);
  });

  it("should preview a painted block inset 0.02 in its look's top colour and a cleared column grown 0.02 with its edges", () => {
    const g = overlayGeometry(
      {
        preview: {
          blocks: [{ cell: { x: 0, y: 0 }, top: 2, look: 'tech' }],
          clears: [{ cell: { x: 1, y: 0 }, z: 1, height: 3 }],
        },
      },
      area,
      colors,
    );
    const qs = quads(g);
    expect(qs.length).toBe(12);
    const block = qs.slice(0, 6).flatMap((q) => q.corners);
    for (const q of qs.slice(0, 6)) close(q.color, [...sceneLookColors.tech.topColor, 0.6]);
    expect(span(block, 0).map((v) => +v.toFixed(5))).toEqual([1.52, 2.48]);
    expect(span(block, 2).map((v) => +v.toFixed(5))).toEqual([1.02, 2.02]);
    const clear = qs.slice(6).flatMap((q) => q.corners);
    for (const q of qs.slice(6)) close(q.color, [1, 1, 1, 0.6]);
    expect(span(clear, 0).map((v) => +v.toFixed(5))).toEqual([2.48, 3.52]);
    expect(span(clear, 2).map((v) => +v.toFixed(5))).toEqual([-0.02, 3.02]);
    const ls = lines(g);
    expect(ls.length).toBe(12);
    for (const l of ls) close(l.color, [...dark, 0.6]);
  });

  it('should outline a hovered top face lifted, a bottom face lowered, and give nothing for no marks', () => {
    for (const [face, z] of [
      ['top', 3.004],
      ['bottom', 1.996],
    ] as const) {
      const ls = lines(
        overlayGeometry({ hover: { cell: { x: 0, y: 0 }, top: 3, face } }, area, colors),
      );
      expect(ls.length).toBe(4);
      for (const l of ls) {
        close(l.color, [...gold, 0.5]);
        expect(l.a[2]).toBeCloseTo(z, 6);
      }
    }
    const none = overlayGeometry({}, area, colors);
    expect([none.mesh.positions.length, none.lines.positions.length]).toEqual([0, 0]);
  });
});
