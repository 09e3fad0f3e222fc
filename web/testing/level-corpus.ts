/**
 * A seeded corpus of level texts with the verdict each side gives them: the
 * page's `migrateLevel` and the back end's `parse_level_content`. Small
 * random levels of both formats and both format-1 styles, and for each level
 * rule a level that breaks that rule alone. The two sides agree on all but
 * the kinds the page judges differently on purpose, each named by its
 * `difference`. `npm run level-corpus` writes level-corpus.json, which the
 * back end's test reads too; run it again when a rule changes.
 */
import {
  FACINGS,
  colorRequired,
  colorsOf,
  layerOf,
  LAYERS,
  migrateLevel,
  type LevelContent,
  type LevelContentV1,
  type LevelObject,
  type LevelObjectV1,
  type ObjectKind,
  type Slab,
} from '../levels/rules';
import { sampleLevel, screenshotUrl } from './levels';

export interface CorpusCase {
  name: string;
  /** The level as JSON text, exactly as read. */
  text: string;
  /** Whether the page's rules take it (`migrateLevel` answers a level). */
  page: boolean;
  /** Whether the back end's reader takes it. */
  native: boolean;
  /** For a level the sides judge differently on purpose: which kind of difference. */
  difference?: string;
  /** For a level both take: the format-2 level both read it as. */
  level?: LevelContent;
}

