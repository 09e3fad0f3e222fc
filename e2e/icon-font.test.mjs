// The built icon font against the icons the templates and scripts name:
// each one must shape to its icon, or the page would show its letters.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { pageIconNames, pageSources } from '../web/icons/icon-names.mjs';
import { FULL_FONT, missingIcons, openFont } from '../web/icons/subset-icons.mjs';
import { serveFolder } from './static-server.mjs';

const web = join(dirname(fileURLToPath(import.meta.url)), '..', 'web');
const dist = process.env.TESSALOOM_WEB_DIST ?? join(web, '..', 'build', 'web-dist', 'browser');
const builtFont = () => openFont(readFileSync(join(dist, 'fonts', 'material-symbols-rounded.woff2')));

/**
 * Icons read the way a template shows them, apart from the subset's own
 * scan: the text of every icon element (a name, or the quoted names of an
 * expression), the badged icon's two names, and every script's `icon` field.
 */
function iconsShown(path) {
  const text = readFileSync(path, 'utf8');
  const names = new Set();
  const content = (inner) => {
    const expression = inner.match(/^\s*\{\{([\s\S]*)\}\}\s*$/);
    if (expression) for (const m of expression[1].matchAll(/'([a-z0-9_]+)'/g)) names.add(m[1]);
    else if (/^\s*[a-z0-9_]+\s*$/.test(inner)) names.add(inner.trim());
  };
  for (const m of text.matchAll(/<mat-icon\b[^>]*>([^<]*)<\/mat-icon/g)) content(m[1]);
  for (const m of text.matchAll(/<([a-z][\w-]*)\b[^>]*\bclass="[^"]*\bmaterial-symbols-rounded\b[^"]*"[^>]*>([^<]*)<\/\1/g))
    content(m[2]);
  for (const m of text.matchAll(/<app-badged-icon\b([^>]*)>/g))
    for (const a of m[1].matchAll(/\b(?:icon|badge)="([a-z0-9_]+)"/g)) names.add(a[1]);
  if (path.endsWith('.ts')) for (const m of text.matchAll(/\bicon:\s*'([a-z0-9_]+)'/g)) names.add(m[1]);
  return names;
}

test('every icon a template or script names is in the built font', async () => {
  const font = await builtFont();
  const shown = new Map();
  for (const path of pageSources(web)) for (const name of iconsShown(path)) shown.set(name, path);
  // The templates do show icons: a scan that found none would prove nothing.
  for (const name of ['warning', 'more_vert', 'light_mode', 'extension', 'left_panel_open'])
    assert.ok(shown.has(name), `the check found no "${name}"`);
  const missing = missingIcons(font, [...shown.keys()]);
  assert.deepEqual(
    missing.map((name) => `${name} (${shown.get(name).slice(web.length + 1)})`),
    [],
    'icons the built font lacks',
  );
  assert.deepEqual(missingIcons(font, pageIconNames(web)), []);
});

test('the built font holds only the icons the pages name', async () => {
  const font = await builtFont();
  assert.deepEqual(missingIcons(font, ['rocket_launch', 'home_repair_service']), [
    'rocket_launch',
    'home_repair_service',
  ]);
});

test('the built font draws every named icon exactly as the full font does', async () => {
  const { chromium } = await import(join(web, 'node_modules', 'playwright-core', 'index.mjs'));
  const folder = mkdtempSync(join(tmpdir(), 'tessaloom-icon-font-'));
  copyFileSync(FULL_FONT, join(folder, 'full.woff2'));
  copyFileSync(join(dist, 'fonts', 'material-symbols-rounded.woff2'), join(folder, 'subset.woff2'));
  // The sizes, weights and fills the pages use.
  const styles = ['24px/1 f; font-weight: 400', '18px/1 f; font-weight: 300', "20px/1 f; font-variation-settings: 'FILL' 1"];
  const names = pageIconNames(web).join(' ');
  const blocks = ['full', 'subset']
    .map((f) => styles.map((s, i) => `<p id="${f}-${i}" style="font: ${s.replace(' f', ` ${f}`)}">${names}</p>`).join(''))
    .join('');
  writeFileSync(
    join(folder, 'index.html'),
    `<!doctype html><style>@font-face{font-family:full;src:url(full.woff2)}@font-face{font-family:subset;src:url(subset.woff2)}
p{width:900px;margin:0;background:#fff;color:#000}</style>${blocks}`,
  );
  const site = await serveFolder(folder);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1000, height: 800 } });
    await page.goto(site.url + '/index.html');
    await page.evaluate(() => document.fonts.ready);
    assert.ok(await page.evaluate(() => document.fonts.check('24px full') && document.fonts.check('24px subset')));
    for (let i = 0; i < styles.length; i++) {
      const full = await page.locator(`#full-${i}`).screenshot();
      const subset = await page.locator(`#subset-${i}`).screenshot();
      assert.ok(full.equals(subset), `the icons differ at ${styles[i]}`);
    }
  } finally {
    await browser.close();
    site.close();
    rmSync(folder, { recursive: true, force: true });
  }
});
