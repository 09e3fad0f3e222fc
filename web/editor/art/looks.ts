/** Element looks: a shape with a size and colours for every art kind, shared by thumbnails and the 3D view. */
import { lookForTile } from '../document/public-api';
import { DARK_INK, blockColors, heroColor, shade } from './colors';
import { modelSizes, type Vec3 } from './models';
import { colorChoices, colorKinds, swatchColor, type ColorKind } from './swatches';

export const artKinds = [
  'empty',
  'cobblestone',
  'marble',
  'parquet',
  'beach',
  'planter',
  'cathedral',
  'tech',
  'temple',
  'quarry',
  'hero',
  'door',
  'gem-slot',
  'switch',
  'boulder',
  'crystal',
  'bush',
  'lily-pad',
  'skip-stone',
  'crystal-skip-stone',
  'current',
  'magic-mirror',
  'plain-mirror',
  'goblin',
  'dragon',
  'gem',
  'gate',
  'inverted-gate',
  'monster-gate',
  'gem-gate',
] as const;
export type ArtKind = (typeof artKinds)[number];

export type LookShape =
  | 'slab'
  | 'box'
  | 'pill'
  | 'exit'
  | 'cushion'
  | 'rock'
  | 'crystal'
  | 'bush'
  | 'lily'
  | 'pebble'
  | 'tall'
  | 'current'
  | 'goblin'
  | 'dragon'
  | 'gate'
  | 'lintel';

export interface ElementLook {
  readonly shape: LookShape;
  readonly size: Vec3;
  readonly top: string;
  readonly side: string;
  readonly edge: string;
  readonly front?: string;
  readonly frontTop?: string;
  readonly mark: 'none' | 'strip' | 'face';
  readonly opacity?: number;
  readonly band?: { readonly color: string; readonly depth: number };
  readonly dots?: boolean;
  readonly wave?: boolean;
  readonly rim?: string;
  readonly spikes?: boolean;
  readonly yaw?: number;
}

export interface LookOptions {
  readonly hue?: number;
  readonly color?: string | null;
}

/** A simple look: the side is the top shaded 0.72, the edge dark ink, a strip mark unless said. */
export function objectLook(
  shape: LookShape,
  size: Vec3,
  top: string,
  extra: Partial<ElementLook> = {},
): ElementLook {
  return { shape, size, top, side: shade(top, 0.72), edge: DARK_INK, mark: 'strip', ...extra };
}

const FLOOR_EDGES: Record<string, string> = {
  cobblestone: '#2e2514',
  marble: '#2a1c2e',
  parquet: '#33220d',
  beach: '#2e1a0a',
  'beach-green': '#14240c',
  'beach-tan': '#221a14',
  'beach-snow': '#1f1e19',
};

const CUBE: Vec3 = [1, 1, 1];
const GATE: Vec3 = [1, 1, 1.3];

