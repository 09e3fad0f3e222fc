// The levels the editor benches drive, shared so both measure the same data.
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const web = join(here, '..', '..', 'web');
const { build: bundle } = await import(join(web, 'node_modules', 'esbuild', 'lib', 'main.js'));

// The page's own largest level, so the bench and the page can't drift apart.
const made = await bundle({
  stdin: { contents: "export { maximumLevel } from './testing/maximum-level';", resolveDir: web, loader: 'ts' },
  bundle: true,
  platform: 'node',
  format: 'esm',
  write: false,
  logLevel: 'warning',
});
export const { maximumLevel } = await import('data:text/javascript;base64,' + Buffer.from(made.outputFiles[0].text).toString('base64'));

/** 99 × 99 cells, every layer full, cobblestone and marble alternating in all three directions. */
export function checkerboard() {
  const blocks = [];
  for (let top = 0; top <= 36; top++) {
    const rows = [];
    for (let y = 0; y < 99; y++) {
      let row = '';
      for (let x = 0; x < 99; x++) row += (x + y + top) % 2 === 0 ? 'c' : 'm';
      rows.push(row);
    }
    blocks.push({ top, rows });
  }
  return {
    format: 2,
    id: '01920000-0000-7000-8000-00000000c4ec',
    name: 'Checkerboard',
    size: { columns: 99, rows: 99 },
    empty: 'void',
    sun: 16.5,
    fog: 0,
    camera: 45,
    fill: 'marble',
    blocks,
    objects: [],
    screenshotAuto: true,
  };
}

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
