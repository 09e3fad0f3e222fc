// What the end-to-end tests of the home page share: levels to save, the app
// started on its home page with the synthetic game, a restart on the same
// home, and reading the page's snack bars and tooltips.
import assert from 'node:assert/strict';
import { mkdtempSync, unlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch } from './harness.mjs';
import { texts, waitText } from './page.mjs';
import { installSteamGame } from './steam.mjs';
import { waitFor } from './webdriver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const { startFakeWebService } = await import(join(here, '..', 'testing', 'fake-web-service.mjs'));
export const apiUrl = process.env.TESSALOOM_API_URL;

export const BUG_REPORT_URL = 'https://github.com/tessaloom/tessaloom/issues/new?template=bug_report.yml';

export const levelId = (n) => `0191e5a2-7c3b-7d40-8e21-${String(n).padStart(12, '0')}`;
export const level = (n, name) => ({
  format: 2,
  id: levelId(n),
  name,
  size: { columns: 2, rows: 1 },
  empty: 'void',
  blocks: [{ top: 0, rows: ['cc'] }],
  objects: [{ kind: 'warrior', x: 0, y: 0, z: 0, facing: 'south' }],
});

/** A home with the synthetic game, the app started on it and on its home page. */
export async function start(t, { home = mkdtempSync(join(tmpdir(), 'tessaloom-home-')), levels = [], helpDone = false, env } = {}) {
  const steam = installSteamGame(home);
  const app = await launch({ home, env });
  t.after(() => app.close());
  if (helpDone) await app.exec("localStorage.setItem('vqz.gameHelp', 'done'); return null;");
  for (const [n, name] of levels) {
    const saved = await app.invoke('level_save', { content: level(n, name), history: null });
    assert.ok(saved.ok, JSON.stringify(saved));
  }
  // The splash stands for its own minimum, then the page loads: on a loaded
  // machine the whole start takes well over ten seconds.
  await waitFor(async () => /\/home$/.test(await app.url()), { timeout: 30000, interval: 250 });
  await waitFor(async () => (await texts(app, 'app-my-levels .row .name')).length === levels.length || levels.length === 0);
  return { app, home, ...steam };
}

/** Ends the app without removing its home, so it can start again on it. */
export async function restart(t, app, home, options = {}) {
  await app.quitApp();
  await app.exitCode();
  unlinkSync(join(home, 'exit-code'));
  return start(t, { home, ...options });
}

export const rowNames = (app) => texts(app, 'app-my-levels .row .name');
export const snack = (app, wanted) => waitText(app, '.mat-mdc-snack-bar-label', (t) => t !== null && wanted.test(t), { timeout: 10000 });
/** The text of the tooltip Material ties to an element, or '' without one. */
export const tooltip = (app, css) =>
  app.exec(`const e = document.querySelector(arguments[0]);
    const id = e && e.getAttribute('aria-describedby');
    const d = id && id.split(' ').map((i) => document.getElementById(i)).find((n) => n && n.closest('.cdk-describedby-message-container'));
    return d ? d.textContent.trim() : '';`, css);
