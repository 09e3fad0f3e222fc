/**
 * The level format's fixed tables and limits, as data. The back end holds the
 * same values; the editor's palette, colours and 3D view read them from here.
 */

/** How cells without blocks look. */
export const EMPTY_LOOKS = ['void', 'water'] as const;
export type EmptyLook = (typeof EMPTY_LOOKS)[number];

/** The floor kinds, in index order; the first is the default fill. */
export const FLOOR_KINDS = ['cobblestone', 'marble', 'parquet'] as const;
export type FloorKind = (typeof FLOOR_KINDS)[number];
export const DEFAULT_FILL: FloorKind = 'cobblestone';

export const FACINGS = ['north', 'east', 'south', 'west'] as const;
export type Facing = (typeof FACINGS)[number];

export const OBJECT_COLORS = [
  'green',
  'blue',
  'purple',
  'orange',
  'gold',
  'yellow',
  'lime',
  'cyan',
  'magenta',
  'rose',
  'red',
  'brown',
  'grey',
] as const;
export type ObjectColor = (typeof OBJECT_COLORS)[number];

export const HERO_KINDS = [
  'warrior',
  'single-push',
  'pull',
  'teleport',
  'protection',
  'transmute',
  'charm',
  'take-gems',
] as const;
export type HeroKind = (typeof HERO_KINDS)[number];

export const GAME_OBJECT_KINDS = [
  'door',
  'boulder',
  'crystal',
  'bush',
  'lily-pad',
  'skip-stone',
  'crystal-skip-stone',
  'magic-mirror',
  'plain-mirror',
  'goblin',
  'dragon',
  'gem',
  'gem-slot',
  'gate',
  'inverted-gate',
  'monster-gate',
  'gem-gate',
  'switch',
  'current',
] as const;
export type GameObjectKind = (typeof GAME_OBJECT_KINDS)[number];

export type ObjectKind = HeroKind | GameObjectKind;
/** Heroes first, then game objects; the two name sets don't overlap. */
export const OBJECT_KINDS: readonly ObjectKind[] = [...HERO_KINDS, ...GAME_OBJECT_KINDS];

/** The object layers from the bottom of a spot up; an object's place in this list is its rank. */
export const LAYERS = ['current', 'fixture', 'gate', 'standing'] as const;
export type Layer = (typeof LAYERS)[number];

/** The layer of every kind that isn't `standing`. */
export const KIND_LAYERS: Readonly<Partial<Record<ObjectKind, Layer>>> = {
  current: 'current',
  door: 'fixture',
  'lily-pad': 'fixture',
  'gem-slot': 'fixture',
  switch: 'fixture',
  gate: 'gate',
  'inverted-gate': 'gate',
  'monster-gate': 'gate',
  'gem-gate': 'gate',
};

/** The colours a kind may carry, in the order the palette shows them; absent kinds take none. */
export const KIND_COLORS: Readonly<Partial<Record<ObjectKind, readonly ObjectColor[]>>> = {
  gate: ['green', 'blue', 'purple', 'orange'],
  'inverted-gate': ['green', 'blue', 'purple', 'orange'],
  switch: ['green', 'blue', 'purple', 'orange'],
  door: ['gold', 'orange', 'yellow', 'lime', 'green', 'cyan', 'blue', 'magenta'],
  boulder: ['brown', 'grey', 'orange', 'green', 'cyan', 'blue', 'purple', 'magenta'],
  crystal: ['rose', 'red', 'orange', 'green', 'cyan', 'blue', 'purple', 'magenta'],
  bush: ['green', 'lime', 'cyan', 'blue'],
  'skip-stone': ['magenta', 'grey', 'brown', 'orange', 'yellow', 'cyan', 'blue', 'purple'],
};

/** The kinds that must carry a colour of their list. */
export const COLOR_REQUIRED_KINDS: readonly ObjectKind[] = ['gate', 'inverted-gate', 'switch'];

/** Kinds whose facing makes no difference to how they look or behave. */
export const FACINGLESS_KINDS: readonly ObjectKind[] = [
  'switch',
  'door',
  'boulder',
  'crystal',
  'bush',
  'lily-pad',
  'skip-stone',
  'gate',
  'inverted-gate',
  'monster-gate',
  'gem-gate',
];

export const BLOCK_CATEGORIES = ['floor', 'beach', 'wall'] as const;
export type BlockCategory = (typeof BLOCK_CATEGORIES)[number];

/** What a slab character stands for, in table order. */
export interface Look {
  readonly code: string;
  readonly name: LookName;
  readonly category: BlockCategory;
  /** The floor kind's index, the beach colour's, or the wall kind's byte. */
  readonly variant: number;
}

