// The icon names the pages spell out, for the icon font's subset. Loose on
// purpose: every string literal and every bare word between tags, in every
// template and script of the interface, that is the name of a symbol. A
// word that only happens to name a symbol ("water", "key") costs a glyph;
// a name missed would draw as its letters.
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

/** Folders that hold no page code. */
const SKIPPED = new Set(['node_modules', 'dist', '.angular', 'tmp', 'testing', 'icons']);

/** Every symbol name the font's package lists. */
export function symbolNames(web) {
  const list = readFileSync(join(web, 'node_modules', 'material-symbols', 'index.d.ts'), 'utf8');
  return new Set([...list.matchAll(/"([a-z0-9_]+)"/g)].map((m) => m[1]));
}

/** The candidate words of one template or script: quoted literals and words alone between tags. */
export function wordsIn(text) {
  const words = new Set();
  for (const m of text.matchAll(/(['"`])([a-z0-9_]+)\1/g)) words.add(m[2]);
  for (const m of text.matchAll(/>\s*([a-z0-9_]+)\s*</g)) words.add(m[1]);
  return words;
}

/** The interface's templates and scripts, tests left out. */
export function* pageSources(web) {
  for (const entry of readdirSync(web, { withFileTypes: true })) {
    if (SKIPPED.has(entry.name)) continue;
    const path = join(web, entry.name);
    if (entry.isDirectory()) yield* pageSources(path);
    else if (/\.(ts|html)$/.test(entry.name) && !/\.spec\.ts$/.test(entry.name)) yield path;
  }
}

/** The symbol names the pages spell out, sorted. */
export function pageIconNames(web, symbols = symbolNames(web)) {
  const found = new Set();
  for (const path of pageSources(web))
    for (const word of wordsIn(readFileSync(path, 'utf8'))) if (symbols.has(word)) found.add(word);
  return [...found].sort();
}