/** A small, fast generator of numbers in [0, 1), the same for the same seed. */
export function seededRandom(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const NAMES = [
  'Courtyard',
  'Château d’eau',
  'Зимний сад',
  '水の庭',
  'Ιερό',
  'جزيرة',
  '🏰 Keep',
  'Ẓ̌ stones',
];
const STANDING: ObjectKind[] = [
  'warrior',
  'pull',
  'charm',
  'gem',
  'goblin',
  'bush',
  'magic-mirror',
  'dragon',
];
const FIXTURES: ObjectKind[] = ['door', 'gem-slot', 'switch'];
const GATES: ObjectKind[] = ['gate', 'inverted-gate', 'monster-gate', 'gem-gate'];

function generators(random: () => number) {
  const int = (n: number) => Math.floor(random() * n);
  const pick = <T>(list: readonly T[]): T => list[int(list.length)];
  const chance = (p: number) => random() < p;
  const colored = <T extends { kind: ObjectKind }>(o: T): T => {
    const list = colorsOf(o.kind);
    if (list.length === 0 || (!colorRequired(o.kind) && chance(0.4))) return o;
    return { ...o, color: pick(list) };
  };

  /** A valid format-2 level of a few cells with blocks at random tops and objects that stand. */
  function level2(): LevelContent {
    const columns = 1 + int(6);
    const rows = 1 + int(5);
    const tops = [...new Set(Array.from({ length: int(4) }, () => int(8)))].sort((a, b) => a - b);
    if (chance(0.2)) tops.push(36);
    const codes = 'cmpsgtwHCTSREUBKYJQ';
    const blocks: Slab[] = tops.map((top) => ({
      top,
      rows: Array.from({ length: rows }, () =>
        Array.from({ length: columns }, () => (chance(0.45) ? ' ' : codes[int(codes.length)])).join(
          '',
        ),
      ),
    }));
    if (chance(0.2) && blocks.length) blocks[0].rows[0] = 'G' + blocks[0].rows[0].slice(1);
    const has = (x: number, y: number, t: number) => {
      const c = blocks.find((s) => s.top === t)?.rows[y][x];
      return c !== undefined && c !== ' ';
    };
    const objects: LevelObject[] = [];
    for (let y = 0; y < rows; y++) {
      for (let x = 0; x < columns; x++) {
        if (!chance(0.6)) continue;
        const facing = pick(FACINGS);
        if (!has(x, y, 0) && !has(x, y, 1)) {
          const put = (kind: ObjectKind, z = 0) => objects.push(colored({ kind, x, y, z, facing }));
          switch (int(4)) {
            case 0:
              put('current');
              put('lily-pad');
              if (chance(0.5)) put(pick(['warrior', 'teleport', 'take-gems'] as ObjectKind[]));
              break;
            case 1:
              put(pick(['boulder', 'crystal'] as ObjectKind[]));
              if (chance(0.5) && !has(x, y, 2)) put('skip-stone', 1);
              break;
            case 2:
              put('skip-stone');
              break;
          }
          continue;
        }
        const exposed = tops.filter((t) => t <= 35 && has(x, y, t) && !has(x, y, t + 1));
        for (const z of exposed) {
          const stack = [
            chance(0.3) && pick(FIXTURES),
            chance(0.3) && pick(GATES),
            chance(0.6) && pick(STANDING),
          ].filter((k): k is ObjectKind => !!k);
          for (const kind of stack) objects.push(colored({ kind, x, y, z, facing: pick(FACINGS) }));
        }
      }
    }
    const level: LevelContent = {
      format: 2,
      id: randomId(),
      name: pick(NAMES),
      size: { columns, rows },
      empty: chance(0.5) ? 'water' : 'void',
      ...(chance(0.6) ? { sun: 6 + int(49) / 4 } : {}),
      ...(chance(0.5) ? { fog: 5 * int(21) } : {}),
      ...(chance(0.5) ? { camera: 30 + 5 * int(13) } : {}),
      ...(chance(0.5) ? { fill: pick(['cobblestone', 'marble', 'parquet'] as const) } : {}),
      blocks,
      objects,
      ...(chance(0.3) ? { screenshotAuto: true as const } : {}),
      ...(chance(0.3)
        ? { screenshot: screenshotUrl(12 + int(60), chance(0.5) ? 'avif' : 'avis') }
        : {}),
    };
    return level;
  }

  /** A valid format-1 level; `style` chooses the style key, absent for the default. */
  function level1(style?: LevelContentV1['style']): LevelContentV1 {
    const columns = 1 + int(6);
    const rows = 1 + int(5);
    const base = Array.from({ length: rows }, () =>
      Array.from({ length: columns }, () => pick([' ', '.', '.', '#'])).join(''),
    );
    const withFloors = chance(0.5);
    const withWalls = chance(0.5);
    const floors = base.map((row) =>
      [...row]
        .map((c) =>
          c === '.' ? pick(['c', 'm', 'p']) : c === '#' ? pick([' ', 'c', 'm', 'p']) : ' ',
        )
        .join(''),
    );
    const walls = base.map((row) =>
      [...row].map((c) => (c === '#' ? pick([...'hcjqgtsrebuky']) : ' ')).join(''),
    );
    const objects: LevelObjectV1[] = [];
    base.forEach((row, y) => {
      for (let x = 0; x < columns; x++) {
        if (row[x] !== '.' || !chance(0.5)) continue;
        const stack = [
          chance(0.3) && pick(FIXTURES),
          chance(0.3) && pick(GATES),
          chance(0.7) && pick(STANDING),
        ];
        for (const kind of stack)
          if (kind) objects.push(colored({ kind, x, y, facing: pick(FACINGS) }));
      }
    });
    return {
      format: 1,
      id: randomId(),
      name: pick(NAMES),
      size: { columns, rows },
      empty: chance(0.5) ? 'water' : 'void',
      ...(style ? { style } : {}),
      ...(chance(0.5) ? { sun: 6 + int(49) / 4 } : {}),
      ...(chance(0.3) ? { fill: pick(['cobblestone', 'marble', 'parquet'] as const) } : {}),
      base,
      ...(withFloors ? { floors } : {}),
      ...(withWalls ? { walls } : {}),
      objects,
    };
  }

  function randomId(): string {
    const hex = () => int(16).toString(16);
    const group = (n: number) => Array.from({ length: n }, hex).join('');
    return `${group(8)}-${group(4)}-7${group(3)}-${pick(['8', '9', 'a', 'b'])}${group(3)}-${group(12)}`;
  }

  return { level2, level1 };
}

/** Layer order check used to keep generated format-1 objects valid. */
const rank = (kind: ObjectKind) => LAYERS.indexOf(layerOf(kind));

/** The cases: generated valid levels, then one break of each rule, then the deliberate differences. */
export function levelCorpus(seed = 20261216): CorpusCase[] {
  const random = seededRandom(seed);
  const make = generators(random);
  const cases: CorpusCase[] = [];
  const add = (
    name: string,
    value: unknown,
    native: boolean,
    options: { text?: string; difference?: string } = {},
  ) => {
    const text = options.text ?? JSON.stringify(value);
    const level = migrateLevel(JSON.parse(text));
    cases.push({
      name,
      text,
      page: level !== null,
      native,
      ...(options.difference ? { difference: options.difference } : {}),
      ...(level !== null && native ? { level } : {}),
    });
  };

  for (let i = 0; i < 12; i++) add(`format 2, random ${i + 1}`, make.level2(), true);
  for (let i = 0; i < 6; i++)
    add(`format 1 courtyard, random ${i + 1}`, make.level1(i % 2 ? 'courtyard' : undefined), true);
  for (let i = 0; i < 6; i++)
    add(`format 1 walled garden, random ${i + 1}`, make.level1('walled-garden'), true);

  const base = sampleLevel();
  const breaking = (name: string, change: Partial<LevelContent> | Record<string, unknown>) =>
    add(name, { ...base, ...change }, false);
  add('G rows', { ...base, blocks: [{ top: 0, rows: ['cGp', 'cc '] }, base.blocks[1]] }, true);
  add(
    'open water and every layer',
    {
      ...base,
      size: { columns: 2, rows: 1 },
      blocks: [{ top: 0, rows: ['c '] }],
      objects: [
        { kind: 'switch', x: 0, y: 0, z: 0, facing: 'north', color: 'orange' },
        { kind: 'gate', x: 0, y: 0, z: 0, facing: 'north', color: 'orange' },
        { kind: 'warrior', x: 0, y: 0, z: 0, facing: 'south' },
        { kind: 'current', x: 1, y: 0, z: 0, facing: 'west' },
        { kind: 'lily-pad', x: 1, y: 0, z: 0, facing: 'north' },
        { kind: 'charm', x: 1, y: 0, z: 0, facing: 'north' },
      ],
    },
    true,
  );
  add('fog written 20.0', null, true, {
    text: JSON.stringify({ ...base, fog: 20 }).replace('"fog":20', '"fog":20.0'),
  });
  breaking('format 3', { format: 3 });
  breaking('an upper-case id', { id: base.id.toUpperCase() });
  breaking('an empty name', { name: '' });
  breaking('a name of 101 characters', { name: 'x'.repeat(101) });
  breaking('no columns', { size: { columns: 0, rows: 2 } });
  breaking('100 rows', { size: { columns: 3, rows: 100 } });
  breaking('sun 5.75', { sun: 5.75 });
  breaking('fog 7', { fog: 7 });
  breaking('camera 95', { camera: 95 });
  breaking('a slab at 37', { blocks: [{ top: 37, rows: ['ccc', 'ccc'] }], objects: [] });
  breaking('slab tops not rising', { blocks: [base.blocks[1], base.blocks[0]] });
  breaking('a slab row too short', { blocks: [{ top: 0, rows: ['cm', 'cc '] }, base.blocks[1]] });
  breaking('a slab row with h', { blocks: [{ top: 0, rows: ['cmh', 'cc '] }, base.blocks[1]] });
  breaking('objects out of order', {
    objects: [base.objects[1], base.objects[0], base.objects[2]],
  });
  breaking('a hero on open water', {
    objects: [...base.objects.slice(0, 2), { ...base.objects[2], kind: 'goblin' }],
  });
  breaking('an object outside the level', {
    objects: [...base.objects, { kind: 'gem', x: 3, y: 1, z: 0, facing: 'north' }],
  });
  breaking('a lily pad on a block', {
    objects: [{ kind: 'lily-pad', x: 0, y: 0, z: 0, facing: 'north' }],
  });
  breaking('an object at height 36', {
    blocks: [{ top: 36, rows: ['ccc', 'ccc'] }],
    objects: [{ kind: 'gem', x: 0, y: 0, z: 36, facing: 'north' }],
  });
  breaking('a gate without a colour', {
    objects: [{ kind: 'gate', x: 0, y: 0, z: 0, facing: 'north' }],
  });
  breaking('a door in purple', {
    objects: [{ kind: 'door', x: 0, y: 0, z: 0, facing: 'north', color: 'purple' }],
  });
  breaking('a screenshot without padding', { screenshot: screenshotUrl(32).replace(/=+$/, '') });
  breaking('a screenshot of brand heic', { screenshot: screenshotUrl(32, 'heic') });
  breaking('an unknown key', { theme: 'dark' });
  breaking('sun null', { sun: null });
  breaking('screenshotAuto false', { screenshotAuto: false });
  breaking('fog 2.5', { fog: 2.5 });
  breaking('kind wizard', { objects: [{ kind: 'wizard', x: 0, y: 0, z: 0, facing: 'north' }] });

  const v1 = make.level1();
  const plain1: LevelContentV1 = {
    ...v1,
    base: v1.base.map((r) => r.replaceAll('#', '.')),
    objects: [],
  };
  delete plain1.floors;
  delete plain1.walls;
  const breaking1 = (name: string, change: Record<string, unknown>) =>
    add(name, { ...plain1, ...change }, false);
  breaking1('format 1, a base row one short', {
    base: [plain1.base[0].slice(1), ...plain1.base.slice(1)],
  });
  breaking1('format 1, a floors space on a floor cell', {
    floors: plain1.base.map((r) => r.replaceAll('.', ' ')),
  });
  breaking1('format 1, a walls letter on a floor cell', {
    walls: plain1.base.map((r) => r.replaceAll('.', 't')),
  });
  breaking1('format 1, a lily pad', {
    objects: [{ kind: 'lily-pad', x: 0, y: 0, facing: 'north' }],
    base: ['.'.repeat(plain1.size.columns), ...plain1.base.slice(1)],
  });
  breaking1('format 1, a z key', {
    objects: [{ kind: 'gem', x: 0, y: 0, z: 0, facing: 'north' }],
    base: ['.'.repeat(plain1.size.columns), ...plain1.base.slice(1)],
  });
  breaking1('format 0', { format: 0 });
  const wide = { ...plain1, size: { columns: 2, rows: 1 }, base: ['..'] };
  add(
    'format 1, objects out of layer order',
    {
      ...wide,
      objects: [
        { kind: 'warrior', x: 0, y: 0, facing: 'north' },
        { kind: 'switch', x: 0, y: 0, facing: 'north', color: 'blue' },
      ].sort((a, b) => rank(b.kind as ObjectKind) - rank(a.kind as ObjectKind)),
    },
    false,
  );

  // The kinds the page judges differently on purpose.
  const differs = (
    name: string,
    difference: string,
    native: boolean,
    value: unknown,
    text?: string,
  ) => add(name, value, native, { difference, ...(text ? { text } : {}) });
  differs('a name with a space in front', 'name white space', true, { ...base, name: ' Spaced' });
  differs('a name with a tab at the end', 'name white space', true, { ...base, name: 'Spaced\t' });
  differs('a name ending in U+0085', 'name white space', true, { ...base, name: 'Spaced\u0085' });
  differs('a name ending in U+FEFF', 'name white space', true, { ...base, name: 'Spaced\uFEFF' });
  const text = JSON.stringify(base);
  differs(
    'format written 2.0',
    'decimal form',
    false,
    null,
    text.replace('"format":2', '"format":2.0'),
  );
  differs('an x written 1.0', 'decimal form', false, null, text.replace('"x":2', '"x":2.0'));
  // Negative zero: the page refuses it where the back end's reader does (a
  // negative number for a coordinate or top), and takes it for fog as the
  // whole number 0, as the back end does.
  add('an x of -0', null, false, { text: text.replace('"x":0', '"x":-0') });
  add('a top of -0', null, false, { text: text.replace('"top":0', '"top":-0') });
  add('a fog of -0', null, true, {
    text: JSON.stringify({ ...base, fog: 0 }).replace('"fog":0', '"fog":-0'),
  });
  differs('format 1, a rock on an empty cell', 'format-1 rock on an empty cell', true, {
    ...wide,
    base: ['. '],
    objects: [{ kind: 'boulder', x: 1, y: 0, facing: 'north' }],
  });
  return cases;
}
