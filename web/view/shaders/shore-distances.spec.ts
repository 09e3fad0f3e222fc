import { groundMask, shoreDistances } from './shore-distances';

describe('shoreDistances', () => {
  it('should make no texture without a ground cell', () => {
    const area = { x: 0, y: 0, columns: 3, rows: 2 };
    expect(
      shoreDistances(
        area,
        groundMask(area, () => false),
      ),
    ).toBeNull();
  });

  // An L: the west column of three rows and the bottom row's middle cell.
  //   row 0: G . .
  //   row 1: G . .
  //   row 2: G G .
  const area = { x: 5, y: 2, columns: 3, rows: 3 };
  const ground = new Set(['0,0', '0,1', '0,2', '1,2']);
  const mask = groundMask(area, (x, y) => ground.has(`${x},${y}`));
  const map = shoreDistances(area, mask)!;
  /** The texel value at a world point. */
  const at = (wx: number, wy: number) => {
    const tx = Math.floor((wx - map.origin[0]) * 4);
    const ty = Math.floor((wy - map.origin[1]) * 4);
    return map.data[ty * map.width + tx];
  };
  /** World centre of a cell. */
  const cell = (x: number, y: number): [number, number] => [area.x + x, -(area.y + y)];

  it('should cover the area and a cell of margin, four texels a cell', () => {
    expect([map.width, map.height]).toEqual([20, 20]);
    expect(map.origin).toEqual([3.5, -5.5]);
    expect(map.size).toEqual([5, 5]);
    expect(Array.from(mask)).toEqual([1, 0, 0, 1, 0, 0, 1, 1, 0]);
  });

  it('should put texel row 0 at the south edge', () => {
    // Above column 1 the L's foot lies south: the south margin is near it, the north margin far.
    const column = Math.floor((cell(1, 0)[0] - map.origin[0]) * 4);
    expect(map.data[column]).toBe(223);
    expect(map.data[(map.height - 1) * map.width + column]).toBe(255);
  });

  it.each([
    ['inside a ground cell', cell(0, 0), 0],
    ['inside the L corner cell', cell(1, 2), 0],
    ['a quarter cell east of the west column', [cell(0, 0)[0] + 0.5 + 0.125, cell(0, 0)[1]], 32],
    ['a full cell away', cell(2, 0), 255],
    ['beside the corner, north of the L foot', cell(1, 1), 159],
  ] as const)('should hold the distance %s', (_, [wx, wy], value) => {
    expect(at(wx, wy)).toBe(value);
  });
});
