// The home page and the level list in a plain browser: what needs the app
// is disabled with its reason, levels live in web storage, files come in
// through the file chooser and go out as downloads, and links open tabs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

import { serveFolder } from './static-server.mjs';
import { waitFor } from './webdriver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const { chromium } = await import(join(here, '..', 'web', 'node_modules', 'playwright-core', 'index.mjs'));
const pages = process.env.TESSALOOM_WEB_DIST || join(here, '..', 'build', 'web-dist', 'browser');

const level = (name) => ({
  format: 2,
  name,
  size: { columns: 2, rows: 1 },
  empty: 'void',
  blocks: [{ top: 0, rows: ['cc'] }],
  objects: [{ kind: 'warrior', x: 0, y: 0, z: 0, facing: 'south' }],
});
const exported = (content) => JSON.stringify(content, null, 2) + '\n';

async function open(t) {
  const site = await serveFolder(pages);
  const profile = mkdtempSync(join(tmpdir(), 'tessaloom-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    acceptDownloads: true,
    viewport: { width: 1280, height: 900 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  // Nothing leaves the machine: pages outside the test site are refused.
  await context.route('**/*', (route) => (new URL(route.request().url()).hostname === '127.0.0.1' ? route.continue() : route.abort()));
  t.after(async () => {
    await context.close();
    site.close();
    rmSync(profile, { recursive: true, force: true });
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.goto(site.url + '/home');
  await page.waitForSelector('app-my-levels .tools:not(.hidden)');
  return { page, context, site, problems };
}

/**
 * Waits until no menu panel is opening or closing: an opening panel is
 * scaled, so its items are neither where a click lands nor their own size.
 * The panel's own "animating" mark comes a render after its animation has
 * started, so the animations themselves are asked too.
 */
const menusSettled = (page) =>
  page.waitForFunction(
    () =>
      document.querySelector('.mat-mdc-menu-panel.mat-menu-panel-animating') === null &&
      !document
        .getAnimations()
        .some((a) => a.playState === 'running' && a.effect?.getTiming().iterations !== Infinity && a.effect?.target?.closest?.('.mat-mdc-menu-panel')),
  );

/** The tooltip text Material ties to an element. */
const tooltipOf = (locator) =>
  locator.evaluate((e) => {
    const ids = (e.getAttribute('aria-describedby') ?? '').split(' ');
    const d = ids.map((i) => document.getElementById(i)).find((n) => n && n.closest('.cdk-describedby-message-container'));
    return d ? d.textContent.trim() : '';
  });

/**
 * Reads `read` until it answers `wanted` or 10 s have passed, then asserts
 * the last answer: the page writes attributes and applies choices a moment
 * after the action that changes them.
 */
async function eventually(read, wanted, message) {
  let last;
  await waitFor(async () => (last = await read()) === wanted).catch(() => {});
  assert.equal(last, wanted, message);
}

async function pasteLevel(page, content) {
  await page.click('app-my-levels .import');
  await page.click('.mat-mdc-menu-panel .paste');
  await page.fill('app-import-dialog textarea', exported(content));
  await page.click('app-import-dialog button[type="submit"]');
  await page.waitForSelector('app-import-dialog', { state: 'detached' });
}

test('in a plain browser what needs the app is disabled with its reason, and the rest works', async (t) => {
  const { page, context, problems } = await open(t);
  await pasteLevel(page, level('Yard'));
  await page.waitForSelector('app-my-levels .row');
  await page.keyboard.press('Escape');
  await page.waitForSelector('app-game-help', { state: 'detached' });
  const start = page.locator('button.start');
  await eventually(() => start.getAttribute('aria-disabled'), 'true');
  await eventually(() => tooltipOf(start), 'Starting the game works in the desktop app');
  await eventually(() => page.getAttribute('button.account', 'aria-label'), 'Guest');

  await page.click('button.account');
  for (const [name, reason] of [
    ['restore', 'Restoring backups works in the desktop app'],
    ['save-logs', 'Saving logs works in the desktop app'],
    ['check-updates', 'Checking for updates works in the desktop app'],
  ]) {
    const item = page.locator(`.mat-mdc-menu-panel .${name}`);
    await eventually(() => item.getAttribute('aria-disabled'), 'true', name);
    await eventually(() => tooltipOf(item), reason, name);
  }
  // Still focusable and clickable, but it does nothing here. Like any click
  // in a menu, it closes the menu; a panel still fading out would take the
  // next click, so the menu is opened again once it has gone.
  await menusSettled(page);
  await page.click('.mat-mdc-menu-panel .check-updates', { force: true });
  await page.waitForSelector('.mat-mdc-menu-panel', { state: 'detached' });
  await page.click('button.account');
  await page.click('.mat-mdc-menu-panel .theme');
  await page.click('.mat-mdc-menu-panel .theme-dark');
  await eventually(() => page.evaluate(() => document.documentElement.dataset.theme), 'dark');
  await eventually(() => page.evaluate(() => localStorage.getItem('vqz.appearance')), 'dark');
  // A snack bar opened by that click would have been drawn by the renders
  // that have since opened the theme menu and applied the theme.
  assert.ok(!(await page.locator('.mat-mdc-snack-bar-label').allTextContents()).some((t) => t.includes('Checking')));

  await page.click('button.account');
  await page.click('.mat-mdc-menu-panel .privacy');
  await page.waitForSelector('app-usage-dialog');
  await page.keyboard.press('Escape');
  await page.waitForSelector('app-usage-dialog', { state: 'detached' });

  for (const selector of ['a.bug-report', 'a.feature-request', '.disclaimer a']) {
    const href = await page.getAttribute(selector, 'href');
    const opened = context.waitForEvent('page');
    // The new tab asks for the address; the test's route refuses it.
    const asked = context.waitForEvent('request', (r) => r.url() === href);
    await page.click(selector);
    const tab = await opened;
    await asked;
    assert.match(href, /^https:\/\//, selector);
    await tab.close();
  }
  assert.match(page.url(), /\/home$/);
  assert.deepEqual(problems, []);
});

test('levels are kept in web storage across a reload', async (t) => {
  const { page } = await open(t);
  await pasteLevel(page, level('Kept'));
  await page.waitForSelector('app-my-levels .row');
  await page.reload();
  await page.waitForSelector('app-my-levels .row');
  assert.deepEqual(await page.locator('app-my-levels .row .name').allTextContents(), ['Kept']);
});

test('importing three files of which one is too large and one is no JSON stores the third and tells of the others', async (t) => {
  const { page } = await open(t);
  const chooser = page.waitForEvent('filechooser');
  await page.click('app-my-levels .import');
  await page.click('.mat-mdc-menu-panel .from-files');
  await (await chooser).setFiles([
    { name: 'huge.json', mimeType: 'application/json', buffer: Buffer.alloc(8 * 1024 * 1024 + 1, 32) },
    { name: 'notes.json', mimeType: 'application/json', buffer: Buffer.from('these are notes') },
    { name: 'yard.json', mimeType: 'application/json', buffer: Buffer.from(exported(level('Yard'))) },
  ]);
  await page.waitForSelector('app-import-problems');
  assert.equal(await page.textContent('app-import-problems h2'), "Couldn't import 2 files");
  assert.equal(await page.textContent('app-import-problems .imported'), 'Imported “Yard”');
  const reason = "It isn't a level's JSON: it's missing what a level needs, or it's damaged.";
  assert.deepEqual(await page.locator('app-import-problems li .file').allTextContents(), ['huge.json', 'notes.json']);
  assert.deepEqual(await page.locator('app-import-problems li .why').allTextContents(), [reason, reason]);
  await page.click('app-import-problems .ok');
  await eventually(async () => JSON.stringify(await page.locator('app-my-levels .row .name').allTextContents()), '["Yard"]');
});

test('Export to file downloads the export text under the level file name', async (t) => {
  const { page } = await open(t);
  await pasteLevel(page, level('Café Ünïcode ✓ 2'));
  await page.waitForSelector('app-my-levels .row');
  await page.keyboard.press('Escape');
  await page.waitForSelector('app-game-help', { state: 'detached' });
  await page.click('app-my-levels .row .more');
  const download = page.waitForEvent('download');
  await page.click('.mat-mdc-menu-panel .export');
  const file = await download;
  assert.equal(file.suggestedFilename(), 'café-ünïcode-2.json');
  const text = readFileSync(await file.path(), 'utf8');
  assert.equal(text, exported(level('Café Ünïcode ✓ 2')));
});

/** Where each trailing mark of the open menus stands in its item: the gap to the item's end and its size. */
const trailingMarks = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('.mat-mdc-menu-panel .mat-mdc-menu-item')].flatMap((item) => {
      const mark = item.querySelector('.menu-trailing');
      if (mark === null) return [];
      const i = item.getBoundingClientRect();
      const m = mark.getBoundingClientRect();
      const end = parseFloat(getComputedStyle(item).paddingRight);
      return [{ text: mark.textContent.trim(), gap: Math.round(i.right - end - m.right), height: Math.round(m.height) }];
    }),
  );

test("the menus' marks stand at their item's end, and the version item takes the focus", async (t) => {
  const { page, problems } = await open(t);
  await pasteLevel(page, level('Yard'));
  await page.waitForSelector('app-my-levels .row');
  await page.keyboard.press('Escape');
  await page.waitForSelector('app-game-help', { state: 'detached' });

  const expectMarks = async (texts, what) => {
    await menusSettled(page);
    const marks = await trailingMarks(page);
    assert.deepEqual(marks.map((m) => m.text), texts, what);
    for (const m of marks) {
      assert.ok(Math.abs(m.gap) <= 1, `${what}: ${m.text} stands ${m.gap} px before the item's end`);
      assert.ok(m.height >= 16, `${what}: ${m.text} is ${m.height} px high`);
    }
  };
  await page.click('app-my-levels .sort');
  await page.waitForSelector('.mat-mdc-menu-panel [role="menuitemradio"]');
  await expectMarks(['check'], 'the sort menu');
  await page.keyboard.press('Escape');
  await page.waitForSelector('.mat-mdc-menu-panel', { state: 'detached' });

  await page.click('button.account');
  await page.waitForSelector('.mat-mdc-menu-panel .theme');
  await expectMarks(['chevron_right'], 'the account menu');
  await page.keyboard.press('End');
  await page.waitForFunction(() => document.activeElement?.classList.contains('app-version'));
  assert.equal(await page.getAttribute('.mat-mdc-menu-panel .app-version', 'aria-disabled'), 'true');
  await page.keyboard.press('Home');
  await page.keyboard.press('Enter');
  await page.waitForSelector('.mat-mdc-menu-panel [role="menuitemradio"]');
  await expectMarks(['chevron_right', 'check'], 'the theme menu over the account menu');
  assert.deepEqual(problems, []);
});
