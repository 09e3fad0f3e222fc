import { PerspectiveCamera } from 'three';
import { describe, expect, it } from 'vitest';

import type { EmptyLook, LevelObject, ObjectKind, Slab } from '../../levels/rules';
import { maximumLevel } from '../../testing/maximum-level';
import type { ViewArea } from '../level-bounds';
import { placeObjects } from '../meshes/objects';
import { sceneModel } from '../meshes/scene-model';
import type { Vec3 } from '../sun';
import { objectBoxes } from './part-boxes';
import { boxGrid, gridHit } from './box-grid';
import { hitAt, hitByRay, objectHit, pickScene, pickSceneOn, WALK_CELLS, type PickScene } from './pick';
import { castRay, planePoint, type Ray } from './ray';

/** Slabs from blocks given as [x, y, top], all cobblestone. */
function slabsOf(blocks: readonly (readonly [number, number, number])[]): Slab[] {
  const tops = [...new Set(blocks.map((b) => b[2]))].sort((a, b) => a - b);
  const columns = Math.max(...blocks.map((b) => b[0])) + 1;
  const rows = Math.max(...blocks.map((b) => b[1])) + 1;
  return tops.map((top) => ({
    top,
    rows: Array.from({ length: rows }, (_, y) =>
      Array.from({ length: columns }, (_, x) =>
        blocks.some((b) => b[0] === x && b[1] === y && b[2] === top) ? 'c' : ' ',
      ).join(''),
    ),
  }));
}

const obj = (kind: ObjectKind, x: number, y: number, z: number): LevelObject => ({
  kind,
  x,
  y,
  z,
  facing: 'south',
});

function scene(
  blocks: readonly (readonly [number, number, number])[],
  options: { area?: ViewArea; empty?: EmptyLook; objects?: LevelObject[]; level?: ViewArea } = {},
): PickScene {
  const area = options.area ?? { x: 0, y: 0, columns: 5, rows: 5 };
  const model = sceneModel(blocks.length > 0 ? slabsOf(blocks) : [], area, options.empty ?? 'void');
  return {
    model,
    boxes: objectBoxes(placeObjects(options.objects ?? [], model)),
    ...(options.level ? { levelArea: options.level } : {}),
  };
}

function ray(origin: Vec3, direction: Vec3): Ray {
  const l = Math.hypot(...direction);
  return { origin, direction: [direction[0] / l, direction[1] / l, direction[2] / l] };
}

describe('a pick scene moved onto another model', () => {
  it('should answer as one built afresh on it, its objects kept', () => {
    const objects = [obj('goblin', 1, 1, 1), obj('boulder', 3, 3, 0)];
    const area: ViewArea = { x: 0, y: 0, columns: 5, rows: 5 };
    const before = sceneModel(slabsOf([[1, 1, 1], [3, 3, 0]]), area, 'void');
    // A block raised beside the goblin, in front of it from the east.
    const after = sceneModel(slabsOf([[1, 1, 1], [3, 3, 0], [2, 1, 2]]), area, 'void');
    const placed = placeObjects(objects, before);
    const built = pickScene(before, placed);
    const moved = pickSceneOn(built, after);
    const fresh = pickScene(after, placed);
    expect(moved.boxes).toBe(built.boxes);
    expect(moved.grid).toBe(built.grid);
    const rays: Ray[] = [
      ray([1, -1, 5], [0, 0, -1]),
      ray([8, -1, 1.5], [-1, 0, 0]),
      ray([2, -1, 5], [0, 0, -1]),
      ray([3, -3, 5], [0.1, 0, -1]),
    ];
    for (const r of rays) expect(hitByRay(moved, r)).toEqual(hitByRay(fresh, r));
  });
});

