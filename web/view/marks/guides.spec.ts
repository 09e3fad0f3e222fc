import type { LevelObject, Slab } from '../../levels/rules';
import { partsTop } from '../meshes/object-parts';
import { placeObjects } from '../meshes/objects';
import { sceneModel } from '../meshes/scene-model';
import type { Vec3 } from '../sun';
import { cellsGuideBox, guideSegments, objectGuideBox, type GuideSegment } from './guides';

const obj = (kind: LevelObject['kind'], x: number, y: number, z = 0): LevelObject =>
  ({ kind, x, y, z, facing: 'north' }) as LevelObject;
const area = { x: 0, y: 0, columns: 3, rows: 3 };
const floor: Slab = { top: 0, rows: ['ccc', 'ccc', 'ccc'] };

/** Segments as sorted text, each with its ends in order, so that tables compare them. */
const text = (segments: readonly GuideSegment[]) =>
  segments
    .map(({ a, b }) => {
      const [p, q] = [a, b].map((v) => v.map((c) => +c.toFixed(6)).join(' '));
      return p < q ? `${p} > ${q}` : `${q} > ${p}`;
    })
    .sort();
const seg = (a: Vec3, b: Vec3): GuideSegment => ({ a, b });

describe('objectGuideBox and cellsGuideBox', () => {
  it.each([
    ['a hero raised onto a door', [obj('door', 1, 1), obj('warrior', 1, 1)], 1, 0, 'void'],
    ['a boulder on the floor', [obj('boulder', 1, 1)], 0, 0, 'void'],
    ['a boulder sunk into open water', [obj('boulder', 1, 1)], 0, -1, 'water'],
  ] as const)('should take %s from where it stands', (_, objects, which, bottom, empty) => {
    const model = sceneModel(empty === 'water' ? [] : [floor], area, empty);
    const placed = placeObjects(objects, model)[which];
    const box = objectGuideBox(placed);
    const top = Math.max(bottom + 1, placed.at[2] + partsTop(placed.parts));
    expect(box.min).toEqual([0.5, -1.5, bottom]);
    expect(box.max[0]).toBe(1.5);
    expect(box.max[1]).toBe(-0.5);
    expect(box.max[2]).toBeCloseTo(top, 9);
  });

  it('should take the world rectangle of cells from top − 1 to top, shifted by the offset', () => {
    const box = cellsGuideBox(
      [
        { x: 0, y: 2 },
        { x: 2, y: 1 },
      ],
      3,
      { x: 4, y: 5, columns: 3, rows: 3 },
      [0.25, 0, 1],
    );
    expect(box).toEqual({ min: [3.75, -7.5, 3], max: [6.75, -5.5, 4] });
    expect(cellsGuideBox([], 1, area)).toBeNull();
  });
});

describe('guideSegments', () => {
  it('should run an object on a flat floor along the floor top at its cell borders, then over the ground', () => {
    const model = sceneModel([floor], area, 'void');
    const box = objectGuideBox(placeObjects([obj('boulder', 1, 1)], model)[0]);
    const segments = guideSegments(box, {
      voxels: model.voxels,
      area,
      base: -1,
      water: null,
    });
    const expected: GuideSegment[] = [];
    for (const x of [0.5, 1.5])
      expected.push(
        seg([x, -2.5, 0.002], [x, 0.5, 0.002]),
        seg([x, 0.502, -1], [x, 0.502, 0]),
        seg([x, -2.502, -1], [x, -2.502, 0]),
        seg([x, -10001, -1], [x, -2.5, -1]),
        seg([x, 0.5, -1], [x, 9999, -1]),
      );
    for (const y of [-0.5, -1.5])
      expected.push(
        seg([-0.5, y, 0.002], [2.5, y, 0.002]),
        seg([-0.502, y, -1], [-0.502, y, 0]),
        seg([2.502, y, -1], [2.502, y, 0]),
        seg([-9999, y, -1], [-0.5, y, -1]),
        seg([2.5, y, -1], [10001, y, -1]),
      );
    expect(text(segments)).toEqual(text(expected));
  });

  it('should lay the ground line on the water of a water level', () => {
    const model = sceneModel([], area, 'water');
    const box = cellsGuideBox([{ x: 1, y: 1 }], 1, area)!;
    const segments = guideSegments(box, { voxels: model.voxels, area, base: -1, water: -0.02 });
    expect(segments.length).toBe(4);
    for (const s of segments) expect([s.a[2], s.b[2]]).toEqual([-0.02, -0.02]);
  });

  it("should leave out the target's own cells where its shifted box cuts them", () => {
    const wall: Slab = { top: 1, rows: ['', ' H'] };
    const model = sceneModel([wall], area, 'void');
    // Carried a third of a cell east: the box's west plane cuts its own block.
    const box = cellsGuideBox([{ x: 1, y: 1 }], 1, area, [0.3, 0, 0])!;
    const level = { voxels: model.voxels, area, base: -1, water: null };
    const off = (segments: GuideSegment[]) =>
      segments.filter((s) => s.a[2] !== -1 || s.b[2] !== -1);
    expect(text(off(guideSegments(box, level)))).toEqual(
      text([
        seg([0.8, -1.5, 1.002], [0.8, -0.5, 1.002]),
        seg([0.8, -1.5, -0.002], [0.8, -0.5, -0.002]),
        seg([0.8, -0.498, 0], [0.8, -0.498, 1]),
        seg([0.8, -1.502, 0], [0.8, -1.502, 1]),
      ]),
    );
    expect(off(guideSegments(box, { ...level, skip: [{ x: 1, y: 1, top: 1 }] }))).toEqual([]);
  });

  it('should merge runs that touch and keep apart those that do not', () => {
    // Two floor cells with a gap between them along the plane x = 0.5.
    const slabs: Slab[] = [{ top: 0, rows: ['cc', '  ', 'cc'] }];
    const model = sceneModel(slabs, area, 'void');
    const box = { min: [0.5, -5, 5] as Vec3, max: [0.5, -5, 5] as Vec3 };
    const tops = guideSegments(box, { voxels: model.voxels, area, base: -1, water: null }).filter(
      (s) => s.a[2] === 0.002,
    );
    expect(text(tops)).toEqual(
      text([
        seg([0.5, -0.5, 0.002], [0.5, 0.5, 0.002]),
        seg([0.5, -2.5, 0.002], [0.5, -1.5, 0.002]),
      ]),
    );
  });
});
