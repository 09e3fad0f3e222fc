// The editor page in a plain browser: a new level goes into web storage with
// its first change, the address and the title follow it, a reload keeps its
// history, and the screenshot box says it needs the desktop app.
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

test('a new level is kept by its first change, and a reload keeps its history', async (t) => {
  const site = await serveFolder(pages);
  const profile = mkdtempSync(join(tmpdir(), 'tessaloom-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1280, height: 900 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  await context.route('**/*', (route) => (new URL(route.request().url()).hostname === '127.0.0.1' ? route.continue() : route.abort()));
  t.after(async () => {
    await context.close();
    site.close();
    rmSync(profile, { recursive: true, force: true });
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));

  await page.goto(site.url + '/editor');
  const field = page.locator('.name-input');
  await field.waitFor();
  assert.equal(await field.inputValue(), 'Untitled level');
  assert.equal(await page.evaluate(() => localStorage.getItem('vqz.levels')), null);

  await field.fill('Garden');
  await page.waitForURL(/\/editor\/[0-9a-f-]{36}$/);
  const id = page.url().split('/').pop();
  const kept = async () => JSON.parse((await page.evaluate(() => localStorage.getItem('vqz.levels'))) ?? '[]');
  await page.waitForFunction(() => (localStorage.getItem('vqz.levels') ?? '').includes('Garden'));
  const levels = await kept();
  const entry = Array.isArray(levels) ? levels.find((l) => (l.content ?? l).id === id) : levels[id];
  assert.ok(entry, 'the level is kept under its id');
  await page.waitForFunction(() => document.title.startsWith('Garden'));

  // After a reload the typing is still one step to undo.
  await field.blur();
  await page.reload();
  await page.locator('.name-input').waitFor();
  assert.equal(await page.locator('.name-input').inputValue(), 'Garden');
  await page.locator('app-level-view').focus();
  await page.keyboard.press('z');
  await page.waitForFunction(() => document.querySelector('.name-input').value === 'Untitled level');
  await page.keyboard.press('y');
  await page.waitForFunction(() => document.querySelector('.name-input').value === 'Garden');

  // No screenshots here: the box is marked disabled and says why.
  const box = page.locator('app-screenshot-box .box');
  assert.equal(await box.getAttribute('aria-disabled'), 'true');
  await box.hover();
  await page.locator('.mat-mdc-tooltip').waitFor();
  assert.equal((await page.locator('.mat-mdc-tooltip').textContent()).trim(), 'Adding a screenshot works in the desktop app');
  assert.deepEqual(problems, []);
});
