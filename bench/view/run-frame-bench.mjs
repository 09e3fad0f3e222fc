// Runs the level view's frame bench on the rendering test page in one engine
// (chromium or webkitgtk, which needs a display) and prints, at each pixel
// ratio, the median frame of the view and of the bare reference on the same
// steps of the orbit and their ratio, in wall time and in the processor time
// of the browser's processes (its renderer and GPU processes: software
// WebGL draws there), with how many steps were timed.
// FRAME_BENCH_BUDGET_S (default 60) is the time each ratio may spend on
// steps after the first: software WebGL needs tens of seconds a frame here,
// so a busy machine times fewer steps, never none. On a busy machine the
// wall times follow the load; the processor times hardly do.
// With FRAME_BENCH_OUT it also writes its answers there as JSON, for the
// editor-page bench to print beside its own.
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { engines, serveHarness } from '../../e2e/view-harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const engine = process.argv[2] ?? 'chromium';
const budgetMs = 1000 * Number(process.env.FRAME_BENCH_BUDGET_S ?? 60);
const TICK_MS = 10; // /proc counts processor time in hundredths of a second

/** Processor time (ms) of this process's descendants: the browser this bench started and its helpers. */
function childrenCpuMs() {
  const parent = new Map();
  const ticks = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue; // gone meanwhile
    }
    // Fields after the command's closing parenthesis: state, ppid, … utime (14), stime (15).
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parent.set(Number(name), Number(f[1]));
    ticks.set(Number(name), Number(f[11]) + Number(f[12]));
  }
  let total = 0;
  for (const [pid, t] of ticks) {
    for (let p = parent.get(pid); p !== undefined && p > 1; p = parent.get(p))
      if (p === process.pid) {
        total += t;
        break;
      }
  }
  return total * TICK_MS;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const site = await serveHarness([join(here, 'frame.bench.ts')]);
const page = await engines[engine](site.url);
try {
  const w = await page.call('__frameBench__.warmUp');
  console.log(
    `${engine}: warm-up of ${w.blocks} blocks: first view frame ${w.viewMs.toFixed(0)} ms (${w.triangles.view} triangles), first reference frame ${w.referenceMs.toFixed(0)} ms (${w.triangles.reference} triangles)`,
  );
  const timed = async (side) => {
    const cpu0 = childrenCpuMs();
    const ms = await page.call('__frameBench__.frame', side);
    return { ms, cpuMs: childrenCpuMs() - cpu0 };
  };
  const answers = [];
  for (const ratio of [1.5, 3]) {
    const name = await page.call('__frameBench__.setRatio', ratio);
    const view = [];
    const reference = [];
    const started = Date.now();
    do {
      view.push(await timed('view'));
      reference.push(await timed('reference'));
    } while (Date.now() - started < budgetMs);
    const r = {
      engine,
      ratio,
      ms: median(view.map((s) => s.ms)),
      referenceMs: median(reference.map((s) => s.ms)),
      cpuMs: median(view.map((s) => s.cpuMs)),
      referenceCpuMs: median(reference.map((s) => s.cpuMs)),
      steps: view.length,
    };
    answers.push(r);
    console.log(
      `${engine}: ${name}: ${r.ms.toFixed(0)} ms a frame; bare reference ${r.referenceMs.toFixed(0)} ms; ratio ${(r.ms / r.referenceMs).toFixed(2)}; processor time ${r.cpuMs.toFixed(0)} ms against ${r.referenceCpuMs.toFixed(0)} ms, ratio ${(r.cpuMs / r.referenceCpuMs).toFixed(2)} (${r.steps} step${r.steps === 1 ? '' : 's'} timed)`,
    );
  }
  if (process.env.FRAME_BENCH_OUT) writeFileSync(process.env.FRAME_BENCH_OUT, JSON.stringify(answers));
} finally {
  await page.close();
  site.close();
}
