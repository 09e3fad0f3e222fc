import { describe, expect, it } from 'vitest';

import { LOOKS } from '../../levels/rules';
import { deepFreeze } from '../../testing/deep-freeze';
import { BlockIndex } from './block-index';
import { colorOfLook, isTile, lookForTile, tileIds } from './tiles';

describe('BlockIndex', () => {
  const slabs = deepFreeze([
    { top: 3, rows: ['T ', '  '] },
    { top: 0, rows: ['cG', 's?'] },
    { top: 1, rows: ['TG', '  '] },
    { top: 2, rows: ['TH', '  '] },
    { top: 5, rows: ['  ', '  '] },
  ]);
  const index = new BlockIndex(slabs);

  it('should index known codes, legacy ones included, by top and cell', () => {
    expect(index.tops).toEqual([0, 1, 2, 3]);
    expect(index.size).toBe(8);
    expect(index.lookAt(1, 0, 0)).toBe('planter');
    expect(index.lookAt(1, 1, 0)).toBeNull();
    expect(index.has(0, 1, 0)).toBe(true);
    expect(index.has(9, 9, 9)).toBe(false);
    expect(index.blocks.slice(0, 3)).toEqual([
      { x: 0, y: 0, top: 0, look: 'cobblestone' },
      { x: 1, y: 0, top: 0, look: 'planter' },
      { x: 0, y: 1, top: 0, look: 'beach' },
    ]);
    expect(index.bounds).toEqual({ xMin: 0, xMax: 1, yMin: 0, yMax: 1, topMin: 0, topMax: 3 });
    expect(new BlockIndex([]).bounds).toBeNull();
  });

  it('should answer columns, exposed tops and wall runs', () => {
    expect(index.column(0, 0)).toEqual([0, 1, 2, 3]);
    expect(index.column(-1, 0)).toEqual([]);
    expect(index.exposedTops(0, 0)).toEqual([3]);
    expect(index.highestTop(1, 0)).toBe(2);
    expect(index.highestTop(1, 1)).toBeNull();
    expect(index.wallRuns(0, 0)).toEqual([{ look: 'tech', bottomTop: 1, topTop: 3 }]);
    // Legacy and current planters are one look, and floors are skipped.
    expect(index.wallRuns(1, 0)).toEqual([{ look: 'planter', bottomTop: 0, topTop: 2 }]);
    expect(index.wallRuns(0, 1)).toEqual([]);
    const gap = new BlockIndex([
      { top: 0, rows: ['T'] },
      { top: 2, rows: ['T'] },
      { top: 3, rows: ['C'] },
    ]);
    expect(gap.wallRuns(0, 0)).toEqual([
      { look: 'tech', bottomTop: 0, topTop: 0 },
      { look: 'tech', bottomTop: 2, topTop: 2 },
      { look: 'cathedral', bottomTop: 3, topTop: 3 },
    ]);
    expect(gap.exposedTops(0, 0)).toEqual([0, 3]);
  });

  it('should give each top as a layer that agrees with its cells, and none for a top no slab has', () => {
    for (const top of [-1, 0, 1, 2, 3, 4, 5, 9]) {
      const layer = index.layer(top);
      if (!slabs.some((slab) => slab.top === top)) {
        expect(layer).toBeNull();
        continue;
      }
      expect(layer).toMatchObject({ columns: 2, rows: 2 });
      const names = [...layer!.looks].map((n) => (n === 0 ? null : LOOKS[n - 1].name));
      expect(names).toEqual([
        index.lookAt(0, 0, top),
        index.lookAt(1, 0, top),
        index.lookAt(0, 1, top),
        index.lookAt(1, 1, top),
      ]);
    }
  });
});

describe('tiles', () => {
  it.each([
    ['empty', null, null],
    ['cobblestone', 'red', 'cobblestone'],
    ['beach', undefined, 'beach'],
    ['beach', 'sand', 'beach'],
    ['beach', 'snow', 'beach-snow'],
    ['beach', 'copper', 'beach'],
    ['tech', 'copper', 'tech'],
    ['tech', 'cyan', 'tech-cyan'],
    ['tech', 'tan', 'tech'],
    ['quarry', null, 'quarry'],
  ] as const)('should give %s with %s the look %s', (tile, color, look) => {
    expect(lookForTile(tile, color)).toBe(look);
    if (look !== null && (tile === 'tech' || tile === 'beach'))
      expect(lookForTile(tile, colorOfLook(look))).toBe(look);
  });

  it('should read the colours of looks', () => {
    expect(colorOfLook('tech')).toBe('copper');
    expect(colorOfLook('tech-sky')).toBe('sky');
    expect(colorOfLook('beach')).toBe('sand');
    expect(colorOfLook('beach-green')).toBe('green');
    expect(colorOfLook('planter')).toBeNull();
    expect(tileIds.every(isTile)).toBe(true);
    expect(isTile('gate')).toBe(false);
  });
});
