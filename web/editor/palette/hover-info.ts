/** What the hover panel and the favourites bar say about an object, a block, a tile or a pick. */
import { isObjectKind, type LevelObject, type LookName } from '../../levels/rules';
import type { ArtKind } from '../art/looks';
import { colorKindOf } from '../art/swatches';
import { colorOfLook, isTile, lookForTile } from '../document/tiles';
import { elementsByPick } from './catalogue';
import { effectiveColor, objectLabel, type PaletteColors } from './colors';

export interface HoverInfo {
  readonly art: ArtKind;
  readonly hue?: number;
  readonly color?: string;
  readonly label: string;
}

export function objectHoverInfo(object: Pick<LevelObject, 'kind' | 'color'>): HoverInfo {
  const element = elementsByPick.get(object.kind);
  const color = effectiveColor(object);
  return {
    art: element?.art ?? 'empty',
    ...(element?.hue !== undefined ? { hue: element.hue } : {}),
    ...(color !== null ? { color } : {}),
    label: objectLabel(object),
  };
}

const LOOK_LABELS: Readonly<Record<LookName, string>> = {
  cobblestone: $localize`:@@lookCobblestone:Cobblestone floor`,
  marble: $localize`:@@lookMarble:Marble floor`,
  parquet: $localize`:@@lookParquet:Parquet floor`,
  beach: $localize`:@@lookBeachSand:Sand beach`,
  'beach-green': $localize`:@@lookBeachGreen:Green beach`,
  'beach-tan': $localize`:@@lookBeachTan:Tan beach`,
  'beach-snow': $localize`:@@lookBeachSnow:Shell beach`,
  planter: $localize`:@@lookPlanter:Planter wall`,
  cathedral: $localize`:@@lookCathedral:Cathedral wall`,
  temple: $localize`:@@lookTemple:Temple wall`,
  quarry: $localize`:@@lookQuarry:Quarry wall`,
  tech: $localize`:@@lookTechCopper:Copper tech wall`,
  'tech-stone': $localize`:@@lookTechStone:Stone tech wall`,
  'tech-rust': $localize`:@@lookTechRust:Rust tech wall`,
  'tech-red': $localize`:@@lookTechRed:Red tech wall`,
  'tech-purple': $localize`:@@lookTechPurple:Purple tech wall`,
  'tech-blue': $localize`:@@lookTechBlue:Blue tech wall`,
  'tech-sky': $localize`:@@lookTechSky:Sky tech wall`,
  'tech-cyan': $localize`:@@lookTechCyan:Cyan tech wall`,
};

export function blockHoverInfo(look: LookName): HoverInfo {
  const color = colorOfLook(look);
  const art: ArtKind = look.startsWith('tech')
    ? 'tech'
    : look.startsWith('beach')
      ? 'beach'
      : (look as ArtKind);
  return { art, ...(color !== null ? { color } : {}), label: LOOK_LABELS[look] };
}

export function emptyHoverInfo(): HoverInfo {
  return { art: 'empty', label: $localize`:@@elementEmpty:Empty` };
}

/** A tile with a colour: the look it writes. */
export function tileHoverInfo(tile: string, color?: string | null): HoverInfo {
  if (!isTile(tile)) return emptyHoverInfo();
  const look = lookForTile(tile, color);
  return look === null ? emptyHoverInfo() : blockHoverInfo(look);
}

/** A palette pick with the remembered colours (or a favourite's colour). */
export function pickHoverInfo(
  pick: string,
  colors: PaletteColors,
  color?: string | null,
): HoverInfo {
  const kind = colorKindOf(pick);
  const chosen = color ?? (kind !== null ? colors[kind] : undefined);
  if (isTile(pick)) return tileHoverInfo(pick, chosen);
  if (isObjectKind(pick))
    return objectHoverInfo({ kind: pick, ...(chosen != null ? { color: chosen as never } : {}) });
  return emptyHoverInfo();
}
