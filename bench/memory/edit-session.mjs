// The app process's private memory over a long editing session: a 32 × 24
// level in an editor window, edited through its page as a player does it
// (paints and erases by pointer, objects placed and deleted, undo and redo,
// renames), with a pause every few edits long enough for the autosave's
// screenshot. The Pss_Anon of the app process (not its web processes) is
// read every 200 edits, then once more after the editor window has closed;
// the growth per 1,000 edits is the least-squares slope from edit 200 on, and
// the same over the later half.
// Usage: node edit-session.mjs <build folder>
// EDIT_SESSION_EDITS (default 2000) sets the session's length,
// EDIT_SESSION_PAUSE_EVERY (default 20) the edits between pauses, 0 for none;
// EDIT_SESSION_SCREENSHOTS=picked gives the level a picked screenshot, so
// that the autosave takes none and the rest of the session shows alone.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { startApp, waitFor } from '../../e2e/webdriver.mjs';
import { descendantNamed, homeEnv } from '../app-process.mjs';
import { openEditor } from './editor-window.mjs';

const build = resolve(process.argv[2] ?? 'build');
const edits = Number(process.env.EDIT_SESSION_EDITS ?? 2000);
const pauseEvery = Number(process.env.EDIT_SESSION_PAUSE_EVERY ?? 20);
const picked = process.env.EDIT_SESSION_SCREENSHOTS === 'picked';
const STEP = 200;
// The autosave's screenshot waits for two seconds of quiet.
const PAUSE_MS = 2500;
// What is freed after a step settles for a moment before it is counted.
const SETTLE_MS = 2000;
const DELETE = '\uE017';
const ESCAPE = '\uE00C';
const BACKSPACE = '\uE003';

const id = '0191e5a2-7c3b-7d40-8e21-5f6a7b8c9e57';
const level = {
  format: 2,
  id,
  name: 'Long session',
  size: { columns: 32, rows: 24 },
  empty: 'void',
  blocks: [{ top: 0, rows: Array(24).fill('c'.repeat(32)) }],
  objects: [],
};

/** A process's Pss_Anon in KiB. */
function pssAnonKib(pid) {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  return Number(rollup.match(/^Pss_Anon:\s+(\d+) kB/m)[1]);
}

/** Slope of the least-squares line through the points, per 1,000 of x. */
function slopePer1000(points) {
  const n = points.length;
  const mx = points.reduce((s, p) => s + p.x, 0) / n;
  const my = points.reduce((s, p) => s + p.y, 0) / n;
  const sxy = points.reduce((s, p) => s + (p.x - mx) * (p.y - my), 0);
  const sxx = points.reduce((s, p) => s + (p.x - mx) ** 2, 0);
  return (sxy / sxx) * 1000;
}

const mib = (kib) => (kib / 1024).toFixed(1);

// The page's saves and screenshots, counted as they go out and come back:
// the bridge posts each command to the app's scheme with the page's fetch.
const watchCalls = `
  const fetchNow = window.fetch.bind(window);
  window.__calls__ = { level_save: [0, 0], screenshot_make: [0, 0] };
  window.fetch = (url, init) => {
    const name = String(url).split('/__ipc/')[1];
    const count = window.__calls__[name];
    if (!count) return fetchNow(url, init);
    count[0]++;
    const done = () => { count[1]++; };
    return fetchNow(url, init).then((r) => { r.clone().arrayBuffer().then(done, done); return r; }, (e) => { done(); throw e; });
  };
  return true;`;
const calls = (app) => app.exec('return window.__calls__');

const spotsNow = `return [...document.querySelectorAll('app-level-view [data-spot]')].map((b) => b.getAttribute('data-spot'));`;
const boxOf = (css) => `const b = document.querySelector(${JSON.stringify(css)});
  return b === null ? null : b.getBoundingClientRect().toJSON();`;
const middle = (box) => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });

