/** Colour names, object labels, the remembered colour of each slot, and the ink drawn on a swatch. */
import { readSetting, writeSetting } from '../../core/local-settings';
import { colorsOf, type LevelObject, type ObjectKind } from '../../levels/rules';
import { DARK_INK } from '../art/colors';
import { colorChoices, colorKinds, defaultColors, type ColorKind } from '../art/swatches';
import { elementsByPick } from './catalogue';

export const colorNames: Readonly<Record<string, string>> = Object.freeze({
  green: $localize`:@@colorGreen:Green`,
  blue: $localize`:@@colorBlue:Blue`,
  purple: $localize`:@@colorPurple:Purple`,
  orange: $localize`:@@colorOrange:Orange`,
  gold: $localize`:@@colorGold:Gold`,
  yellow: $localize`:@@colorYellow:Yellow`,
  lime: $localize`:@@colorLime:Lime`,
  cyan: $localize`:@@colorCyan:Cyan`,
  magenta: $localize`:@@colorMagenta:Magenta`,
  copper: $localize`:@@colorCopper:Copper`,
  stone: $localize`:@@colorStone:Stone`,
  rust: $localize`:@@colorRust:Rust`,
  red: $localize`:@@colorRed:Red`,
  sky: $localize`:@@colorSky:Sky`,
  rose: $localize`:@@colorRose:Rose`,
  brown: $localize`:@@colorBrown:Brown`,
  grey: $localize`:@@colorGrey:Grey`,
  sand: $localize`:@@colorSand:Sand`,
  tan: $localize`:@@colorTan:Tan`,
  snow: $localize`:@@colorSnow:Shell`,
});

/** The display name of a colour; the colour itself when it has none. */
export function colorName(color: string): string {
  return Object.hasOwn(colorNames, color) ? colorNames[color] : color;
}

const OBJECT_LABELS: Readonly<Partial<Record<ObjectKind, Readonly<Record<string, string>>>>> = {
  door: {
    gold: $localize`:@@labelDoorGold:Gold exit`,
    orange: $localize`:@@labelDoorOrange:Orange exit`,
    yellow: $localize`:@@labelDoorYellow:Yellow exit`,
    lime: $localize`:@@labelDoorLime:Lime exit`,
    green: $localize`:@@labelDoorGreen:Green exit`,
    cyan: $localize`:@@labelDoorCyan:Cyan exit`,
    blue: $localize`:@@labelDoorBlue:Blue exit`,
    magenta: $localize`:@@labelDoorMagenta:Magenta exit`,
  },
  boulder: {
    brown: $localize`:@@labelBoulderBrown:Brown rock`,
    grey: $localize`:@@labelBoulderGrey:Grey rock`,
    orange: $localize`:@@labelBoulderOrange:Orange rock`,
    green: $localize`:@@labelBoulderGreen:Green rock`,
    cyan: $localize`:@@labelBoulderCyan:Cyan rock`,
    blue: $localize`:@@labelBoulderBlue:Blue rock`,
    purple: $localize`:@@labelBoulderPurple:Purple rock`,
    magenta: $localize`:@@labelBoulderMagenta:Magenta rock`,
  },
  crystal: {
    rose: $localize`:@@labelCrystalRose:Rose crystal`,
    red: $localize`:@@labelCrystalRed:Red crystal`,
    orange: $localize`:@@labelCrystalOrange:Orange crystal`,
    green: $localize`:@@labelCrystalGreen:Green crystal`,
    cyan: $localize`:@@labelCrystalCyan:Cyan crystal`,
    blue: $localize`:@@labelCrystalBlue:Blue crystal`,
    purple: $localize`:@@labelCrystalPurple:Purple crystal`,
    magenta: $localize`:@@labelCrystalMagenta:Magenta crystal`,
  },
  bush: {
    green: $localize`:@@labelBushGreen:Green bush`,
    lime: $localize`:@@labelBushLime:Lime bush`,
    cyan: $localize`:@@labelBushCyan:Cyan bush`,
    blue: $localize`:@@labelBushBlue:Blue bush`,
  },
  'skip-stone': {
    magenta: $localize`:@@labelSkipStoneMagenta:Magenta skipping stone`,
    grey: $localize`:@@labelSkipStoneGrey:Grey skipping stone`,
    brown: $localize`:@@labelSkipStoneBrown:Brown skipping stone`,
    orange: $localize`:@@labelSkipStoneOrange:Orange skipping stone`,
    yellow: $localize`:@@labelSkipStoneYellow:Yellow skipping stone`,
    cyan: $localize`:@@labelSkipStoneCyan:Cyan skipping stone`,
    blue: $localize`:@@labelSkipStoneBlue:Blue skipping stone`,
    purple: $localize`:@@labelSkipStonePurple:Purple skipping stone`,
  },
  gate: {
    green: $localize`:@@labelGateGreen:Green gate`,
    blue: $localize`:@@labelGateBlue:Blue gate`,
    purple: $localize`:@@labelGatePurple:Purple gate`,
    orange: $localize`:@@labelGateOrange:Orange gate`,
  },
  'inverted-gate': {
    green: $localize`:@@labelInvertedGateGreen:Inverted green gate`,
    blue: $localize`:@@labelInvertedGateBlue:Inverted blue gate`,
    purple: $localize`:@@labelInvertedGatePurple:Inverted purple gate`,
    orange: $localize`:@@labelInvertedGateOrange:Inverted orange gate`,
  },
  switch: {
    green: $localize`:@@labelSwitchGreen:Green switch`,
    blue: $localize`:@@labelSwitchBlue:Blue switch`,
    purple: $localize`:@@labelSwitchPurple:Purple switch`,
    orange: $localize`:@@labelSwitchOrange:Orange switch`,
  },
};

