// The accessible buttons' placing pass on the built editor page, against a
// bare loop writing as many transforms: on the largest level (99 × 99 × 37 with
// objects) and on a checkerboard of two looks in every layer of 99 × 99 × 37,
// where every block is a section of its own with its own button. Headless
// Chromium at 960 × 600, reduced motion.
//
// The pass: the middle button dragged across the view in eighths of its
// width (a full width is a full turn), and for each step the test build's
// measure of the pass that followed the step's frame. The reference: as many
// absolutely placed buttons as the view has, in a layer of their own over
// the page, and one loop writing a transform to each of them, its values
// other at every round; the page renders between rounds, as it does between
// steps. Steps and rounds are timed until EDITOR_BENCH_BUDGET_S (default 40)
// is spent for each, at least three of each, and the medians compared.
// Usage: node view-buttons.mjs <pages folder built with the test seams>
import { resolve } from 'node:path';

import { seededChromium } from '../../e2e/seeded-chromium.mjs';
import { BUTTONS_MEASURE, FRAME_MEASURE, onBothLevels, openedEditor, orbitGrip } from './editor-page.mjs';
import { median } from './levels.mjs';


const pages = resolve(process.argv[2] ?? process.env.TESSALOOM_WEB_DIST ?? 'build/web-dist/browser');
const budgetMs = 1000 * Number(process.env.EDITOR_BENCH_BUDGET_S ?? 40);
const AT_LEAST = 3;
const STEPS = 8;


/** Times until the budget is spent, at least `AT_LEAST` times. */
async function timed(run) {
  const times = [];
  const started = Date.now();
  do times.push(await run(times.length));
  while (times.length < AT_LEAST || Date.now() - started < budgetMs);
  return times;
}

async function measure(site, name, level) {
  const browser = await openedEditor(site, level, 'tessaloom-editor-buttons-');
  const { page, problems } = browser;
  page.on('crash', () => console.log(`editor page: ${name}: the page crashed`));
  try {
    const buttons = await page.evaluate(() => document.querySelectorAll('app-level-view [data-key]').length);
    const { x: cx, y: cy, stride } = await orbitGrip(page, STEPS);
    let x = cx;
    const written = [];
    const passes = await timed(async (i) => {
      await page.evaluate(() => performance.clearMeasures());
      x += i % (2 * STEPS) < STEPS ? stride / 2 : -stride / 2;
      await page.mouse.move(x, cy);
      const pass = await page
        .waitForFunction(
          ([f, b]) => {
            const frame = performance.getEntriesByName(f).at(-1);
            const p = performance.getEntriesByName(b).find((q) => frame !== undefined && q.startTime >= frame.startTime);
            return p === undefined ? null : p.duration;
          },
          [FRAME_MEASURE, BUTTONS_MEASURE],
          { polling: 100 },
        )
        .then((h) => h.jsonValue());
      written.push(await page.evaluate(() => [...document.querySelectorAll('app-level-view [data-key]')].filter((b) => b.style.display !== 'none').length));
      return pass;
    });
    await page.mouse.up({ button: 'middle' });
    console.log(`editor page: ${name}: the pass ${median(passes).toFixed(1)} ms (median of ${passes.length}), ${buttons} buttons, ${median(written)} shown`);
    if (problems.length > 0) throw new Error(`${name}: page errors: ${problems.join('; ')}`);
    return { name, buttons, shown: median(written), passMs: median(passes), passes: passes.length };
  } finally {
    await browser.close();
  }
}

/**
 * The reference in a page of its own, in a browser started alike: the editor
 * and a second layer of as many buttons don't fit one renderer's memory.
 */
async function bareLoop(count) {
  const browser = await seededChromium([], { prefix: 'tessaloom-bare-buttons-' });
  const { context, page, problems } = browser;
  try {
    context.setDefaultTimeout(0);
    await page.setContent('<!doctype html><html><body style="margin: 0"></body></html>');
    await page.evaluate((n) => {
      const layer = document.createElement('div');
      layer.id = 'bare-buttons';
      layer.style.cssText = 'position: fixed; inset: 0; overflow: hidden; pointer-events: none; contain: strict';
      for (let i = 0; i < n; i++) {
        const b = document.createElement('button');
        b.type = 'button';
        // Styled as the view's buttons, and placed from the start as the
        // view's are once their first pass has run: a transform given to
        // each of many untransformed elements one by one costs the first
        // render a time that grows with their square.
        b.style.cssText = `position: absolute; left: 0; top: 0; width: 1px; height: 1px; margin: 0; padding: 0; border: 0; background: transparent; opacity: 0; transform-origin: 0 0; transform: translate(${i % 960}px, ${i % 600}px) scale(3, 2)`;
        layer.append(b);
      }
      document.body.append(layer);
    }, count);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const rounds = await timed((round) =>
      page.evaluate(
        (r) =>
          new Promise((done) => {
            const all = document.getElementById('bare-buttons').children;
            const start = performance.now();
            for (let i = 0; i < all.length; i++) {
              const left = Math.round(((i * 7 + r * 13) % 960) * 100) / 100 + 0.25;
              const top = Math.round(((i * 3 + r * 5) % 600) * 100) / 100 + 0.5;
              all[i].style.transform = `translate(${left}px, ${top}px) scale(${4 + (r % 3)}, ${3 + (r % 2)})`;
            }
            const ms = performance.now() - start;
            // Rendered before the next round, as the view's steps are.
            requestAnimationFrame(() => requestAnimationFrame(() => done(ms)));
          }),
        round,
      ),
    );
    if (problems.length > 0) throw new Error(`the bare loop: page errors: ${problems.join('; ')}`);
    return { bareMs: median(rounds), rounds: rounds.length };
  } finally {
    await browser.close();
  }
}

const status = await onBothLevels(pages, 'placing the buttons of', async (site, name, level) => {
  const r = { ...(await measure(site, name, level)) };
  Object.assign(r, await bareLoop(r.buttons));
  console.log(
    `editor page: placing the buttons of ${r.name}: the pass ${r.passMs.toFixed(1)} ms, the bare loop ${r.bareMs.toFixed(1)} ms, ratio ${(r.passMs / r.bareMs).toFixed(2)}; ${r.buttons} buttons, ${r.shown} shown; ${r.passes} passes and ${r.rounds} rounds timed`,
  );
});
process.exit(status);