async function pick(app, label, category = 'Blocks') {
  await app.exec(
    `const tab = [...document.querySelectorAll('[role="tab"]')].find((t) => t.getAttribute('aria-label') === arguments[0]);
     if (tab && tab.getAttribute('aria-selected') !== 'true') tab.click();
     return null;`,
    category,
  );
  const found = await waitFor(() => app.exec(
    `const b = [...document.querySelectorAll('button.pick')].find((b) => b.textContent.trim() === arguments[0]);
     if (!b) return false;
     b.click();
     return true;`,
    label,
  ), { timeout: 5000 }).catch(() => false);
  if (!found) throw new Error(`no palette element "${label}"`);
  await waitFor(async () => (await app.exec(
    `return [...document.querySelectorAll('button.pick')].find((b) => b.textContent.trim() === arguments[0])?.getAttribute('aria-pressed') ?? null;`,
    label,
  )) === 'true');
}

/** Escape until nothing is picked: the first may only let go of a selection. */
async function unpick(app) {
  const none = async () => (await app.exec(
    `return [...document.querySelectorAll('button.pick')].every((b) => b.getAttribute('aria-pressed') === 'false');`,
  )) === true;
  for (let i = 0; i < 3 && !(await none()); i++) {
    await app.keys(ESCAPE);
    await waitFor(none, { timeout: 2000 }).catch(() => {});
  }
  if (!(await none())) throw new Error('the pick stayed after Escape');
}

/**
 * One edit: `act` does it through the page, then this waits until the page
 * has sent a save for it and every save has been answered.
 */
async function edit(app, act) {
  const before = (await calls(app)).level_save[0];
  await act();
  await waitFor(async () => {
    const [sent, answered] = (await calls(app)).level_save;
    return sent > before && sent === answered;
  }, { timeout: 60000, interval: 20 });
}

/** A floor point for the n-th paint, spread over the level's middle. */
function floorPoint(floor, n) {
  const fx = 0.3 + 0.4 * ((n * 7) % 11) / 10;
  const fy = 0.35 + 0.3 * ((n * 5) % 7) / 6;
  return { x: floor.x + floor.width * fx, y: floor.y + floor.height * fy };
}

/** The session's edits, one after another, in a cycle of seven. */
function cycle(app, floor, n) {
  const at = floorPoint(floor, n);
  return [
    // A block painted onto the floor.
    async () => {
      await pick(app, 'Cobblestone');
      await app.click(at.x, at.y);
    },
    async () => app.keys('z'),
    async () => app.keys('y'),
    // The block erased: selected by a click, then Delete.
    async () => {
      await unpick(app);
      const block = await waitFor(() => app.exec(boxOf('app-level-view [data-top="1"]')), { timeout: 20000 });
      await app.click(block.x + block.width / 2, block.y + block.height * 0.25);
      await waitFor(async () => (await app.exec(
        `return document.querySelector('app-level-view [data-top="1"]')?.getAttribute('aria-pressed')`,
      )) === 'true', { timeout: 20000 });
      await app.keys(DELETE);
    },
    // An object placed on the floor.
    async () => {
      await pick(app, 'Rock', 'Game objects');
      await app.click(at.x, at.y);
    },
    // The object deleted: selected by a click on it, then Delete.
    async () => {
      await unpick(app);
      const spot = await waitFor(async () => (await app.exec(spotsNow))[0] ?? null, { timeout: 20000 });
      const button = `app-level-view [data-spot="${spot}"]`;
      const box = await app.exec(boxOf(button));
      await app.click(box.x + box.width / 2, box.y + box.height * 0.7);
      await waitFor(async () => (await app.exec(
        `return document.querySelector(arguments[0])?.getAttribute('aria-pressed')`, button,
      )) === 'true', { timeout: 20000 });
      await app.keys(DELETE);
    },
    // A rename: a letter typed at the end of the name, or taken off again.
    // The name is not drawn, so it schedules no screenshot.
    Object.assign(async () => {
      const field = await app.post('/elements', { using: 'css selector', value: '.name-input' });
      const ref = Object.values(field[0])[0];
      await app.post(`/element/${ref}/value`, { text: n % 2 === 0 ? 'x' : BACKSPACE });
      await app.exec('document.activeElement?.blur(); return null;');
    }, { undrawn: true }),
  ];
}

