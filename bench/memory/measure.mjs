// What the main window costs: the application started as a new user would
// (a fresh HOME, no game), left until the splash shows the game is missing,
// then the PSS of it and every process it started, against a bare WebKitGTK
// window showing a one-line page, started and measured the same way. Then
// what a second window adds: an editor window on a small level, against a
// second bare view opened by the bare program. Further build folders are
// measured in the same rounds, so that two builds compare under the same
// conditions. Beside PSS, which drops when other programs map the same
// libraries, the lines give USS, the memory no other process shares.
// Usage: node measure.mjs <build folder> [<build folder to compare>...]
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { startApp, waitFor } from '../../e2e/webdriver.mjs';
import { descendants, homeEnv } from '../app-process.mjs';
import { openEditor } from './editor-window.mjs';

const builds = (process.argv.length > 2 ? process.argv.slice(2) : ['build']).map((b) => resolve(b));
const build = builds[0];
const rounds = Number(process.env.TESSALOOM_MEMORY_ROUNDS ?? 3);
// After the page has reached its state, WebKit still frees and settles for a
// moment; measuring at once would count memory that is about to go.
const settleMs = 3000;

const bareReady = "return document.readyState === 'complete' && !!document.querySelector('p')";

const appSubject = (folder, name) => ({
  name,
  binary: join(folder, 'tessaloom'),
  ready: "return !!document.querySelector('#game-missing-chip')",
  openSecond: openEditor,
});

const subjects = [
  appSubject(build, 'tessaloom'),
  {
    name: 'bare web view',
    binary: join(build, 'bare_view'),
    ready: bareReady,
    async openSecond(app) {
      const { handle } = await app.post('/window/new', { type: 'window' });
      await app.switchToWindow(handle);
      await waitFor(async () => (await app.exec(bareReady)) === true, { timeout: 60000 });
    },
  },
  ...builds.slice(1).map((b) => appSubject(b, `tessaloom of ${b}`)),
];

/** A process's PSS and USS (its private pages) in KiB. */
function memoryKib(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (key) => Number(rollup.match(new RegExp(`^${key}:\\s+(\\d+) kB`, 'm'))?.[1] ?? 0);
    return { pss: field('Pss'), uss: field('Private_Clean') + field('Private_Dirty') };
  } catch {
    return { pss: 0, uss: 0 };
  }
}

/** The PSS of the processes below the driver, by process name, and their USS in all. */
function memoryByName(app) {
  const pss = new Map();
  let uss = 0;
  for (const { pid, name } of descendants(app.driver.pid)) {
    const m = memoryKib(pid);
    pss.set(name, (pss.get(name) ?? 0) + m.pss);
    uss += m.uss;
  }
  return { pss, uss };
}

/**
 * Starts one subject, waits for its page, answers its processes' PSS by
 * name, then the same once its second window has opened.
 */
async function measure(subject) {
  const home = mkdtempSync(join(tmpdir(), 'tessaloom-memory-'));
  const app = await startApp({
    binary: subject.binary,
    env: homeEnv(home),
  });
  let started = [];
  try {
    await waitFor(async () => (await app.exec(subject.ready)) === true, { timeout: 60000 });
    await sleep(settleMs);
    const one = memoryByName(app);
    await subject.openSecond(app);
    await sleep(settleMs);
    const two = memoryByName(app);
    started = descendants(app.driver.pid);
    return { one, two };
  } finally {
    await app.quit();
    await sleep(1000);
    // The bare window does not end with the WebDriver session, and whatever
    // outlives it would hold the driver's pipes open; end what we started.
    for (const { pid } of started) {
      try {
        process.kill(pid, 'SIGTERM');
      } catch {
        // Already gone.
      }
    }
    rmSync(home, { recursive: true, force: true });
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const mib = (kib) => `${(kib / 1024).toFixed(0)} MB`;
const sum = (m) => [...m.values()].reduce((a, b) => a + b, 0);

const results = new Map(subjects.map((s) => [s.name, []]));
// Alternate the subjects so that whatever else the machine does weighs on both.
for (let round = 0; round < rounds; round++) {
  for (const subject of subjects) results.get(subject.name).push(await measure(subject));
}

/** What each process name adds from one map to the other. */
const added = (from, to) =>
  new Map([...to].map(([name, kib]) => [name, kib - (from.get(name) ?? 0)]));

const totals = new Map();
const seconds = new Map();
for (const [name, runs] of results) {
  const ones = runs.map((r) => r.one.pss);
  const total = median(ones.map(sum));
  totals.set(name, total);
  const names = [...new Set(ones.flatMap((r) => [...r.keys()]))];
  const parts = names.map((n) => `${n} ${mib(median(ones.map((r) => r.get(n) ?? 0)))}`).join(', ');
  const uss = median(runs.map((r) => r.one.uss));
  console.log(`${name}: ${mib(total)} PSS, ${mib(uss)} USS (median of ${runs.length}; ${parts})`);
  const adds = runs.map((r) => added(r.one.pss, r.two.pss));
  const second = median(adds.map(sum));
  seconds.set(name, second);
  const addNames = [...new Set(adds.flatMap((r) => [...r.keys()]))];
  const addParts = addNames
    .map((n) => `${n} ${mib(median(adds.map((r) => r.get(n) ?? 0)))}`)
    .join(', ');
  const addUss = median(runs.map((r) => r.two.uss - r.one.uss));
  console.log(`${name}, second window: +${mib(second)} PSS, +${mib(addUss)} USS (${addParts})`);
}
const bare = totals.get('bare web view');
const bareSecond = seconds.get('bare web view');
for (const [name, total] of totals) {
  if (name === 'bare web view') continue;
  const first = name === 'tessaloom' ? 'main window' : `main window (${name})`;
  console.log(`${first} against a bare web view: ${(total / bare).toFixed(2)}x (${mib(total - bare)} more)`);
  const editor = seconds.get(name);
  const second = name === 'tessaloom' ? 'editor window' : `editor window (${name})`;
  console.log(
    `${second} against a second bare view: ${(editor / bareSecond).toFixed(2)}x (${mib(editor - bareSecond)} more)`,
  );
}
process.exit(0);
