/**
 * The colour slots of the palette's picks, their choices in order, the
 * default of each and the swatch every choice is shown with. The palette and
 * the element art both read this one table.
 */
import {
  BEACH_COLORS,
  TECH_TINTS,
  colorsOf,
  isObjectKind,
  type ObjectKind,
} from '../../levels/rules';

export const colorKinds = [
  'tech',
  'beach',
  'door',
  'boulder',
  'crystal',
  'bush',
  'skip-stone',
  'gate',
  'inverted-gate',
  'switch',
] as const;
/** A pick's colour slot. */
export type ColorKind = (typeof colorKinds)[number];

const GATE_SWATCHES = { green: '#57cc22', blue: '#3078e8', purple: '#eb40f5', orange: '#f2a31f' };

/** Each slot's colours in order, with their swatches. */
const SWATCHES: Readonly<Record<ColorKind, Readonly<Record<string, string>>>> = {
  tech: {
    copper: '#a86e52',
    stone: '#858f87',
    rust: '#c25a24',
    red: '#f6001a',
    purple: '#8f68a7',
    blue: '#437acf',
    sky: '#4893c2',
    cyan: '#309b93',
  },
  beach: { sand: '#b67f4e', green: '#5e9a3b', tan: '#9a8472', snow: '#faf3ba' },
  door: {
    gold: '#f8d39b',
    orange: '#ffb500',
    yellow: '#ffe86a',
    lime: '#f0ff6a',
    green: '#00ff7d',
    cyan: '#00e8ff',
    blue: '#009afc',
    magenta: '#f451f8',
  },
  boulder: {
    brown: '#b5694f',
    grey: '#9a9e9c',
    orange: '#e3a03c',
    green: '#3fd68a',
    cyan: '#22cfdc',
    blue: '#7cb5e6',
    purple: '#a77bc0',
    magenta: '#e0509f',
  },
  crystal: {
    rose: '#dba8b0',
    red: '#e5484d',
    orange: '#ff9b33',
    green: '#3ccf7a',
    cyan: '#1fd1d6',
    blue: '#5a86f2',
    purple: '#a86af0',
    magenta: '#ea4eca',
  },
  bush: { green: '#5cb07a', lime: '#a3b354', cyan: '#5fc9b5', blue: '#86a3e8' },
  'skip-stone': {
    magenta: '#e681ed',
    grey: '#9a9fa2',
    brown: '#a8835f',
    orange: '#ea821f',
    yellow: '#d4bf5a',
    cyan: '#7fe8e4',
    blue: '#5aa6d4',
    purple: '#b994f0',
  },
  gate: GATE_SWATCHES,
  'inverted-gate': GATE_SWATCHES,
  switch: GATE_SWATCHES,
};

/** The slot of a pick (a tile id or an object kind), or null for a pick without one. */
export function colorKindOf(pick: string): ColorKind | null {
  if (pick === 'tech' || pick === 'beach') return pick;
  if (isObjectKind(pick) && colorsOf(pick as ObjectKind).length > 0) return pick as ColorKind;
  return null;
}

/** The slot's colours in the order the palette shows them. */
export function colorChoices(kind: ColorKind): readonly string[] {
  return CHOICES[kind];
}

const CHOICES = Object.fromEntries(
  colorKinds.map((kind) => [kind, Object.freeze(Object.keys(SWATCHES[kind]))]),
) as Readonly<Record<ColorKind, readonly string[]>>;

/** Each slot's default colour: the first of its choices. */
export const defaultColors: Readonly<Record<ColorKind, string>> = Object.freeze(
  Object.fromEntries(colorKinds.map((kind) => [kind, CHOICES[kind][0]])) as Record<
    ColorKind,
    string
  >,
);

/** The swatch of a slot's colour; a colour outside the slot shows the default's. */
export function swatchColor(kind: ColorKind, color?: string | null): string {
  const swatches = SWATCHES[kind];
  return (
    (color != null && Object.hasOwn(swatches, color) ? swatches[color] : undefined) ??
    swatches[defaultColors[kind]]
  );
}

// The slots mirror the level rules' colour lists; a change to one without the other is a fault.
for (const kind of colorKinds) {
  const rules =
    kind === 'tech' ? TECH_TINTS : kind === 'beach' ? BEACH_COLORS : colorsOf(kind as ObjectKind);
  if (rules.join() !== CHOICES[kind].join())
    throw new Error(`swatches: ${kind} differs from the level rules`);
}
