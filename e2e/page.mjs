// Driving a page as a user does: real pointer input through WebDriver, so
// the page sees trusted events (the clipboard and pop-ups count on them).
import { waitFor } from './webdriver.mjs';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

/** The WebDriver reference of the first element matching `css`, waiting for it. */
export async function find(app, css, { timeout = 10000 } = {}) {
  return waitFor(async () => {
    const found = await app.post('/elements', { using: 'css selector', value: css });
    return found.length ? found[0][ELEMENT] : null;
  }, { timeout });
}

/**
 * Runs `act` until the driver stops answering "element not interactable":
 * right after a page change (its view transition, a menu's opening) what is
 * under the pointer may still be settling.
 */
async function whenInteractable(act) {
  let last;
  for (let i = 0; i < 100; i++) {
    try {
      return await act();
    } catch (e) {
      if (e.webdriver?.error !== 'element not interactable' && e.webdriver?.error !== 'element click intercepted') throw e;
      last = e;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  throw last;
}

/**
 * Waits until the element matching `css` has stopped moving and no finite
 * animation runs: a menu or dialog that is still growing in would take the
 * click at a point that is about to belong to its neighbour.
 */
export async function settled(app, css) {
  let last = null;
  await waitFor(async () => {
    const now = await app.exec(
      `const e = document.querySelector(arguments[0]);
       if (!e) return null;
       const moving = document.getAnimations().some((a) => a.playState === 'running' && a.effect?.getTiming().iterations !== Infinity);
       const b = e.getBoundingClientRect();
       return moving ? 'moving' : [b.x, b.y, b.width, b.height].join(',');`,
      css,
    );
    const still = now !== null && now !== 'moving' && now === last;
    last = now;
    return still;
  }, { timeout: 5000, interval: 80 }).catch(() => {});
}

/** Clicks the element matching `css` with the main button, once it stands still. */
export async function click(app, css) {
  await find(app, css);
  await settled(app, css);
  await whenInteractable(async () => app.post(`/element/${await find(app, css)}/click`));
}

/** Presses and releases a mouse button over the element matching `css` (1 is the middle one), once it stands still. */
export async function clickWith(app, css, button) {
  await find(app, css);
  await settled(app, css);
  const id = await find(app, css);
  await whenInteractable(() => app.post('/actions', {
    actions: [
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', origin: { [ELEMENT]: id }, x: 0, y: 0 },
          { type: 'pointerDown', button },
          { type: 'pointerUp', button },
        ],
      },
    ],
  }));
}

/** Types text into the focused element. */
export async function type(app, css, text) {
  const id = await find(app, css);
  await app.post(`/element/${id}/value`, { text });
}

/** The trimmed text of the first element matching `css`, or null. */
export function text(app, css) {
  return app.exec('const e = document.querySelector(arguments[0]); return e ? e.textContent.trim() : null;', css);
}

/** The trimmed texts of every element matching `css`. */
export function texts(app, css) {
  return app.exec('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent.trim());', css);
}

/** Waits until `css` matches an element whose text is `expected` (or passes it, for a function). */
export function waitText(app, css, expected, options) {
  return waitFor(async () => {
    const found = await text(app, css);
    return (typeof expected === 'function' ? expected(found) : found === expected) ? found ?? true : null;
  }, options);
}

/**
 * Picks a palette element by its label and waits until the palette marks it:
 * that render hands the pick to the 3D view, so a press sent sooner would
 * find nothing in hand.
 */
export async function pickInPalette(app, label) {
  await app.exec(
    `[...document.querySelectorAll('button.pick')].find((b) => b.textContent.trim() === arguments[0]).click(); return null;`,
    label,
  );
  await waitFor(async () => (await app.exec(
    `return [...document.querySelectorAll('button.pick')].find((b) => b.textContent.trim() === arguments[0])?.getAttribute('aria-pressed') ?? null;`,
    label,
  )) === 'true');
}