export type LookName =
  | 'cobblestone'
  | 'marble'
  | 'parquet'
  | 'beach'
  | 'beach-green'
  | 'beach-tan'
  | 'beach-snow'
  | 'planter'
  | 'cathedral'
  | 'tech'
  | 'tech-stone'
  | 'tech-rust'
  | 'tech-red'
  | 'tech-purple'
  | 'tech-blue'
  | 'tech-sky'
  | 'tech-cyan'
  | 'temple'
  | 'quarry';

/** The 19 looks in table order; a look's code is the one written. */
export const LOOKS: readonly Look[] = [
  { code: 'c', name: 'cobblestone', category: 'floor', variant: 0 },
  { code: 'm', name: 'marble', category: 'floor', variant: 1 },
  { code: 'p', name: 'parquet', category: 'floor', variant: 2 },
  { code: 's', name: 'beach', category: 'beach', variant: 0 },
  { code: 'g', name: 'beach-green', category: 'beach', variant: 1 },
  { code: 't', name: 'beach-tan', category: 'beach', variant: 2 },
  { code: 'w', name: 'beach-snow', category: 'beach', variant: 3 },
  { code: 'H', name: 'planter', category: 'wall', variant: 8 },
  { code: 'C', name: 'cathedral', category: 'wall', variant: 9 },
  { code: 'T', name: 'tech', category: 'wall', variant: 0 },
  { code: 'S', name: 'tech-stone', category: 'wall', variant: 1 },
  { code: 'R', name: 'tech-rust', category: 'wall', variant: 2 },
  { code: 'E', name: 'tech-red', category: 'wall', variant: 3 },
  { code: 'U', name: 'tech-purple', category: 'wall', variant: 4 },
  { code: 'B', name: 'tech-blue', category: 'wall', variant: 5 },
  { code: 'K', name: 'tech-sky', category: 'wall', variant: 6 },
  { code: 'Y', name: 'tech-cyan', category: 'wall', variant: 7 },
  { code: 'J', name: 'temple', category: 'wall', variant: 11 },
  { code: 'Q', name: 'quarry', category: 'wall', variant: 12 },
];

/** The legacy planter code: read, never written. */
export const LEGACY_PLANTER_CODE = 'G';

/** Beach colours, the default first. */
export const BEACH_COLORS = ['sand', 'green', 'tan', 'snow'] as const;
export type BeachColor = (typeof BEACH_COLORS)[number];
/** Tech wall tints, the default first. */
export const TECH_TINTS = [
  'copper',
  'stone',
  'rust',
  'red',
  'purple',
  'blue',
  'sky',
  'cyan',
] as const;
export type TechTint = (typeof TECH_TINTS)[number];
export const WALL_KINDS = ['planter', 'cathedral', 'tech', 'temple', 'quarry'] as const;
export type WallKind = (typeof WALL_KINDS)[number];

/** Format 1's level styles, the default first, and the floor each chooses. */
export const LEVEL_STYLES = ['courtyard', 'walled-garden'] as const;
export type LevelStyle = (typeof LEVEL_STYLES)[number];
export const DEFAULT_STYLE: LevelStyle = 'courtyard';
export const STYLE_FLOORS: Readonly<Record<LevelStyle, FloorKind>> = {
  courtyard: 'cobblestone',
  'walled-garden': 'marble',
};

/** Format 1's wall letters and the code each becomes. */
export const V1_WALL_CODES: Readonly<Record<string, string>> = {
  h: 'H',
  c: 'C',
  j: 'J',
  q: 'Q',
  g: 'H',
  t: 'T',
  s: 'S',
  r: 'R',
  e: 'E',
  u: 'U',
  b: 'B',
  k: 'K',
  y: 'Y',
};
/** Format 1's floor letters. */
export const V1_FLOOR_CODES: Readonly<Record<string, FloorKind>> = {
  c: 'cobblestone',
  m: 'marble',
  p: 'parquet',
};

export const LEVEL_FORMAT = 2;
export const SUN_MIN = 6;
export const SUN_MAX = 18;
export const SUN_STEP = 0.25;
export const SUN_DEFAULT = 16.5;
export const FOG_MAX = 100;
export const FOG_STEP = 5;
export const FOG_DEFAULT = 0;
export const CAMERA_MIN = 30;
export const CAMERA_MAX = 90;
export const CAMERA_STEP = 5;
export const CAMERA_DEFAULT = 50;
export const MIN_CELLS = 1;
export const MAX_CELLS = 99;
export const MAX_NAME_LENGTH = 100;
export const MAX_SLAB_TOP = 36;
export const MAX_OBJECT_Z = 35;
export const GAME_SLOTS = 12;
export const SCREENSHOT_PREFIX = 'data:image/avif;base64,';
export const MAX_SCREENSHOT_BYTES = 524288;
