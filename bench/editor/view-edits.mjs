// One Delete and one paint on the built editor page holding the largest
// level (99 × 99 × 37 with objects, a button per section and per object),
// each from its event to the end of the frame that draws it on the page's
// main thread, against a plain frame's script: all the script the main
// thread runs from a pointer move of a camera orbit (the middle button
// dragged by a sixteenth of the view's width) to the end of the frame that
// draws it, the view's own frame and the pass that moves every button over
// the canvas. Headless Chromium at 960 × 600, reduced motion.
//
// A script is what the browser's long animation frames name as one (5 ms
// and more). The edits' own script is given beside their spans, counted
// the same way: the spans also hold the browser's work for what the script
// changed (styles, hit tests, the canvas's pixels), which a plain frame
// has in its own measure.
//
// The main thread's frames are the browser's long animation frames: an
// edit's span runs from its event (the Delete's keydown, the paint's
// pointerdown) to the end of the browser's frame holding the view's first
// frame after the edit reached the view's buttons; the main thread's long
// frames from the event on (a save queued after the frame included) are
// summed beside it. Each edit waits for its save to reach the page's
// store, and has a page of its own (web storage holds the largest level with
// two steps of history, not three). Rounds of a Delete and a paint run
// until EDITOR_BENCH_BUDGET_S (default 60) is spent, at least one, and the
// medians are compared with the median of the orbit frames, three a round.
// Usage: node view-edits.mjs <pages folder built with the test seams>
import { resolve } from 'node:path';

import { BUTTONS_MEASURE, FRAME_MEASURE, openedEditor, orbitGrip } from './editor-page.mjs';
import { maximumLevel, median } from './levels.mjs';
import { serveFolder } from '../../e2e/static-server.mjs';

const pages = resolve(process.argv[2] ?? process.env.TESSALOOM_WEB_DIST ?? 'build/web-dist/browser');
const budgetMs = 1000 * Number(process.env.EDITOR_BENCH_BUDGET_S ?? 60);
const ORBIT_STEPS = 3;
const STEPS = 8;
// The view has drawn what it was asked to once no frame of it came for this long.
const QUIET_MS = 1000;
const SAVED_WITHIN_MS = 300_000;

const level = { ...maximumLevel(false), id: '01920000-0000-7000-8000-00000000ffff' };
const began = Date.now();
const progress = (what) => process.stderr.write(`view-edits: ${((Date.now() - began) / 1000).toFixed(0)} s: ${what}\n`);

/** Collects the page's long animation frames from its start, and when the buttons' groups change. */
async function watchFrames(page) {
  await page.evaluate(() => {
    window.__frames__ = [];
    window.__changed__ = [];
    // The script the main thread ran from `from` to `to`: the long frames' scripts (of 5 ms and more) that started in it.
    window.__scriptsIn__ = (from, to) =>
      window.__frames__
        .flatMap((f) => f.scripts)
        .filter((x) => x.start >= from && x.start <= to)
        .reduce((sum, x) => sum + x.duration, 0);
    new PerformanceObserver((list) => {
      for (const e of list.getEntries())
        window.__frames__.push({
          start: e.startTime,
          end: e.startTime + e.duration,
          scripts: e.scripts.map((x) => ({ start: x.startTime, duration: x.duration })),
        });
    }).observe({ type: 'long-animation-frame', buffered: true });
    // With the animation frame it came in (the timeline's time, which stays put from one frame to the
    // next): the view draws an edit at the end of the render that changed its buttons, before this runs.
    const seen = new MutationObserver(() =>
      window.__changed__.push({ at: performance.now(), frame: document.timeline.currentTime }),
    );
    for (const group of document.querySelectorAll('app-level-view [role="group"]'))
      seen.observe(group, { childList: true, subtree: true, attributes: true, attributeFilter: ['data-cells', 'aria-label'] });
  });
}

/** Resolves once no frame of the view was drawn for `QUIET_MS`. */
async function quiet(page) {
  await page.waitForFunction(
    ([name, ms]) => {
      const last = performance.getEntriesByName(name).at(-1);
      return last === undefined || performance.now() - (last.startTime + last.duration) > ms;
    },
    [FRAME_MEASURE, QUIET_MS],
    { polling: 200 },
  );
}

/** The stored level's text, to tell when a save reached the store. */
const storedText = (page) => page.evaluate(() => localStorage.getItem('vqz.levels'));

async function savedAfter(page, before, what) {
  const outcome = await page
    .waitForFunction(
      (text) =>
        localStorage.getItem('vqz.levels') !== text
          ? 'saved'
          : document.body.textContent.includes("Couldn't save the level.")
            ? 'failed'
            : null,
      before,
      { polling: 200, timeout: SAVED_WITHIN_MS },
    )
    .then((h) => h.jsonValue())
    .catch(() => 'never');
  if (outcome === 'failed') throw new Error(`the page couldn't save ${what}`);
  if (outcome === 'never') throw new Error(`${what} never reached the store`);
}

