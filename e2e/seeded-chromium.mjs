// Headless Chromium (WebGL2 through SwiftShader) at 960 × 600 with reduced
// motion and only 127.0.0.1 reachable, its web storage seeded with levels
// before the page's first script, once per browser.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const { chromium } = await import(join(here, '..', 'web', 'node_modules', 'playwright-core', 'index.mjs'));

const time = '2026-01-01T00:00:00.000Z';

/** The stored levels' list from `{ id, content }` records. */
const levelsSeed = (levels) =>
  JSON.stringify(levels.map(({ id, content }) => ({ id, content, createdAt: time, updatedAt: time })));

/** A browser whose "vqz.levels" holds `levels` (`{ id, content }`); `problems` collects the page's uncaught errors. */
export async function seededChromium(levels, { args = [], prefix = 'tessaloom-chromium-' } = {}) {
  const profile = mkdtempSync(join(tmpdir(), prefix));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 960, height: 600 },
    reducedMotion: 'reduce',
    args: ['--no-sandbox', '--disable-gpu', '--enable-unsafe-swiftshader', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync', ...args],
  });
  await context.route('**/*', (route) => (new URL(route.request().url()).hostname === '127.0.0.1' ? route.continue() : route.abort()));
  await context.addInitScript(
    ([text]) => {
      if (sessionStorage.getItem('seeded') !== null) return;
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('vqz.levels', text);
    },
    [levelsSeed(levels)],
  );
  const page = context.pages()[0] ?? (await context.newPage());
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  return {
    context,
    page,
    problems,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
