import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

import { serveFolder } from './static-server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const { chromium } = await import(join(here, '..', 'web', 'node_modules', 'playwright-core', 'index.mjs'));
const pages = process.env.TESSALOOM_WEB_DIST || join(here, '..', 'build', 'web-dist', 'browser');

test('in a plain browser the splash takes the game as installed and moves on', async (t) => {
  const site = await serveFolder(pages);
  const profile = mkdtempSync(join(tmpdir(), 'tessaloom-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  t.after(async () => {
    await context.close();
    site.close();
    rmSync(profile, { recursive: true, force: true });
  });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
  await page.goto(site.url + '/');
  assert.equal(await page.evaluate(() => document.documentElement.hasAttribute('data-splash')), true);
  // The splash's minimum, then the home page: slow on a loaded machine.
  await page.waitForURL(/\/home$/, { timeout: 30000 });
  await page.waitForFunction(() => document.getElementById('splash') === null);
  assert.deepEqual(problems, []);
});
