// The frame bench's orbit on the built editor page, with the view's
// accessible buttons in place: the largest level (99 × 99 × 37 with objects)
// and a checkerboard of two looks in every layer of 99 × 99 × 37, where every
// block is a section of its own and has its own button. Headless Chromium at
// 960 × 600 (the view's pixel ratio is then 1.5), reduced motion, the middle
// button dragged across the view in eighths of its width (a full width is a
// full turn, so the steps are those of the frame bench's orbit).
//
// For each timed step it reads the test build's measures of the drawn frame
// and of the buttons' placing pass that followed it, then waits for the GPU
// process with a one-pixel read, and prints the medians of the step until
// drawn, of the pass and its share, of the main thread's part (from the
// frame's start to the pass's end) and of the frame's script, and the
// number of buttons; a section is selected first, so its knobs are in place.
// Steps are timed until EDITOR_BENCH_BUDGET_S (default 60) is spent, at
// least one, and counted. With FRAME_BENCH_OUT (the frame bench's answers)
// it prints the frame bench's figures at the same pixel ratio beside them.
// Usage: node view-orbit.mjs <pages folder built with the test seams>
import { readFileSync, existsSync } from 'node:fs';
import { resolve } from 'node:path';

import { BUTTONS_MEASURE, FRAME_MEASURE, onBothLevels, openedEditor, orbitGrip } from './editor-page.mjs';
import { median } from './levels.mjs';


const pages = resolve(process.argv[2] ?? process.env.TESSALOOM_WEB_DIST ?? 'build/web-dist/browser');
const budgetMs = 1000 * Number(process.env.EDITOR_BENCH_BUDGET_S ?? 60);
const STEPS = 8;


async function orbit(site, name, level) {
  const opened = Date.now();
  // Loaded: the first frame is drawn and the buttons are placed after it; then the GPU process is done.
  const browser = await openedEditor(site, level, 'tessaloom-editor-orbit-');
  const { page, problems } = browser;
  try {
    const gpuDone = () =>
      page.evaluate(() => {
        const gl = document.querySelector('app-level-view canvas').getContext('webgl2');
        gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
        return performance.now();
      });
    await gpuDone();
    const loadMs = Date.now() - opened;
    const counts = await page.evaluate(() => ({
      objects: document.querySelectorAll('app-level-view [role="group"][aria-label="Objects"] [data-key]').length,
      all: document.querySelectorAll('app-level-view [data-key]').length,
    }));
    // A section selected through its button, so the move and scale knobs are in place too.
    await page.locator('app-level-view [role="group"][aria-label="Blocks"] [data-key]').first().focus();
    await page.waitForFunction(() => document.querySelectorAll('app-level-view svg.handles circle').length > 0, null, { polling: 500 });
    const knobs = await page.evaluate(() => document.querySelectorAll('app-level-view svg.handles circle').length);
    const { x: cx, y: cy, stride } = await orbitGrip(page, STEPS);
    const frames = [];
    const passes = [];
    const steps = [];
    const drawn = [];
    const started = Date.now();
    let x = cx;
    do {
      await page.evaluate(() => performance.clearMeasures());
      // Back and forth across the view: each step turns the camera by an eighth.
      x += steps.length % (2 * STEPS) < STEPS ? stride / 2 : -stride / 2;
      await page.mouse.move(x, cy);
      const step = await page
        .waitForFunction(
          ([f, b]) => {
            const frame = performance.getEntriesByName(f).at(-1);
            const pass = performance.getEntriesByName(b).find((p) => frame !== undefined && p.startTime >= frame.startTime);
            return pass === undefined
              ? null
              : { frameStart: frame.startTime, frame: frame.duration, pass: pass.duration, step: pass.startTime + pass.duration - frame.startTime };
          },
          [FRAME_MEASURE, BUTTONS_MEASURE],
          { polling: 250 },
        )
        .then((h) => h.jsonValue());
      // The page's frame only hands its drawing to the GPU process, where software WebGL takes
      // its time: a one-pixel read on the view's own context returns once that drawing is done.
      const drawnAt = await gpuDone();
      drawn.push(drawnAt - step.frameStart);
      frames.push(step.frame);
      passes.push(step.pass);
      steps.push(step.step);
    } while (Date.now() - started < budgetMs);
    await page.mouse.up({ button: 'middle' });
    if (problems.length > 0) throw new Error(`${name}: page errors: ${problems.join('; ')}`);
    return {
      name,
      loadMs,
      drawnMs: median(drawn),
      frameMs: median(frames),
      passMs: median(passes),
      stepMs: median(steps),
      steps: steps.length,
      buttons: counts.all,
      objectButtons: counts.objects,
      knobs,
    };
  } finally {
    await browser.close();
  }
}

const beside = process.env.FRAME_BENCH_OUT && existsSync(process.env.FRAME_BENCH_OUT) ? JSON.parse(readFileSync(process.env.FRAME_BENCH_OUT, 'utf8')) : null;
const status = await onBothLevels(pages, 'orbiting', async (site, name, level) => {
  const r = await orbit(site, name, level);
  console.log(
    `editor page: orbiting ${r.name}: ${r.drawnMs.toFixed(0)} ms a step until drawn; the button pass ${r.passMs.toFixed(0)} ms, ${((100 * r.passMs) / r.drawnMs).toFixed(1)} % of it; on the page's main thread ${r.stepMs.toFixed(0)} ms from the frame's start to the pass's end (the frame's script ${r.frameMs.toFixed(0)} ms, the pass ${((100 * r.passMs) / r.stepMs).toFixed(1)} %); ${r.buttons} buttons (${r.objectButtons} of objects) and ${r.knobs} knobs of the selected section; ${r.steps} step${r.steps === 1 ? '' : 's'} timed; opened in ${(r.loadMs / 1000).toFixed(0)} s`,
  );
});
const at = beside?.find((r) => r.ratio === 1.5);
if (at)
  console.log(
    `beside the frame bench at pixel ratio 1.5 (${at.engine}): view ${at.ms.toFixed(0)} ms a frame, bare reference ${at.referenceMs.toFixed(0)} ms, ratio ${(at.ms / at.referenceMs).toFixed(2)}; processor time ratio ${(at.cpuMs / at.referenceCpuMs).toFixed(2)}`,
  );
process.exit(status);
