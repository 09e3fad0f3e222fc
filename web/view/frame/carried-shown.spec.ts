import { describe, expect, it } from 'vitest';

import type { LevelObject, Slab } from '../../levels/rules';
import type { RegionHold } from '../motion/motion';
import { CarriedPictures, regionContent, type CarriedThings } from './carried-shown';

const area = { x: 0, y: 0, columns: 3, rows: 2 };
/** A floor, a cobblestone at (1, 0) top 1 and a marble at (2, 0) top 2. */
const slabs: Slab[] = [
  { top: 0, rows: ['ccc', 'ccc'] },
  { top: 1, rows: [' c ', '   '] },
  { top: 2, rows: ['  m', '   '] },
];
const low: LevelObject = { kind: 'boulder', x: 0, y: 0, z: 0, facing: 'north' };
const high: LevelObject = { kind: 'warrior', x: 1, y: 0, z: 1, facing: 'north' };
const objects = [low, high];
const inputs = { slabs, area, objects };

const cells = (blocks: readonly { x: number; y: number; top: number }[]) =>
  blocks.map((b) => [b.x, b.y, b.top]);

describe('regionContent', () => {
  it.each([
    [
      'the whole row from the floor up',
      { x: 0, y: 0, columns: 3, rows: 1 },
      0,
      [
        [0, 0, 0],
        [1, 0, 0],
        [2, 0, 0],
        [1, 0, 1],
        [2, 0, 2],
      ],
      [low, high],
    ],
    [
      'above the floor only',
      { x: 0, y: 0, columns: 3, rows: 1 },
      1,
      [
        [1, 0, 1],
        [2, 0, 2],
      ],
      [high],
    ],
    ['cut to the area', { x: 2, y: -1, columns: 4, rows: 2 }, 2, [[2, 0, 2]], []],
    ['outside the area', { x: 5, y: 0, columns: 2, rows: 2 }, 0, [], []],
  ])('should take %s', (_, rect, z, blocks, taken) => {
    const content = regionContent(slabs, area, objects, rect, z);
    expect(cells(content.blocks)).toEqual(blocks);
    expect(content.objects).toEqual(taken);
  });
});

describe('CarriedPictures', () => {
  const wall: CarriedThings = {
    blocks: [{ x: 1, y: 0, top: 1, look: 'cobblestone' }],
    objects: [high],
    lifted: [],
    keep: false,
  };
  const none = { carried: null, lifted: null, regionHold: null };

  it('should draw the carried blocks apart at the carried offset, with what they carry', () => {
    const picture = new CarriedPictures().picture(wall, { ...none, carried: [0, -1, 0] }, inputs);
    expect(picture).toMatchObject({
      key: wall,
      hidden: wall.blocks,
      apart: wall.blocks,
      offset: [0, -1, 0],
    });
    expect([...picture!.objectOffsets]).toEqual([[high, [0, -1, 0]]]);
  });

  it("should leave a copy's source blocks in the level", () => {
    const copy = { ...wall, objects: [], keep: true };
    const picture = new CarriedPictures().picture(copy, { ...none, carried: [1, 0, 0] }, inputs);
    expect(picture).toMatchObject({ hidden: [], apart: copy.blocks });
  });

  it('should move a lifted object and its riders only', () => {
    const lifted = { blocks: [], objects: [], lifted: [low], keep: false };
    const picture = new CarriedPictures().picture(lifted, { ...none, lifted: [2, 0, 1] }, inputs);
    expect(picture).toMatchObject({ hidden: [], apart: [] });
    expect([...picture!.objectOffsets]).toEqual([[low, [2, 0, 1]]]);
  });

  it('should hold a moved region at its new place, reading it once per hold', () => {
    const pictures = new CarriedPictures();
    const hold: RegionHold = {
      rect: { x: 1, y: 0, columns: 2, rows: 1 },
      z: 1,
      by: { x: 0, y: 1 },
      time: 0,
      slabs,
    };
    const first = pictures.picture(null, { ...none, regionHold: hold }, inputs)!;
    expect(cells(first.apart)).toEqual([
      [1, 0, 1],
      [2, 0, 2],
    ]);
    expect(first.hidden).toBe(first.apart);
    expect(first.offset).toEqual([0, -1, 0]);
    expect([...first.objectOffsets]).toEqual([[high, [0, -1, 0]]]);
    // The same hold over the same inputs keeps its models.
    expect(pictures.picture(null, { ...none, regionHold: hold }, inputs)!.key).toBe(first.key);
  });

  it('should show nothing when nothing is carried or held', () => {
    expect(new CarriedPictures().picture(wall, none, inputs)).toBeNull();
  });
});
