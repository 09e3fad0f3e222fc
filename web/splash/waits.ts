/** Resolves after `ms` milliseconds of the page's own timer. */
export function waitUntil(view: Window, ms: number): Promise<void> {
  return new Promise((resolve) => view.setTimeout(resolve, ms));
}

/**
 * Resolves once every animation on `element` has finished (a cancelled one
 * counts as finished); with no element, or where animations can't be
 * listed, after one animation frame.
 */
export async function waitForAnimations(element: Element | null, view: Window): Promise<void> {
  if (!element || typeof element.getAnimations !== 'function') {
    await new Promise<void>((resolve) =>
      typeof view.requestAnimationFrame === 'function'
        ? view.requestAnimationFrame(() => resolve())
        : view.setTimeout(resolve, 16),
    );
    return;
  }
  await Promise.all(element.getAnimations().map((a) => a.finished.catch(() => undefined)));
}
