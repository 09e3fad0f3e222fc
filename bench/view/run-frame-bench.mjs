// Runs the level view's frame bench on the rendering test page in one engine
// (chromium or webkitgtk, which needs a display) and prints each frame time
// and its ratio against the bare reference.
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { engines, serveHarness } from '../../e2e/view-harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const engine = process.argv[2] ?? 'chromium';
const site = await serveHarness([join(here, 'frame.bench.ts')]);
const page = await engines[engine](site.url);
try {
  for (const ratio of [1.5, 3]) {
    const r = await page.call('__frameBench__.run', ratio);
    console.log(
      `${engine}: ${r.name}: ${r.ms.toFixed(1)} ms a frame; bare reference ${r.referenceMs.toFixed(1)} ms; ratio ${(r.ms / r.referenceMs).toFixed(2)}`,
    );
  }
} finally {
  await page.close();
  site.close();
}