/** Marks the time of the next `type` event on the window, before the page's own handlers see it. */
const markNext = (page, type) =>
  page.evaluate((t) => {
    window.__event__ = null;
    window.addEventListener(t, (e) => (window.__event__ = e.timeStamp), { capture: true, once: true });
  }, type);

/**
 * From the marked event: the end of the frame that draws the edit (the
 * view's first frame after the edit reached the buttons, with the browser's
 * frame that holds it), and the main thread's long frames since the event.
 */
function spans(page) {
  return page.evaluate((name) => {
    const t0 = window.__event__;
    if (t0 === null) throw new Error('the event never came');
    const changed = window.__changed__.find((c) => c.at >= t0);
    if (changed === undefined) throw new Error("the edit never reached the view's buttons");
    const drawn = performance.getEntriesByName(name).filter((m) => m.startTime >= t0);
    const frame = drawn.find((m) => m.startTime >= changed.frame);
    if (frame === undefined) throw new Error('no frame of the view was drawn after the edit');
    const end = frame.startTime + frame.duration;
    const holder = window.__frames__.find((f) => f.start <= frame.startTime && f.end >= end);
    const busy = window.__frames__.filter((f) => f.end > t0).reduce((sum, f) => sum + f.end - Math.max(f.start, t0), 0);
    const until = holder?.end ?? end;
    return {
      drawnMs: until - t0,
      scriptMs: window.__scriptsIn__(t0, until),
      busyMs: busy,
      frames: drawn.filter((m) => m.startTime <= end).length,
    };
  }, FRAME_MEASURE);
}

/** The plain frames: the camera orbiting, each step's frame's script. */
async function orbitFrames(page) {
  const { x: cx, y: cy, stride } = await orbitGrip(page, STEPS);
  const scripts = [];
  const views = [];
  const whole = [];
  let x = cx;
  for (let i = 0; i < ORBIT_STEPS; i++) {
    await quiet(page);
    await markNext(page, 'pointermove');
    x += stride / 2;
    await page.mouse.move(x, cy);
    await quiet(page);
    const step = await page.evaluate(([frameName, buttonsName]) => {
      const t0 = window.__event__;
      const frame = performance.getEntriesByName(frameName).find((m) => t0 !== null && m.startTime >= t0);
      if (frame === undefined) return null;
      // The pass that moves the buttons after the view's frame, in the same browser frame or the next.
      const pass = performance.getEntriesByName(buttonsName).find((m) => m.startTime >= frame.startTime);
      const last = pass ?? frame;
      const end = last.startTime + last.duration;
      const holder = window.__frames__.find((f) => f.start <= last.startTime && f.end >= end);
      const until = holder?.end ?? end;
      // Frames under 50 ms name no script: then the two passes' measures stand for it.
      const measuredScript = frame.duration + (pass?.duration ?? 0);
      return { view: frame.duration, script: Math.max(window.__scriptsIn__(t0, until), measuredScript), whole: until - t0 };
    }, [FRAME_MEASURE, BUTTONS_MEASURE]);
    if (step === null) throw new Error('an orbit step drew no frame');
    scripts.push(step.script);
    views.push(step.view);
    whole.push(step.whole);
  }
  await page.mouse.up({ button: 'middle' });
  await quiet(page);
  return { scripts, views, whole };
}

/**
 * Sections' buttons shown over the canvas, chosen in the page, the likeliest
 * first: the highest tops (nothing stands in front of them), then the
 * nearest to the middle; with `paintable` only one-cell sections of the
 * largest level's cells without objects, with room above. Their keys and
 * screen boxes.
 */
function shownSections(page, paintable, count) {
  return page.evaluate(
    ([onlyEmptyTops, n]) => {
      const canvas = document.querySelector('app-level-view canvas').getBoundingClientRect();
      const middle = { x: canvas.x + canvas.width / 2, y: canvas.y + canvas.height / 2 };
      const found = [];
      for (const b of document.querySelectorAll('app-level-view [role="group"][aria-label="Blocks"] [data-key]')) {
        if (b.style.display === 'none') continue;
        const top = Number(b.dataset.top);
        const [x, y] = b.dataset.cells.split(' ')[0].split(',').map(Number);
        // The largest level's cells without objects: (3x + y) mod 5 = 4.
        if (onlyEmptyTops && ((3 * x + y) % 5 !== 4 || top > 34 || b.dataset.cells.includes(' '))) continue;
        const r = b.getBoundingClientRect();
        if (r.width < 4 || r.height < 4) continue;
        const far = Math.hypot(r.x + r.width / 2 - middle.x, r.y + r.height / 2 - middle.y);
        found.push({ key: b.dataset.key, score: top * 1000 - far, box: r.toJSON() });
      }
      return found.sort((a, b) => b.score - a.score).slice(0, n);
    },
    [paintable, count],
  );
}

