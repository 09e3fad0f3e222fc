import { BlockIndex } from '../../editor/document/public-api';
import { ShoreMap } from './shore-map';
import { defaultShore, waterUniforms } from './water';

describe('ShoreMap', () => {
  const area = { x: 0, y: 0, columns: 3, rows: 2 };
  const island = new BlockIndex([{ top: 0, rows: ['c  ', '   '] }]);

  it('should rebuild only when the area or the ground cells change', () => {
    const shore = new ShoreMap();
    expect(shore.follow(island, area)).toBe(true);
    const texture = waterUniforms.waterShore.value;
    expect(texture).not.toBe(defaultShore);
    expect(waterUniforms.waterShoreSize.value.toArray()).toEqual([5, 4]);
    // A wall on the ground cell changes no ground.
    expect(
      shore.follow(
        new BlockIndex([
          { top: 0, rows: ['c  ', '   '] },
          { top: 1, rows: ['T  ', '   '] },
        ]),
        area,
      ),
    ).toBe(false);
    let freed = false;
    texture.addEventListener('dispose', () => (freed = true));
    expect(shore.follow(new BlockIndex([]), area)).toBe(true);
    expect(freed).toBe(true);
    expect(waterUniforms.waterShore.value).toBe(defaultShore);
    expect(shore.follow(island, { ...area, x: 1 })).toBe(true);
    shore.dispose();
    expect(waterUniforms.waterShore.value).toBe(defaultShore);
    expect(waterUniforms.waterShoreOrigin.value.toArray()).toEqual([0, 0]);
  });
});
