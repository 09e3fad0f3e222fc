/**
 * The largest level the rules allow: 99 × 99 cells, 37 slabs, objects of
 * every layer, the largest screenshot. The same level as the back end's
 * test kit makes, for benchmarks and for tests that want every limit at once.
 */
import type { LevelContent, LevelObject, ObjectColor, ObjectKind } from '../levels/rules';
import { screenshotUrl } from './levels';

const SIDE = 99;
const UNDER = 'HCTSREUBKYJQcmpstgw'; // anything may sit under a top
const TOPS = 'cmpstgw'; // floors and beaches carry objects

/** The top of a cell's column, -1 for open water; a few columns reach 36, too high to stand on. */
const columnHeight = (x: number, y: number) => ((x * 7 + y * 13) % 38) - 1;

export function maximumLevel(withScreenshot = true): LevelContent {
  const blocks = [];
  for (let top = 0; top <= 36; top++) {
    const rows: string[] = [];
    for (let y = 0; y < SIDE; y++) {
      let row = '';
      for (let x = 0; x < SIDE; x++) {
        const h = columnHeight(x, y);
        const codes = top === h ? TOPS : UNDER;
        row += top > h ? ' ' : codes[(x + y + top) % codes.length];
      }
      rows.push(row);
    }
    blocks.push({ top, rows });
  }
  const objects: LevelObject[] = [];
  const add = (
    x: number,
    y: number,
    z: number,
    kind: ObjectKind,
    facing: LevelObject['facing'],
    color?: ObjectColor,
  ) => objects.push({ kind, x, y, z, facing, ...(color ? { color } : {}) });
  for (let y = 0; y < SIDE; y++) {
    for (let x = 0; x < SIDE; x++) {
      const h = columnHeight(x, y);
      if (h < 0) {
        switch ((x + 2 * y) % 3) {
          case 0: // every layer on one spot of open water
            add(x, y, 0, 'current', 'east');
            add(x, y, 0, 'lily-pad', 'north');
            add(x, y, 0, 'teleport', 'west');
            break;
          case 1:
            add(x, y, 0, 'boulder', 'north', 'grey');
            add(x, y, 1, 'skip-stone', 'south', 'magenta');
            break;
          default:
            add(x, y, 0, 'crystal', 'north', 'rose');
        }
        continue;
      }
      if (h > 35) continue;
      switch ((x * 3 + y) % 5) {
        case 0:
          add(x, y, h, 'switch', 'north', 'green');
          add(x, y, h, 'gate', 'east', 'blue');
          add(x, y, h, 'warrior', 'south');
          break;
        case 1:
          add(x, y, h, 'door', 'west', 'gold');
          add(x, y, h, 'goblin', 'east');
          break;
        case 2:
          add(x, y, h, 'boulder', 'north', 'brown');
          break;
        case 3:
          add(x, y, h, 'gem-slot', 'north');
          add(x, y, h, 'gem-gate', 'north');
          add(x, y, h, 'take-gems', 'north');
          break;
      }
    }
  }
  return {
    format: 2,
    id: '01920000-0000-7000-8000-00000000ffff',
    name: 'Größte Ebene — 最大のレベル',
    size: { columns: SIDE, rows: SIDE },
    empty: 'water',
    sun: 16.5,
    fog: 50,
    camera: 45,
    fill: 'marble',
    blocks,
    objects,
    screenshotAuto: true,
    ...(withScreenshot ? { screenshot: screenshotUrl(524288) } : {}),
  };
}
