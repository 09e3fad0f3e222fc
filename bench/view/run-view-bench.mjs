// Runs the 3D scene bench on the rendering test page in one engine
// (chromium or webkitgtk, which needs a display) and prints each timing,
// its split and its ratio against the bare reference.
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { engines, serveHarness } from '../../e2e/view-harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const engine = process.argv[2] ?? 'chromium';
const site = await serveHarness([join(here, 'scene.bench.ts')]);
const page = await engines[engine](site.url);
try {
  for (const level of ['ten', 'largest'])
    for (const r of await page.call('__viewBench__.run', level)) {
      const split = Object.entries(r.split)
        .map(([k, v]) => `${k} ${v.toFixed(1)}`)
        .join(', ');
      console.log(
        `${engine}: ${r.name}: ${r.ms.toFixed(1)} ms${split ? ` (${split})` : ''}; ${r.reference}: ${r.referenceMs.toFixed(1)} ms; ratio ${(r.ms / r.referenceMs).toFixed(2)}`,
      );
    }
} finally {
  await page.close();
  site.close();
}