const home = mkdtempSync(join(tmpdir(), 'tessaloom-edit-session-'));
const app = await startApp({
  binary: join(build, 'tessaloom'),
  env: homeEnv(home),
});
let status = 0;
try {
  await waitFor(async () => (await app.exec('return !!window.__TESSALOOM__')) === true, { timeout: 60000 });
  const main = (await app.windowHandles())[0];
  const pid = descendantNamed(app.driver.pid, 'tessaloom');
  if (picked) {
    // A small picture of the page's own making, encoded as a picked one is.
    const made = await app.execAsync(`
      const canvas = document.createElement('canvas');
      canvas.width = 160;
      canvas.height = 90;
      const g = canvas.getContext('2d');
      g.fillStyle = '#5a7';
      g.fillRect(0, 0, 160, 90);
      const png = await new Promise((done) => canvas.toBlob(done, 'image/png'));
      const avif = await window.__TESSALOOM__.invoke('screenshot_make', new Uint8Array(await png.arrayBuffer()));
      const url = await new Promise((done) => {
        const reader = new FileReader();
        reader.onload = () => done(reader.result);
        reader.readAsDataURL(new Blob([avif], { type: 'image/avif' }));
      });
      return url;`);
    if (made.err) throw new Error(`screenshot_make: ${made.err}`);
    level.screenshot = made.ok;
  }
  await openEditor(app, level);
  // The edits click on the level's blocks, so their places must be laid out too.
  const placed = `return [...document.querySelectorAll('app-level-view [data-key]')].some((b) => b.style.transform !== '');`;
  await waitFor(async () => (await app.exec(placed)) === true, { timeout: 180000, interval: 500 });
  if ((await app.exec(watchCalls)) !== true) throw new Error("couldn't watch the page's calls");
  const floor = await app.exec(boxOf('app-level-view [data-top="0"]'));
  // The level had no screenshot: the page takes one once it is open.
  if (!picked) await waitFor(async () => !!(await app.invoke('level_get', { id })).ok?.content.screenshot, { timeout: 120000, interval: 250 });
  await sleep(SETTLE_MS);
  const start = pssAnonKib(pid);
  console.log(`app process Pss_Anon at the start: ${mib(start)} MiB`);

  const points = [];
  const t0 = Date.now();
  let steps = [];
  let shots = 0;
  for (let n = 0; n < edits; n++) {
    if (steps.length === 0) steps = cycle(app, floor, n);
    const step = steps.shift();
    // The screenshot a pause brings is the one after the last drawn change.
    if (!step.undrawn) shots = (await calls(app)).screenshot_make[0];
    await edit(app, step);
    const done = n + 1;
    if (!picked && pauseEvery > 0 && done % pauseEvery === 0) {
      await sleep(PAUSE_MS);
      await waitFor(async () => {
        const c = await calls(app);
        return c.screenshot_make[1] > shots && c.screenshot_make[0] === c.screenshot_make[1]
          && c.level_save[0] === c.level_save[1];
      }, { timeout: 120000, interval: 100 });
    }
    if (done % STEP === 0 || done === edits) {
      await sleep(SETTLE_MS);
      const kib = pssAnonKib(pid);
      points.push({ x: done, y: kib / 1024 });
      const c = await calls(app);
      console.log(
        `after ${done} edits: ${mib(kib)} MiB (${c.level_save[1]} saves, ${c.screenshot_make[1]} screenshots, ${((Date.now() - t0) / 1000).toFixed(0)} s)`,
      );
    }
  }

  await app.switchToWindow(main);
  await app.invoke('level_editors_close');
  await waitFor(async () => (await app.invoke('level_editor_windows')).ok === 0, { timeout: 120000, interval: 250 });
  await sleep(SETTLE_MS * 2);
  const closed = pssAnonKib(pid);
  console.log(`after the editor window closed: ${mib(closed)} MiB`);

  const later = points.filter((p) => p.x >= STEP);
  if (later.length >= 2) {
    const half = later.filter((p) => p.x >= later.at(-1).x / 2);
    const halfSlope = half.length >= 2 ? `, ${slopePer1000(half).toFixed(1)} MiB per 1,000 in the later half` : '';
    console.log(`growth from edit ${STEP} on: ${slopePer1000(later).toFixed(1)} MiB per 1,000 edits (least squares)${halfSlope}`);
  } else {
    console.log(`growth: too few edits for a slope (${STEP * 2} or more give one)`);
  }
} catch (e) {
  console.error(`edit session: ${e.stack ?? e}`);
  status = 1;
} finally {
  await app.quit();
  await app.endLeftovers();
  rmSync(home, { recursive: true, force: true });
}
process.exit(status);
