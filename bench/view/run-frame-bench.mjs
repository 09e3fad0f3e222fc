// Runs the level view's frame bench on the rendering test page in one engine
// (chromium or webkitgtk, which needs a display) and prints each pixel
// ratio's frame time, its ratio against the bare reference and how many
// steps were timed. FRAME_BENCH_BUDGET_S (default 60) is the time each ratio
// may spend on steps after the first; software WebGL needs tens of seconds
// a frame here, so a busy machine times fewer steps, never none. With
// FRAME_BENCH_OUT it also writes its answers there as JSON, for the
// editor-page bench to print beside its own.
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { engines, serveHarness } from '../../e2e/view-harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const engine = process.argv[2] ?? 'chromium';
const budgetMs = 1000 * Number(process.env.FRAME_BENCH_BUDGET_S ?? 60);
const site = await serveHarness([join(here, 'frame.bench.ts')]);
const page = await engines[engine](site.url);
try {
  const w = await page.call('__frameBench__.warmUp');
  console.log(
    `${engine}: warm-up of ${w.blocks} blocks: first view frame ${w.viewMs.toFixed(0)} ms (${w.triangles.view} triangles), first reference frame ${w.referenceMs.toFixed(0)} ms (${w.triangles.reference} triangles)`,
  );
  const answers = [];
  for (const ratio of [1.5, 3]) {
    const r = await page.call('__frameBench__.run', ratio, budgetMs);
    answers.push({ ...r, ratio, engine });
    console.log(
      `${engine}: ${r.name}: ${r.ms.toFixed(1)} ms a frame; bare reference ${r.referenceMs.toFixed(1)} ms; ratio ${(r.ms / r.referenceMs).toFixed(2)} (median step ratio ${r.stepRatio.toFixed(2)}; ${r.frames} step${r.frames === 1 ? '' : 's'} timed)`,
    );
  }
  if (process.env.FRAME_BENCH_OUT) writeFileSync(process.env.FRAME_BENCH_OUT, JSON.stringify(answers));
} finally {
  await page.close();
  site.close();
}
