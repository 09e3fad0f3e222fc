// What the main window costs: the application started as a new user would
// (a fresh HOME, no game), left until the splash shows the game is missing,
// then the PSS of it and every process it started, against a bare WebKitGTK
// window showing a one-line page, started and measured the same way.
// Usage: node measure.mjs <build folder>
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { startApp, waitFor } from '../../e2e/webdriver.mjs';

const build = resolve(process.argv[2] ?? 'build');
const rounds = Number(process.env.TESSALOOM_MEMORY_ROUNDS ?? 3);
// After the page has reached its state, WebKit still frees and settles for a
// moment; measuring at once would count memory that is about to go.
const settleMs = 3000;

const subjects = [
  {
    name: 'tessaloom',
    binary: join(build, 'tessaloom'),
    ready: "return !!document.querySelector('#game-missing-chip')",
  },
  {
    name: 'bare web view',
    binary: join(build, 'bare_view'),
    ready: "return document.readyState === 'complete' && !!document.querySelector('p')",
  },
];

/** Every process below `root`, not `root` itself, with its short name. */
function descendants(root) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const name = stat.slice(stat.indexOf('(') + 1, close);
      const parent = Number(stat.slice(close + 2).split(' ')[1]);
      parents.set(Number(entry), { parent, name });
    } catch {
      // The process ended while we looked.
    }
  }
  const found = [];
  const queue = [root];
  while (queue.length) {
    const pid = queue.shift();
    for (const [child, { parent, name }] of parents) {
      if (parent === pid) {
        found.push({ pid: child, name });
        queue.push(child);
      }
    }
  }
  return found;
}

function pssKib(pid) {
  try {
    const match = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

/** Starts one subject, waits for its page, answers its processes' PSS by name. */
async function measure(subject) {
  const home = mkdtempSync(join(tmpdir(), 'tessaloom-memory-'));
  const app = await startApp({
    binary: subject.binary,
    env: {
      HOME: home,
      XDG_DATA_HOME: join(home, '.local', 'share'),
      XDG_CONFIG_HOME: join(home, '.config'),
      XDG_CACHE_HOME: join(home, '.cache'),
      MESA_SHADER_CACHE_DISABLE: 'true',
    },
  });
  let started = [];
  try {
    await waitFor(async () => (await app.exec(subject.ready)) === true, { timeout: 60000 });
    await sleep(settleMs);
    started = descendants(app.driver.pid);
    const byName = new Map();
    for (const { pid, name } of started) {
      byName.set(name, (byName.get(name) ?? 0) + pssKib(pid));
    }
    return byName;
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
// Alternate the two so that whatever else the machine does weighs on both.
for (let round = 0; round < rounds; round++) {
  for (const subject of subjects) results.get(subject.name).push(await measure(subject));
}

const totals = new Map();
for (const [name, runs] of results) {
  const total = median(runs.map(sum));
  totals.set(name, total);
  const names = [...new Set(runs.flatMap((r) => [...r.keys()]))];
  const parts = names.map((n) => `${n} ${mib(median(runs.map((r) => r.get(n) ?? 0)))}`).join(', ');
  console.log(`${name}: ${mib(total)} PSS (median of ${runs.length}; ${parts})`);
}
const [app, bare] = [...totals.values()];
console.log(`main window against a bare web view: ${(app / bare).toFixed(2)}x (${mib(app - bare)} more)`);
process.exit(0);
