import { describe, expect, it } from 'vitest';

import type { LevelObject } from '../levels/rules';
import {
  ViewGhost,
  tileGhostModel,
  type GhostInputs,
  type TileGhostBlock,
} from './level-view-ghost';
import { sceneModel } from './meshes/scene-model';

const area = { x: 2, y: 3, columns: 4, rows: 3 };
const model = sceneModel([{ top: 0, rows: ['cccc', 'cccc', 'cccc'] }], area, 'void');
const block = (x: number, y: number, top = 1, look: TileGhostBlock['look'] = 'cobblestone') => ({
  cell: { x, y },
  top,
  look,
});

describe('tileGhostModel', () => {
  it('should hold the painted blocks at their world places, also west and north of the level', () => {
    const ghost = tileGhostModel(
      [block(-1, -2), block(0, -2), block(1, 0, 1, 'marble')],
      area,
      'void',
    )!;
    expect(ghost.area).toEqual({ x: 1, y: 1, columns: 3, rows: 3 });
    // Back in the level's cells: ghost cell (x, y) is level cell (x − 1, y − 2).
    const held = [];
    for (let y = 0; y < 3; y++)
      for (let x = 0; x < 3; x++)
        if (ghost.voxels.has(x, y, 1)) held.push([x - 1, y - 2, ghost.voxels.lookAt(x, y, 1)]);
    expect(held).toEqual([
      [-1, -2, 'cobblestone'],
      [0, -2, 'cobblestone'],
      [1, 0, 'marble'],
    ]);
    expect(ghost.voxels.tops).toEqual([1]);
  });

  it('should be none without blocks', () => {
    expect(tileGhostModel([], area, 'water')).toBeNull();
  });
});

describe('ViewGhost', () => {
  const hero: LevelObject = { kind: 'warrior', x: 1, y: 1, z: 0, facing: 'south' };
  const inputs = (over: Partial<GhostInputs>): GhostInputs => ({
    object: null,
    tile: [],
    model,
    area,
    empty: 'void',
    ...over,
  });

  it('should keep its record while nothing in it changes, and rebuild only the part that did', () => {
    const ghost = new ViewGhost();
    expect(ghost.update(inputs({}))).toBeNull();
    const painted = ghost.update(inputs({ tile: [block(0, 0)] }))!;
    expect(painted.objects).toEqual([]);
    expect(ghost.update(inputs({ tile: [block(0, 0)] }))).toBe(painted);
    const grown = ghost.update(inputs({ tile: [block(0, 0), block(1, 0)] }))!;
    expect(grown).not.toBe(painted);
    expect(grown.blocks).not.toBe(painted.blocks);

    const placing = ghost.update(inputs({ object: hero, tile: [block(0, 0), block(1, 0)] }))!;
    expect(placing.blocks).toBe(grown.blocks);
    expect(placing.objects.map((p) => p.at)).toEqual([[3, -4, 0]]);
    expect(ghost.update(inputs({ object: { ...hero }, tile: [block(0, 0), block(1, 0)] }))).toBe(
      placing,
    );
    // Standing depends on the model: another one places the object again.
    const other = sceneModel([], area, 'void');
    const again = ghost.update(
      inputs({ object: hero, model: other, tile: [block(0, 0), block(1, 0)] }),
    )!;
    expect(again.objects).not.toBe(placing.objects);
    expect(again.blocks).toBe(placing.blocks);
    expect(ghost.update(inputs({ model: other }))).toBeNull();
  });

  it('should show no object before the view has a model', () => {
    expect(new ViewGhost().update(inputs({ object: hero, model: null }))).toBeNull();
  });
});
