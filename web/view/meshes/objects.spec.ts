import { elementLook, goblinModel } from '../../editor/art/public-api';
import type { LevelObject, Slab } from '../../levels/rules';
import { toLinear } from '../colors';
import { beltBends } from './belts';
import { objectBatches } from './object-batches';
import { objectParts, partsTop, turnPart } from './object-parts';
import { placeObjects } from './objects';
import { sceneModel } from './scene-model';
import { modelShape } from './shapes';

const obj = (
  kind: LevelObject['kind'],
  x: number,
  y: number,
  z: number,
  facing: LevelObject['facing'] = 'north',
  color?: LevelObject['color'],
): LevelObject => ({ kind, x, y, z, facing, ...(color ? { color } : {}) }) as LevelObject;
const area = { x: 0, y: 0, columns: 3, rows: 3 };
const floor: Slab = { top: 0, rows: ['ccc', 'ccc', 'ccc'] };
const voidModel = sceneModel([floor], area, 'void');
const waterModel = sceneModel([], area, 'water');
const center = (batch: { matrix: Float32Array }, n: number) =>
  Array.from(batch.matrix.subarray(n * 16 + 12, n * 16 + 15));

describe('objectParts and turnPart', () => {
  it('should make a hero a pill and a badge sticking out of its front', () => {
    const parts = objectParts(elementLook('hero', { hue: 8 }));
    expect(parts.map((p) => p.form)).toEqual(['pill', 'star']);
    expect(parts[1].center[1]).toBeCloseTo(0.3 - 0.08 + 0.15, 12);
    expect(parts[0].side).toBe(parts[0].top);
  });

  it.each([
    [1, [-2, 1, 3], [0.2, 0.1, 0.3], 'west'],
    [2, [-1, -2, 3], [0.1, 0.2, 0.3], 'south'],
    [3, [2, -1, 3], [0.2, 0.1, 0.3], 'east'],
  ] as const)('should turn a box part by %s quarter turns', (turns, c, size, face) => {
    const part = {
      center: [1, 2, 3] as const,
      size: [0.1, 0.2, 0.3] as const,
      top: '#000000',
      side: '#000000',
      frontFace: 'north' as const,
      opacity: 1,
      turns: 0,
      yaw: 0,
    };
    const turned = turnPart(part, turns);
    expect(turned.center).toEqual(c);
    expect(turned.size).toEqual(size);
    expect(turned.frontFace).toBe(face);
    expect(turnPart({ ...part, form: 'rock' }, turns)).toMatchObject({ turns, frontFace: 'north' });
  });

  it('should build a gate of a frame, glass, rims and, for a monster gate, spikes', () => {
    const parts = objectParts(elementLook('monster-gate'));
    expect(parts.filter((p) => p.frame)).toHaveLength(1);
    expect(parts.filter((p) => p.opacity === 0.35)).toHaveLength(4);
    expect(parts.filter((p) => p.edgeless)).toHaveLength(4);
    expect(
      parts
        .filter((p) => p.form === 'spike')
        .map((p) => [Math.sign(p.center[0]), Math.sign(p.center[1])]),
    ).toEqual([
      [1, 1],
      [-1, 1],
      [-1, -1],
      [1, -1],
    ]);
    const lintel = objectParts(elementLook('inverted-gate', { color: 'blue' }));
    expect(lintel.filter((p) => p.opacity === 0.08)).toHaveLength(4);
  });
});

