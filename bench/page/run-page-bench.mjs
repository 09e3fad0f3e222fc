// Runs one page bench in headless Chromium: bundles it, loads it into a
// blank page, calls its run() and prints each comparison's medians and ratio.
// A missed target makes the exit status 1.
import { build } from "../../web/node_modules/esbuild/lib/main.js";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const { chromium } = await import(
  join(here, "..", "..", "web", "node_modules", "playwright-core", "index.mjs")
);

const entry = process.argv[2];
if (!entry) throw new Error("usage: run-page-bench.mjs <bench.ts>");
const bundle = await build({
  entryPoints: [entry],
  bundle: true,
  format: "iife",
  globalName: "__bench__",
  target: "es2022",
  minify: true,
  write: false,
  logLevel: "warning",
});

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
  ],
});
let missed = false;
try {
  const page = await browser.newPage();
  await page.addScriptTag({ content: bundle.outputFiles[0].text });
  const results = await page.evaluate(() => globalThis.__bench__.run());
  for (const r of results) {
    const ratio = r.ms / r.referenceMs;
    const target =
      r.targetMs === undefined
        ? ""
        : r.ms <= r.targetMs
          ? ` (target ${r.targetMs} ms: met)`
          : ` (target ${r.targetMs} ms: MISSED)`;
    if (r.targetMs !== undefined && r.ms > r.targetMs) missed = true;
    console.log(
      `${r.name}: ${r.ms.toFixed(2)} ms; ${r.reference}: ${r.referenceMs.toFixed(2)} ms; ratio ${ratio.toFixed(2)}${target}`,
    );
  }
} finally {
  await browser.close();
}
process.exit(missed ? 1 : 0);
