/** The palette's block elements and the block look each one writes. */
import {
  BEACH_COLORS,
  TECH_TINTS,
  type BeachColor,
  type LookName,
  type TechTint,
} from '../../levels/rules';

export const tileIds = [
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
] as const;
export type TileId = (typeof tileIds)[number];

export function isTile(value: unknown): value is TileId {
  return typeof value === 'string' && (tileIds as readonly string[]).includes(value);
}

/** The look a tile writes with a colour (one outside its list counts as none); null for empty. */
export function lookForTile(tile: TileId, color?: string | null): LookName | null {
  switch (tile) {
    case 'empty':
      return null;
    case 'beach':
      return color != null &&
        color !== 'sand' &&
        (BEACH_COLORS as readonly string[]).includes(color)
        ? (`beach-${color}` as LookName)
        : 'beach';
    case 'tech':
      return color != null &&
        color !== 'copper' &&
        (TECH_TINTS as readonly string[]).includes(color)
        ? (`tech-${color}` as LookName)
        : 'tech';
    default:
      return tile;
  }
}

/** The colour of a tech or beach look; null for every other look. */
export function colorOfLook(look: LookName): TechTint | BeachColor | null {
  if (look === 'tech') return 'copper';
  if (look === 'beach') return 'sand';
  if (look.startsWith('tech-')) return look.slice(5) as TechTint;
  if (look.startsWith('beach-')) return look.slice(6) as BeachColor;
  return null;
}