async function deleteOnce(page) {
  const [section] = await shownSections(page, false, 1);
  if (section === undefined) throw new Error('no section button is shown');
  await page.evaluate((key) => document.querySelector(`app-level-view [data-key="${key}"]`).focus(), section.key);
  await page.waitForFunction(
    (key) => document.querySelector(`app-level-view [data-key="${key}"]`)?.getAttribute('aria-pressed') === 'true',
    section.key,
    { polling: 200 },
  );
  await quiet(page);
  const before = await storedText(page);
  await markNext(page, 'keydown');
  await page.keyboard.press('Delete');
  await savedAfter(page, before, 'the Delete');
  await quiet(page);
  return spans(page);
}

async function paintOnce(page) {
  // A point where a click would paint: the canvas shows the painting cursor there.
  let at = null;
  for (const section of await shownSections(page, true, 20)) {
    const point = { x: section.box.x + section.box.width / 2, y: section.box.y + section.box.height * 0.25 };
    await page.mouse.move(point.x, point.y);
    await quiet(page);
    if ((await page.evaluate(() => document.querySelector('app-level-view canvas').style.cursor)) === 'crosshair') {
      at = point;
      break;
    }
  }
  if (at === null) throw new Error('no shown section takes a paint');
  const before = await storedText(page);
  await markNext(page, 'pointerdown');
  await page.mouse.down();
  await page.mouse.up();
  await savedAfter(page, before, 'the paint');
  await quiet(page);
  return spans(page);
}

async function pickTile(page, name) {
  await page.getByRole('button', { name, exact: true }).focus();
  await page.keyboard.press('Enter');
  await page.getByRole('button', { name, exact: true, pressed: true }).waitFor();
}

const site = await serveFolder(pages);
let status = 0;
try {
  const probe = await fetch(`${site.url}/index.html`);
  if (!probe.ok) throw new Error(`no pages at ${pages}`);
  // Web storage holds the largest level and two steps of its history, not three:
  // each edit gets a page of its own on the level as it was first stored.
  const opened = async (run) => {
    const browser = await openedEditor(site, level, 'tessaloom-editor-edits-');
    try {
      await watchFrames(browser.page);
      await quiet(browser.page);
      const result = await run(browser.page);
      if (browser.problems.length > 0) throw new Error(`page errors: ${browser.problems.join('; ')}`);
      return result;
    } finally {
      await browser.close();
    }
  };
  let buttons = 0;
  // Every round's orbit steps: one page's three alone swing with the renderer.
  const orbits = { scripts: [], views: [], whole: [] };
  const deletes = [];
  const paints = [];
  const started = Date.now();
  do {
    deletes.push(
      await opened(async (p) => {
        progress('opened for a Delete');
        buttons = await p.evaluate(() => document.querySelectorAll('app-level-view [data-key]').length);
        const steps = await orbitFrames(p);
        for (const key of Object.keys(orbits)) orbits[key].push(...steps[key]);
        progress(`orbit frames: ${JSON.stringify(steps)}`);
        return deleteOnce(p);
      }),
    );
    progress(`a Delete: ${JSON.stringify(deletes.at(-1))}`);
    paints.push(
      await opened(async (p) => {
        progress('opened for a paint');
        await pickTile(p, 'Cobblestone');
        return paintOnce(p);
      }),
    );
    progress(`a paint: ${JSON.stringify(paints.at(-1))}`);
  } while (Date.now() - started < budgetMs);
  const plain = { scriptMs: median(orbits.scripts), viewMs: median(orbits.views), wholeMs: median(orbits.whole) };
  const say = (what, runs) => {
    const drawn = median(runs.map((r) => r.drawnMs));
    const script = median(runs.map((r) => r.scriptMs));
    const busy = median(runs.map((r) => r.busyMs));
    const frames = median(runs.map((r) => r.frames));
    const ratio = (ms) => (ms / plain.scriptMs).toFixed(2);
    return `${what} ${drawn.toFixed(0)} ms from its event to its frame's end, ratio ${ratio(drawn)} (its script ${script.toFixed(0)} ms, ratio ${ratio(script)}; ${frames} frame${frames === 1 ? '' : 's'} of the view; the main thread's long frames from the event on ${busy.toFixed(0)} ms, ratio ${ratio(busy)})`;
  };
  console.log(
    `editor page: editing the largest level (${buttons} buttons), against a plain frame's script of ${plain.scriptMs.toFixed(0)} ms (the view's own frame ${plain.viewMs.toFixed(0)} ms of it; from its event to its frame's end ${plain.wholeMs.toFixed(0)} ms): ${say('a Delete', deletes)}; ${say('a paint', paints)}; ${deletes.length} round${deletes.length === 1 ? '' : 's'} timed`,
  );
} catch (e) {
  console.log(`editor page: editing the largest level: failed: ${e.message}`);
  status = 1;
} finally {
  site.close();
}
process.exit(status);