describe('the block walk', () => {
  // The target at cell (1, 1), top 2 (heights 1 to 2, world (1, −1)); a far block widens the box.
  const level = scene([
    [1, 1, 2],
    [4, 4, 5],
  ]);
  it.each<[string, Vec3, Vec3, string, number]>([
    ['moving east enters the west face', [-5, -1, 1.5], [1, 0, 0], 'west', 5.5],
    ['moving west enters the east face', [6, -1, 1.5], [-1, 0, 0], 'east', 4.5],
    ['moving south enters the north face', [1, 5, 1.5], [0, -1, 0], 'north', 5.5],
    ['moving north enters the south face', [1, -6, 1.5], [0, 1, 0], 'south', 4.5],
    ['moving up enters the bottom face', [1, -1, 0.2], [0, 0, 1], 'bottom', 0.8],
    ['moving down enters the top face', [1, -1, 10], [0, 0, -1], 'top', 8],
  ])('should answer the face entered: %s', (_, origin, direction, face, distance) => {
    const hit = hitByRay(level, ray(origin, direction));
    expect(hit.block).toMatchObject({ kind: 'block', cell: { x: 1, y: 1 }, top: 2, face });
    expect(hit.block!.distance).toBeCloseTo(distance, 9);
  });

  it('should walk at most 400 cells', () => {
    const row = (far: number) =>
      scene(
        [
          [0, 0, 1],
          [far, 0, 1],
        ],
        { area: { x: 0, y: 0, columns: far + 1, rows: 1 } },
      );
    const east = ray([0.7, 0, 0.5], [1, 0, 0]);
    expect(hitByRay(row(WALK_CELLS - 1), east).block).toMatchObject({
      cell: { x: WALK_CELLS - 1 },
    });
    expect(hitByRay(row(WALK_CELLS + 1), east).block).toBeNull();
  });

  it('should walk at most 1000 units', () => {
    const one = scene([[0, 0, 1]]);
    expect(hitByRay(one, ray([-998, 0, 0.5], [1, 0, 0])).block).toMatchObject({ face: 'west' });
    expect(hitByRay(one, ray([-1001, 0, 0.5], [1, 0, 0])).block).toBeNull();
  });

  it('should stop at the water surface inside the area', () => {
    // Open water at (1, 0) between two floors; the ray would reach the east floor's side under water.
    const water = scene(
      [
        [0, 0, 0],
        [2, 0, 0],
      ],
      { area: { x: 0, y: 0, columns: 3, rows: 1 }, empty: 'water' },
    );
    const hit = hitByRay(water, ray([0.9, 0, 3], [0.1, 0, -1]));
    expect(hit.block).toMatchObject({ kind: 'ground', cell: { x: 1, y: 0 }, z: 0, inside: true });
  });
});

describe('the ground', () => {
  const empty = scene([], { area: { x: 0, y: 0, columns: 3, rows: 3 } });
  it.each<[string, Vec3, { x: number; y: number }, boolean]>([
    ['inside, near the origin', [-0.3, 0.3, 5], { x: 0, y: 0 }, true],
    ['inside', [2.2, -1.9, 5], { x: 2, y: 2 }, true],
    ['outside east', [5, 0.3, 5], { x: 5, y: 0 }, false],
    ['outside north-west', [-2, 2, 5], { x: -2, y: -2 }, false],
  ])('should answer the cell under the pointer: %s', (_, origin, cell, inside) => {
    const hit = hitByRay(empty, ray(origin, [0, 0, -1]));
    expect(hit.block).toMatchObject({ kind: 'ground', z: 0, inside });
    const got = hit.block!.cell;
    expect(got).toEqual(cell);
    expect(Object.is(got.x, -0) || Object.is(got.y, -0)).toBe(false);
    for (const n of hit.block!.point) expect(Object.is(n, -0)).toBe(false);
  });

  it('should meet the plane at −1 on a void level and at 0 on a water level', () => {
    const down = ray([0, 0, 4], [0, 0, -1]);
    expect(hitByRay(empty, down).block!.distance).toBeCloseTo(5);
    expect(hitByRay(scene([], { empty: 'water' }), down).block!.distance).toBeCloseTo(4);
  });

  it('should see no ground along or above the horizon', () => {
    expect(hitByRay(empty, ray([0, 0, 4], [1, 0, 0])).block).toBeNull();
    expect(hitByRay(empty, ray([0, 0, 4], [1, 0, 0.2])).block).toBeNull();
  });
});

describe('objects against blocks', () => {
  // Floors at top 1 along row 0 and a boulder standing on the one at x = 2.
  const floors: [number, number, number][] = [0, 1, 2, 3].map((x) => [x, 0, 1]);
  const boulder = obj('boulder', 2, 0, 1);
  const east = ray([-5, 0, 1.3], [1, 0, 0]);
  it('should let an object in front of a block win', () => {
    const hit = hitByRay(scene([...floors, [3, 0, 2]], { objects: [boulder] }), east);
    expect(hit.object?.object).toBe(boulder);
    expect(hit.block).toMatchObject({ cell: { x: 3, y: 0 }, top: 2 });
  });
  it('should let a block in front of an object win', () => {
    const hit = hitByRay(scene([...floors, [1, 0, 2]], { objects: [boulder] }), east);
    expect(hit.object).toBeNull();
    expect(hit.block).toMatchObject({ cell: { x: 1, y: 0 }, top: 2, face: 'west' });
  });
  it('should find the nearest of two objects', () => {
    const near = obj('boulder', 1, 0, 1);
    const hit = hitByRay(scene(floors, { objects: [boulder, near] }), east);
    expect(hit.object?.object).toBe(near);
  });

  it('should find an object in the water through its surface', () => {
    const sunk = obj('boulder', 1, 1, 0);
    const options = { empty: 'water' as const, objects: [sunk] };
    const water = scene([], options);
    const box = water.boxes.find((b) => b.object === sunk)!;
    const west = box.center[0] - box.size[0] / 2;
    // Down through the surface just west of the rock, into its side at height −0.3.
    const slant = ray([west - 0.1 - 2 * 0.1, -1, 2 * 0.3], [0.1, 0, -0.3]);
    const hit = hitByRay(water, slant);
    expect(hit.block).toMatchObject({ kind: 'ground', inside: true });
    expect(hit.object?.object).toBe(sunk);
    expect(hit.object!.distance).toBeGreaterThan(hit.block!.distance);
  });
});