describe('placeObjects and objectBatches', () => {
  it("should put a west-facing hero's badge on its −x side", () => {
    const batches = objectBatches(placeObjects([obj('warrior', 1, 1, 0, 'west')], voidModel));
    const [x, y] = center(batches.stars, 0);
    expect(x).toBeCloseTo(1 - 0.37, 5);
    expect(y).toBeCloseTo(-1, 5);
    expect(batches.pills.count).toBe(1);
  });

  it('should turn a mirror an eighth and show its front gradient', () => {
    const placed = placeObjects([obj('magic-mirror', 0, 0, 0)], voidModel);
    const batches = objectBatches(placed);
    const m = batches.opaque.matrix;
    expect(Math.atan2(m[1], m[0])).toBeCloseTo(Math.PI / 4, 5);
    expect(batches.opaque.front[3]).toBe(2);
    expect(batches.opaque.frontTop[3]).toBe(1);
    expect(batches.opaque.frontTop[0]).toBeCloseTo(toLinear('#ffd92e')[0], 6);
  });

  it('should sink a boulder on open water from −1 to 0.12 and stand a stone on it at 0.12', () => {
    const placed = placeObjects(
      [obj('boulder', 1, 1, 0, 'north', 'grey'), obj('skip-stone', 1, 1, 1)],
      waterModel,
    );
    expect(placed[0].at[2]).toBe(-1);
    expect(placed[0].at[2] + partsTop(placed[0].parts)).toBeCloseTo(0.12, 12);
    expect(placed[1].at[2]).toBeCloseTo(0.12, 12);
    const batches = objectBatches(placed);
    expect(center(batches.rocks, 0)[2]).toBeCloseTo(-1 + 0.56, 5);
  });

  it('should keep a boulder on a floor cell of a water level and on a void level', () => {
    const onFloor = sceneModel([floor], area, 'water');
    expect(placeObjects([obj('boulder', 1, 1, 0)], onFloor)[0].at[2]).toBe(0);
    expect(placeObjects([obj('boulder', 1, 1, 0)], sceneModel([], area, 'void'))[0].at[2]).toBe(0);
  });

  it('should raise a hero on a door by 0.15', () => {
    const placed = placeObjects(
      [obj('door', 2, 0, 0, 'north', 'gold'), obj('warrior', 2, 0, 0)],
      voidModel,
    );
    expect(placed.map((p) => p.at[2])).toEqual([0, 0.15]);
  });

  it('should put gate glass, rims and spikes in their batches', () => {
    const batches = objectBatches(placeObjects([obj('monster-gate', 0, 0, 0)], voidModel));
    expect(batches.translucent.count).toBe(4);
    expect(batches.gates.count).toBe(4);
    expect(batches.spikes.count).toBe(4);
    expect(batches.opaque.count).toBe(0);
    // The frame's bottom and uprights only; the rims are edgeless.
    expect(batches.edges.count).toBe(8);
    const merged = objectBatches(placeObjects([obj('gem-gate', 0, 0, 0)], voidModel), false);
    expect([merged.gates.count, merged.opaque.count]).toEqual([0, 4]);
  });

  it('should leave a current out unless hidden parts are asked for', () => {
    const placed = placeObjects([obj('current', 0, 0, 0, 'east')], waterModel);
    expect(objectBatches(placed).opaque.count).toBe(0);
    expect(objectBatches(placed, true, true).opaque.count).toBe(1);
  });
});

describe('modelShape', () => {
  it('should centre a goblin on its cell over its bounds', () => {
    const position = modelShape(goblinModel).getAttribute('position');
    let [xMin, xMax, yMin, yMax, zMin, zMax] = [
      Infinity,
      -Infinity,
      Infinity,
      -Infinity,
      Infinity,
      -Infinity,
    ];
    for (let i = 0; i < position.count; i++) {
      xMin = Math.min(xMin, position.getX(i));
      xMax = Math.max(xMax, position.getX(i));
      yMin = Math.min(yMin, position.getY(i));
      yMax = Math.max(yMax, position.getY(i));
      zMin = Math.min(zMin, position.getZ(i));
      zMax = Math.max(zMax, position.getZ(i));
    }
    // Symmetric in x; in y the model is lopsided, so only the far side reaches the edge.
    expect(xMin).toBeCloseTo(-xMax, 5);
    expect(Math.max(-yMin, yMax)).toBeCloseTo(0.5, 5);
    expect(Math.min(-yMin, yMax)).toBeLessThan(0.5);
    expect([zMin, zMax].map((v) => +v.toFixed(5))).toEqual([-0.5, 0.5]);
  });
});

describe('beltBends', () => {
  it('should keep three in a row straight', () => {
    const belts = beltBends([0, 1, 2].map((x) => ({ x, y: 0, facing: 'east' as const })));
    expect(belts.map((b) => b.bend)).toEqual(['straight', 'straight', 'straight']);
  });

  it.each([
    // A current facing east; its left is north (row −1), its right south (row +1).
    ['left', [{ x: 1, y: 0, facing: 'south' }]],
    ['right', [{ x: 1, y: 2, facing: 'north' }]],
    [
      'straight',
      [
        { x: 1, y: 0, facing: 'south' },
        { x: 1, y: 2, facing: 'north' },
      ],
    ],
    ['straight', [{ x: 1, y: 0, facing: 'north' }]],
  ] as const)('should bend %s for its feeders', (bend, feeders) => {
    const belts = beltBends([{ x: 1, y: 1, facing: 'east' }, ...feeders]);
    expect(belts[0].bend).toBe(bend);
  });
});
