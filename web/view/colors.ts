/**
 * Colour numbers of the 3D view. Numbers written into attribute arrays and
 * plain uniforms reach the shaders as they are, so a #rrggbb colour must be
 * turned linear here first; three's own `Color` parsed from a hex string is
 * already linear and must not go through `toLinear` again.
 */

export type Rgb = readonly [number, number, number];

const HEX = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i;

/** The channels of a #rrggbb colour divided by 255, unconverted. */
export function rawChannels(hex: string): Rgb {
  const m = HEX.exec(hex);
  if (m === null) throw new Error(`colors: not a #rrggbb colour: ${hex}`);
  return [parseInt(m[1], 16) / 255, parseInt(m[2], 16) / 255, parseInt(m[3], 16) / 255];
}

/** The sRGB transfer function undone for one channel in 0 … 1. */
export function channelToLinear(c: number): number {
  return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
}

/** The sRGB transfer function for one linear channel in 0 … 1. */
export function channelToSrgb(c: number): number {
  return c <= 0.0031308 ? c * 12.92 : 1.055 * Math.pow(c, 1 / 2.4) - 0.055;
}

const linearCache = new Map<string, Rgb>();

/** A #rrggbb colour as linear RGB. */
export function toLinear(hex: string): Rgb {
  let rgb = linearCache.get(hex);
  if (rgb === undefined) {
    const [r, g, b] = rawChannels(hex);
    rgb = Object.freeze([channelToLinear(r), channelToLinear(g), channelToLinear(b)]) as Rgb;
    linearCache.set(hex, rgb);
  }
  return rgb;
}

/** A linear RGB colour in sRGB. */
export function toSrgb(rgb: Rgb): Rgb {
  return [channelToSrgb(rgb[0]), channelToSrgb(rgb[1]), channelToSrgb(rgb[2])];
}
