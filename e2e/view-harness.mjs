// The rendering test page of the 3D view: bundled with esbuild, served on
// 127.0.0.1, and opened in headless Chromium or in WebKitGTK's MiniBrowser
// through WebKitWebDriver. Checks and benches call the page's functions.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { serveFolder } from './static-server.mjs';
import { startApp, waitFor } from './webdriver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const web = join(here, '..', 'web');
const { build } = await import(join(web, 'node_modules', 'esbuild', 'lib', 'main.js'));
const { chromium } = await import(join(web, 'node_modules', 'playwright-core', 'index.mjs'));

export const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

/**
 * Bundles the page (and any extra entries, loaded after it) into a fresh
 * folder and serves it; answers its address and a way to stop serving.
 */
export async function serveHarness(extraEntries = []) {
  const folder = mkdtempSync(join(tmpdir(), 'tessaloom-view-harness-'));
  // One bundle, so that extra entries share the page's modules (and its one three).
  const entries = [join(web, 'view', 'testing', 'harness.ts'), ...extraEntries];
  await build({
    stdin: { contents: entries.map((e) => `import ${JSON.stringify(e)};`).join('\n'), resolveDir: web, loader: 'ts' },
    bundle: true,
    format: 'iife',
    target: 'es2022',
    minify: true,
    outfile: join(folder, 'page.js'),
    logLevel: 'warning',
  });
  writeFileSync(
    join(folder, 'index.html'),
    `<!doctype html><html><head><meta charset="utf-8"><title>view harness</title>
<style>body{margin:0;background:#fff}canvas{display:block}</style></head>
<body><script src="page.js"></script></body></html>`,
  );
  const site = await serveFolder(folder);
  return {
    url: site.url + '/index.html',
    close() {
      site.close();
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

/** The page in headless Chromium (WebGL2 through SwiftShader). */
export async function openInChromium(url) {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--no-first-run',
      '--disable-background-networking',
      '--enable-unsafe-swiftshader',
    ],
  });
  const page = await browser.newPage({ viewport: { width: 400, height: 400 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  await page.waitForFunction(() => window.__harness__ !== undefined);
  return {
    engine: 'chromium',
    errors,
    /** Playwright's page, for tests that drive the real mouse and keyboard. */
    page,
    /** Calls a page function `path` (dotted, under window) with JSON arguments. */
    call: (path, ...args) =>
      page.evaluate(
        async ([p, a]) => {
          const parts = p.split('.');
          const owner = parts.slice(0, -1).reduce((o, k) => o[k], window);
          return await owner[parts.at(-1)](...a);
        },
        [path, args],
      ),
    close: () => browser.close(),
  };
}

/** The page in WebKitGTK: Debian's MiniBrowser driven by WebKitWebDriver; needs a display. */
export async function openInWebKit(url) {
  const app = await startApp({ binary: MINIBROWSER });
  try {
    // Benches run for minutes in one call.
    await app.post('/timeouts', { script: 1800000 });
    await app.post('/url', { url });
    await waitFor(() => app.exec('return window.__harness__ !== undefined'), {
      timeout: 20000,
    });
  } catch (e) {
    await app.quit();
    throw new Error(`${e.message}\n${app.driverLog()}`);
  }
  return {
    engine: 'webkitgtk',
    errors: [],
    async call(path, ...args) {
      const answer = await app.execAsync(
        `const parts = a[0].split('.');
         const owner = parts.slice(0, -1).reduce((o, k) => o[k], window);
         return await owner[parts[parts.length - 1]](...a[1]);`,
        path,
        args,
      );
      if (answer && 'err' in answer) throw new Error(answer.err);
      return answer.ok;
    },
    close: () => app.quit(),
  };
}

export const engines = { chromium: openInChromium, webkitgtk: openInWebKit };
