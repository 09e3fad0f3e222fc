/** Colour rules of the element art and the 3D view: shading, hero colours and block colours. */
import type { LookName } from '../../levels/rules';

const HEX = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i;

function channels(hex: string): [number, number, number] {
  const m = HEX.exec(hex);
  if (m === null) throw new Error(`shade: not a #rrggbb colour: ${hex}`);
  return [parseInt(m[1], 16), parseInt(m[2], 16), parseInt(m[3], 16)];
}

function hexOf(r: number, g: number, b: number): string {
  const part = (v: number) =>
    Math.min(255, Math.max(0, Math.round(v)))
      .toString(16)
      .padStart(2, '0');
  return `#${part(r)}${part(g)}${part(b)}`;
}

/** Each channel times the factor, rounded and clamped. */
export function shade(hex: string, factor: number): string {
  const [r, g, b] = channels(hex);
  return hexOf(r * factor, g * factor, b * factor);
}

/** The hero colour of a hue: HSL with saturation 0.55 and lightness 0.5. */
export function heroColor(hue: number): string {
  const chroma = 0.55;
  const offset = 0.225;
  const h = (((hue % 360) + 360) % 360) / 60;
  const x = chroma * (1 - Math.abs((h % 2) - 1));
  const [r, g, b] =
    h < 1
      ? [chroma, x, 0]
      : h < 2
        ? [x, chroma, 0]
        : h < 3
          ? [0, chroma, x]
          : h < 4
            ? [0, x, chroma]
            : h < 5
              ? [x, 0, chroma]
              : [chroma, 0, x];
  return hexOf((r + offset) * 255, (g + offset) * 255, (b + offset) * 255);
}

/** The default edge colour of objects. */
export const DARK_INK = '#262626';

export interface BlockColors {
  readonly top: string;
  readonly side: string;
  readonly edge: string | null;
  readonly band?: { readonly color: string; readonly depth: number };
}

const STONE_SIDE = '#827b75';
const floor = (top: string, side = STONE_SIDE): BlockColors => ({ top, side, edge: null });
const wall = (top: string, edge: string): BlockColors => ({ top, side: shade(top, 0.78), edge });

/** The colours of every block look. */
export const blockColors: Readonly<Record<LookName, BlockColors>> = Object.freeze({
  cobblestone: floor('#a08a5a'),
  marble: floor('#a080a6'),
  parquet: floor('#b58341'),
  beach: floor('#b67f4e', '#a06a3c'),
  'beach-green': floor('#5e9a3b', '#a89d84'),
  'beach-tan': floor('#9a8472', '#7d6a5c'),
  'beach-snow': floor('#faf3ba', '#b8b4a6'),
  planter: {
    top: '#58904a',
    side: '#dca8b8',
    edge: '#3b1f29',
    band: { color: shade('#58904a', 0.78), depth: 0.2 },
  },
  cathedral: wall('#7a72a8', '#ece4fa'),
  tech: wall('#a86e52', '#2b1a10'),
  'tech-stone': wall('#858f87', '#202320'),
  'tech-rust': wall('#c25a24', '#321203'),
  'tech-red': wall('#f6001a', '#3d0006'),
  'tech-purple': wall('#8f68a7', '#23172a'),
  'tech-blue': wall('#437acf', '#081a35'),
  'tech-sky': wall('#4893c2', '#162429'),
  'tech-cyan': wall('#309b93', '#062724'),
  temple: wall('#6a9494', '#0f2b2b'),
  quarry: wall('#c05a4f', '#3d1410'),
});

const FLOOR_LOOKS = [
  'cobblestone',
  'marble',
  'parquet',
  'beach',
  'beach-green',
  'beach-tan',
  'beach-snow',
] as const;
export type FloorLook = (typeof FLOOR_LOOKS)[number];

/** The top colours of the floors and beaches. */
export const floorTopColors: Readonly<Record<FloorLook, string>> = Object.freeze(
  Object.fromEntries(FLOOR_LOOKS.map((look) => [look, blockColors[look].top])) as Record<
    FloorLook,
    string
  >,
);

/** The side colour of a floor look: beaches by colour, other floors stone. */
export function floorSideColor(look: LookName): string {
  return look === 'beach' || look.startsWith('beach-') ? blockColors[look].side : STONE_SIDE;
}