/** An object's colour as shown: its own, else its kind's first; null for kinds without colours. */
export function effectiveColor(object: Pick<LevelObject, 'kind' | 'color'>): string | null {
  return object.color ?? colorsOf(object.kind)[0] ?? null;
}

/**
 * What an object is called: its kind's label for its colour, the label of
 * the kind's default colour for a colour without one, the element's name for
 * kinds without labels.
 */
export function objectLabel(object: Pick<LevelObject, 'kind' | 'color'>): string {
  const labels = OBJECT_LABELS[object.kind];
  if (labels) {
    const color = effectiveColor(object);
    if (color !== null && Object.hasOwn(labels, color)) return labels[color];
    const fallback = defaultColors[object.kind as ColorKind];
    if (fallback !== undefined && Object.hasOwn(labels, fallback)) return labels[fallback];
  }
  return elementsByPick.get(object.kind)?.name ?? object.kind;
}

/** The remembered colour of every slot. */
export type PaletteColors = Readonly<Record<ColorKind, string>>;

const COLORS_SETTING = 'paletteColors';

/** The remembered colours: the defaults, with every stored slot value that is one of the slot's choices. */
export function loadPaletteColors(): PaletteColors {
  const colors: Record<ColorKind, string> = { ...defaultColors };
  let stored: unknown = null;
  try {
    stored = JSON.parse(readSetting(COLORS_SETTING) ?? 'null');
  } catch {
    stored = null;
  }
  if (stored !== null && typeof stored === 'object' && !Array.isArray(stored)) {
    const record = stored as Record<string, unknown>;
    for (const kind of colorKinds) {
      const value = record[kind];
      if (
        Object.hasOwn(record, kind) &&
        typeof value === 'string' &&
        colorChoices(kind).includes(value)
      )
        colors[kind] = value;
    }
  }
  return colors;
}

/** Keeps the changed slots over the stored colours (another window may have changed others). */
export function savePaletteColors(changed: Partial<PaletteColors>): void {
  writeSetting(COLORS_SETTING, JSON.stringify({ ...loadPaletteColors(), ...changed }));
}

/** Whether the text names a colour slot. */
export function isColorKind(pick: string): pick is ColorKind {
  return (colorKinds as readonly string[]).includes(pick);
}

function channel(value: number): number {
  const c = value / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

/** The WCAG 2 relative luminance of a "#rrggbb" colour. */
export function relativeLuminance(hex: string): number {
  const n = Number.parseInt(hex.slice(1), 16);
  return (
    0.2126 * channel((n >> 16) & 255) + 0.7152 * channel((n >> 8) & 255) + 0.0722 * channel(n & 255)
  );
}

/** The WCAG 2 contrast ratio of two "#rrggbb" colours. */
export function contrastRatio(a: string, b: string): number {
  const [hi, lo] = [relativeLuminance(a), relativeLuminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

export const LIGHT_INK = '#ffffff';

/** The check mark's ink on a swatch: dark or white, whichever contrasts more. */
export function checkInk(swatch: string): string {
  return contrastRatio(DARK_INK, swatch) >= contrastRatio(LIGHT_INK, swatch) ? DARK_INK : LIGHT_INK;
}
