// Runs the hit-test bench in Node: bundles hit-at.bench.ts, runs it and
// prints the median time of 50 hit tests against three's raycaster over
// the same instanced meshes, their ratio and how often the two agree.
import { build } from "../../web/node_modules/esbuild/lib/main.js";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const out = mkdtempSync(join(tmpdir(), "hit-at-"));
try {
  const file = join(out, "hit-at.mjs");
  await build({
    entryPoints: [join(here, "hit-at.bench.ts")],
    bundle: true,
    platform: "node",
    format: "esm",
    target: "node20",
    outfile: file,
    nodePaths: [join(here, "..", "..", "web", "node_modules")],
    logLevel: "warning",
  });
  const { run } = await import(pathToFileURL(file).href);
  const r = run();
  console.log(
    `hitAt: ${r.points} points over the largest level: ${r.ms.toFixed(2)} ms; ` +
      `Raycaster.intersectObjects: ${r.referenceMs.toFixed(2)} ms; ratio ${(r.ms / r.referenceMs).toFixed(4)}; ` +
      `same nearest cell at ${r.sameCell} of the ${r.bothHit} points both hit`,
  );
} finally {
  rmSync(out, { recursive: true, force: true });
}