describe('the shown area', () => {
  it('should answer cells in the level area while a lift grows the shown one', () => {
    const shown = { x: -2, y: -1, columns: 7, rows: 6 };
    const level = { x: 0, y: 0, columns: 5, rows: 5 };
    const lifted = scene([[2, 1, 1]], { area: shown, level });
    const ground = hitByRay(lifted, ray([-1, 0, 5], [0, 0, -1]));
    expect(ground.block).toMatchObject({ kind: 'ground', cell: { x: -1, y: 0 }, inside: false });
    // The block at shown cell (2, 1) lies over world (0, −0): the level's cell (0, 0).
    const block = hitByRay(lifted, ray([0, 0, 5], [0, 0, -1]));
    expect(block.block).toMatchObject({ kind: 'block', cell: { x: 0, y: 0 }, top: 1 });
  });
});

describe('castRay and planePoint', () => {
  const camera = new PerspectiveCamera(60, 2, 0.1, 100);
  camera.position.set(3, -2, 10);
  camera.up.set(0, 1, 0);
  camera.lookAt(3, -2, 0);
  const size = { width: 200, height: 100 };
  it('should cast from the camera through the point', () => {
    const centre = castRay(camera, { x: 100, y: 50 }, size)!;
    expect(centre.origin).toEqual([3, -2, 10]);
    expect(centre.direction[2]).toBeCloseTo(-1, 9);
    const left = castRay(camera, { x: 0, y: 50 }, size)!;
    const right = castRay(camera, { x: 200, y: 50 }, size)!;
    expect(left.direction[0]).toBeCloseTo(-right.direction[0], 9);
    expect(left.direction[0]).toBeLessThan(0);
    const up = castRay(camera, { x: 100, y: 0 }, size)!;
    expect(up.direction[1]).toBeGreaterThan(0);
  });
  it('should hit nothing along a ray that is no number', () => {
    expect(hitByRay(scene([[1, 1, 1]]), ray([1, -1, NaN], [0, 0, -1]))).toEqual({
      object: null,
      block: null,
    });
  });
  it('should cast nothing on an empty canvas or at a point that is no number', () => {
    expect(castRay(camera, { x: 0, y: 0 }, { width: 0, height: 100 })).toBeNull();
    expect(castRay(camera, { x: NaN, y: 0 }, size)).toBeNull();
  });
  it('should hit through a camera', () => {
    const hit = hitAt(scene([[3, 2, 1]]), camera, { x: 100, y: 50 }, size);
    expect(hit.block).toMatchObject({ kind: 'block', cell: { x: 3, y: 2 }, top: 1, face: 'top' });
  });
  it.each<[string, Ray, Vec3 | null]>([
    ['below the horizon', ray([0, 0, 5], [1, 0, -1]), [5, 0, 0]],
    ['above the horizon', ray([0, 0, 5], [1, 0, 0.1]), null],
    ['parallel to the plane', ray([0, 0, 5], [1, 0, 0]), null],
    ['along a tiny slope', ray([0, 0, 5], [1, 0, -1e-12]), null],
  ])('should meet a plane only ahead: %s', (_, r, expected) => {
    const p = planePoint(r, 0);
    if (expected === null) expect(p).toBeNull();
    else expected.forEach((n, i) => expect(p![i]).toBeCloseTo(n, 9));
  });
});

describe('the box grid', () => {
  it('should answer what testing every box answers', () => {
    const level = maximumLevel(false);
    const area = { x: 3, y: -2, columns: 99, rows: 99 };
    const model = sceneModel(level.blocks, area, 'water');
    const placed = placeObjects(
      level.objects.filter((o) => o.y < 30),
      model,
    );
    const boxes = objectBoxes(placed);
    const grid = boxGrid(boxes)!;
    let state = 7;
    const random = () => (state = (state * 1103515245 + 12345) % 2147483648) / 2147483648;
    let hits = 0;
    for (let n = 0; n < 400; n++) {
      const origin: Vec3 = [random() * 140 - 20, random() * -60 + 10, random() * 60 - 5];
      const target: Vec3 = [random() * 100 + 3, -random() * 30 + 2, random() * 38 - 1];
      const r = ray(origin, [target[0] - origin[0], target[1] - origin[1], target[2] - origin[2]]);
      const all = objectHit(r, boxes);
      const filed = gridHit(r, grid);
      expect(filed?.distance ?? null).toBe(all?.distance ?? null);
      if (all !== null) hits++;
    }
    expect(hits).toBeGreaterThan(100);
  });
});
