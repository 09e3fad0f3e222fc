// Writes the icon font cut down to the icons the pages name, as WOFF2.
// Usage: node icons/subset-icons.mjs <output.woff2>
//
// The font draws an icon through a ligature of its name's letters, and its
// fill axis swaps in another glyph. Subsetting by the letters keeps, through
// the layout closure, every ligature the letters can spell: nearly the whole
// font. So each name is shaped at every corner of the variation space to
// find the glyphs it can show, those glyphs and the letters are kept, and
// the closure is skipped: a ligature stays only when its letters and its
// glyph both do. The subsetting is HarfBuzz's own, through its WebAssembly
// build; every variation axis stays whole.
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { pageIconNames } from './icon-names.mjs';

const require = createRequire(import.meta.url);
const fontverter = require('fontverter');
const hb = await import('harfbuzzjs');

const web = join(dirname(fileURLToPath(import.meta.url)), '..');
export const FULL_FONT = join(
  web,
  'node_modules',
  'material-symbols',
  'material-symbols-rounded.woff2',
);

/** The glyphs a font shapes a text to. */
export function shapeGlyphs(font, text) {
  const buffer = new hb.Buffer();
  buffer.addText(text);
  buffer.guessSegmentProperties();
  hb.shape(font, buffer);
  return buffer.getGlyphInfos().map((info) => info.codepoint);
}

/** A WOFF2 or TrueType font opened for shaping: its face and a font on it. */
export async function openFont(bytes) {
  const ttf = await fontverter.convert(bytes, 'truetype');
  const face = new hb.Face(new hb.Blob(ttf));
  return { face, font: new hb.Font(face) };
}

/** Every setting of the font's axes at their minimum, default and maximum. */
function axisCorners(face) {
  let corners = [[]];
  for (const [tag, axis] of Object.entries(face.getAxisInfos())) {
    const values = [...new Set([axis.min, axis.default, axis.max])];
    corners = corners.flatMap((c) => values.map((v) => [...c, [tag, v]]));
  }
  return corners;
}

/** Names that don't shape to one icon glyph in `font`, at any corner of its axes. */
export function missingIcons({ face, font }, names) {
  const corners = axisCorners(face);
  return names.filter((name) =>
    corners.some((corner) => {
      font.setVariations(corner.map(([tag, value]) => new hb.Variation(tag, value)));
      const glyphs = shapeGlyphs(font, name);
      return glyphs.length !== 1 || glyphs[0] === 0;
    }),
  );
}

const HB_MEMORY_MODE_WRITABLE = 2;
const HB_SUBSET_SETS_LAYOUT_FEATURE_TAG = 6;
const HB_SUBSET_FLAGS_NO_LAYOUT_CLOSURE = 0x200;

let subsetter = null;
async function harfbuzzSubset() {
  if (subsetter === null) {
    const wasm = readFileSync(require.resolve('harfbuzzjs/dist/harfbuzz-subset.wasm'));
    const { instance } = await WebAssembly.instantiate(wasm);
    instance.exports._initialize();
    subsetter = instance.exports;
  }
  return subsetter;
}

/** A TrueType font with only `codes` and `glyphs`, every layout feature kept, without the closure. */
async function subsetTtf(ttf, codes, glyphs) {
  const hbs = await harfbuzzSubset();
  const heap = () => new Uint8Array(hbs.memory.buffer);
  const input = hbs.hb_subset_input_create_or_fail();
  if (input === 0) throw new Error("couldn't start subsetting the icon font");
  const data = hbs.malloc(ttf.byteLength);
  heap().set(ttf, data);
  const blob = hbs.hb_blob_create(data, ttf.byteLength, HB_MEMORY_MODE_WRITABLE, 0, 0);
  const face = hbs.hb_face_create(blob, 0);
  hbs.hb_blob_destroy(blob);
  try {
    const features = hbs.hb_subset_input_set(input, HB_SUBSET_SETS_LAYOUT_FEATURE_TAG);
    hbs.hb_set_clear(features);
    hbs.hb_set_invert(features);
    const flags = hbs.hb_subset_input_get_flags(input);
    hbs.hb_subset_input_set_flags(input, flags | HB_SUBSET_FLAGS_NO_LAYOUT_CLOSURE);
    const unicodes = hbs.hb_subset_input_unicode_set(input);
    for (const code of codes) hbs.hb_set_add(unicodes, code);
    const kept = hbs.hb_subset_input_glyph_set(input);
    for (const glyph of glyphs) hbs.hb_set_add(kept, glyph);
    const subset = hbs.hb_subset_or_fail(face, input);
    if (subset === 0) throw new Error("couldn't subset the icon font");
    const result = hbs.hb_face_reference_blob(subset);
    const at = hbs.hb_blob_get_data(result, 0);
    const bytes = heap().slice(at, at + hbs.hb_blob_get_length(result));
    hbs.hb_blob_destroy(result);
    hbs.hb_face_destroy(subset);
    return bytes;
  } finally {
    hbs.hb_subset_input_destroy(input);
    hbs.hb_face_destroy(face);
    hbs.free(data);
  }
}

/** The full font cut down to `names`; throws when one of them has no icon or doesn't survive. */
export async function subsetIcons(names, full = readFileSync(FULL_FONT)) {
  const ttf = new Uint8Array(await fontverter.convert(full, 'truetype'));
  const face = new hb.Face(new hb.Blob(ttf));
  const font = new hb.Font(face);
  // The space stays too: white space around a name in a template is set in this font.
  const codes = new Set([0x20]);
  const glyphs = new Set();
  for (const corner of axisCorners(face)) {
    font.setVariations(corner.map(([tag, value]) => new hb.Variation(tag, value)));
    for (const name of names) {
      const shaped = shapeGlyphs(font, name);
      if (shaped.length !== 1 || shaped[0] === 0)
        throw new Error(`the icon font has no icon "${name}"`);
      glyphs.add(shaped[0]);
      for (const letter of name) codes.add(letter.codePointAt(0));
    }
  }
  const subset = await fontverter.convert(
    Buffer.from(await subsetTtf(ttf, codes, glyphs)),
    'woff2',
  );
  const lost = missingIcons(await openFont(subset), names);
  if (lost.length > 0) throw new Error(`the icon subset lost ${lost.join(', ')}`);
  return subset;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const out = process.argv[2];
  if (!out) {
    console.error('usage: node icons/subset-icons.mjs <output.woff2>');
    process.exit(2);
  }
  const names = pageIconNames(web);
  const subset = await subsetIcons(names);
  writeFileSync(out, subset);
  console.log(`icon font: ${names.length} icons, ${subset.length} bytes`);
}
