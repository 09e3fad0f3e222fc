import { test } from "node:test";
import assert from "node:assert/strict";

import { launch } from "./harness.mjs";
import { waitFor } from "./webdriver.mjs";

// The pattern the page's open-level-editor service reads the frame colour
// with; when WebKitGTK writes computed colours another way, editor windows
// open without their background.
const FRAME_COLOR = /^rgba?\((\d+),\s*(\d+),\s*(\d+)(?:,\s*([\d.]+))?\)$/;

test("WebKitGTK writes the frame colour of both themes as the editor service reads it", async (t) => {
  const app = await launch();
  t.after(() => app.close());
  await waitFor(
    async () =>
      (await app.exec(
        "return document.documentElement.hasAttribute('data-theme')",
      )) === true,
  );
  const colors = {};
  for (const theme of ["light", "dark"]) {
    colors[theme] = await app.exec(
      `
      document.documentElement.setAttribute('data-theme', arguments[0]);
      const probe = document.createElement('div');
      probe.style.cssText = 'position: fixed; width: 0; height: 0; background-color: var(--app-frame)';
      document.body.appendChild(probe);
      const color = getComputedStyle(probe).backgroundColor;
      probe.remove();
      return color;`,
      theme,
    );
    const match = FRAME_COLOR.exec(colors[theme]);
    assert.ok(match, `${theme}: ${colors[theme]}`);
    assert.notEqual(
      Number(match[4] ?? 1),
      0,
      `${theme} is transparent: ${colors[theme]}`,
    );
  }
  assert.notEqual(colors.light, colors.dark);
});