function computeLook(kind: ArtKind, hue: number, color: string | null): ElementLook {
  const swatch = (slot: ColorKind) => swatchColor(slot, color);
  switch (kind) {
    case 'cobblestone':
    case 'marble':
    case 'parquet':
    case 'beach': {
      const look = lookForTile(kind, color)!;
      const colors = blockColors[look];
      return {
        shape: 'slab',
        size: CUBE,
        top: colors.top,
        side: colors.side,
        edge: FLOOR_EDGES[look],
        mark: 'none',
        ...(kind === 'beach' ? { wave: true } : {}),
      };
    }
    case 'empty':
      return {
        shape: 'box',
        size: CUBE,
        top: '#ffffff',
        side: '#ffffff',
        edge: DARK_INK,
        mark: 'none',
        opacity: 0,
      };
    case 'planter':
      return {
        shape: 'box',
        size: CUBE,
        top: '#58904a',
        side: '#dca8b8',
        edge: '#3b1f29',
        mark: 'none',
        band: { color: '#58904a', depth: 0.2 },
      };
    case 'cathedral':
    case 'temple':
    case 'quarry':
    case 'tech': {
      const colors = blockColors[lookForTile(kind, color)!];
      return {
        shape: 'box',
        size: CUBE,
        top: colors.top,
        side: shade(colors.top, 0.78),
        edge: colors.edge!,
        mark: 'none',
        ...(kind === 'tech' ? { dots: true } : {}),
      };
    }
    case 'hero': {
      const top = heroColor(hue);
      return {
        shape: 'pill',
        size: [0.6, 0.6, 1.3],
        top,
        side: shade(top, 0.85),
        front: shade(top, 1.25),
        edge: DARK_INK,
        mark: 'face',
      };
    }
    case 'door':
      return objectLook('exit', [0.9, 0.9, 0.1], swatch('door'), { mark: 'none' });
    case 'gem-slot':
      return objectLook('slab', [0.8, 0.8, 0.15], '#8a8a8a', { mark: 'none' });
    case 'switch':
      return objectLook('cushion', [0.7, 0.7, 0.08], swatch('switch'), { mark: 'none' });
    case 'boulder':
      return objectLook('rock', [0.8, 0.8, 1], swatch('boulder'), { mark: 'none' });
    case 'crystal':
      return objectLook('crystal', [0.7, 0.7, 0.9], swatch('crystal'), { mark: 'none' });
    case 'bush': {
      const top = swatch('bush');
      return {
        shape: 'bush',
        size: modelSizes.bush,
        top,
        side: shade(top, 0.78),
        edge: DARK_INK,
        mark: 'none',
      };
    }
    case 'lily-pad':
      return {
        shape: 'lily',
        size: modelSizes.lily,
        top: '#7cc24f',
        side: '#356b23',
        front: '#4f9a35',
        edge: DARK_INK,
        mark: 'none',
      };
    case 'skip-stone': {
      const top = swatch('skip-stone');
      return {
        shape: 'pebble',
        size: modelSizes.pebble,
        top,
        side: shade(top, 0.78),
        edge: DARK_INK,
        mark: 'none',
      };
    }
    case 'crystal-skip-stone':
      return objectLook('tall', [0.5, 0.5, 1.1], '#7fd0e8');
    case 'current':
      return {
        shape: 'current',
        size: [1, 1, 0.04],
        top: '#7d9cc0',
        side: shade('#7d9cc0', 0.72),
        front: '#f4f8ff',
        edge: DARK_INK,
        mark: 'none',
        opacity: 0.55,
      };
    case 'magic-mirror':
      return objectLook('box', [0.8, 0.2, 1], '#c9b36a', {
        mark: 'face',
        front: '#4aa3f7',
        frontTop: '#ffd92e',
        yaw: Math.PI / 4,
      });
    case 'plain-mirror':
      return objectLook('box', [0.8, 0.2, 1], '#8b5a2b', {
        mark: 'face',
        front: '#9da2a6',
        yaw: Math.PI / 4,
      });
    case 'goblin':
      return {
        shape: 'goblin',
        size: modelSizes.goblin,
        top: '#6b4a32',
        side: '#8fa3a6',
        front: '#ffd23f',
        edge: DARK_INK,
        mark: 'none',
      };
    case 'dragon':
      return {
        shape: 'dragon',
        size: modelSizes.dragon,
        top: '#e2604f',
        side: '#3e4478',
        edge: DARK_INK,
        mark: 'none',
      };
    case 'gem':
      return objectLook('box', [0.45, 0.45, 0.45], '#e868c0');
    case 'gate':
    case 'inverted-gate': {
      const top = swatch(kind);
      return objectLook(kind === 'gate' ? 'gate' : 'lintel', GATE, top, {
        mark: 'none',
        opacity: 0.35,
        rim: top,
      });
    }
    case 'monster-gate':
      return objectLook('gate', GATE, '#ed008c', {
        mark: 'none',
        opacity: 0.35,
        spikes: true,
        rim: DARK_INK,
      });
    case 'gem-gate':
      return objectLook('gate', GATE, '#f03019', { mark: 'none', opacity: 0.35, rim: '#f03019' });
  }
}

/** The colours each art kind's look depends on. */
function colorSlotOfArt(kind: ArtKind): ColorKind | null {
  if (kind === 'cobblestone' || kind === 'marble' || kind === 'parquet') return null;
  return (colorKinds as readonly string[]).includes(kind) ? (kind as ColorKind) : null;
}

/** Every look but the heroes', computed once at load for every kind and colour. */
const LOOKS = new Map<string, ElementLook>();
for (const kind of artKinds) {
  if (kind === 'hero') continue;
  LOOKS.set(`${kind}:`, Object.freeze(computeLook(kind, 0, null)));
  const slot = colorSlotOfArt(kind);
  if (slot)
    for (const c of colorChoices(slot))
      LOOKS.set(`${kind}:${c}`, Object.freeze(computeLook(kind, 0, c)));
}
const HERO_LOOKS = new Map<number, ElementLook>();

/** The look of an art kind with a hue (heroes) and a colour (kinds with a colour slot). */
export function elementLook(kind: ArtKind, options: LookOptions = {}): ElementLook {
  if (kind === 'hero') {
    const hue = options.hue ?? 0;
    let look = HERO_LOOKS.get(hue);
    if (look === undefined) {
      look = Object.freeze(computeLook('hero', hue, null));
      HERO_LOOKS.set(hue, look);
    }
    return look;
  }
  return LOOKS.get(`${kind}:${options.color ?? ''}`) ?? LOOKS.get(`${kind}:`)!;
}
