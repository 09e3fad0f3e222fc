/** The colour of the app's frame, which an editor window is opened with as its background. */

const FRAME_COLOR = /^rgba?\((\d+),\s*(\d+),\s*(\d+)(?:,\s*([\d.]+))?\)$/;

/**
 * The red, green and blue of a computed colour text: rgb or rgba with whole
 * channels. Null for any other form (oklch, color(), a keyword) and for a
 * transparent colour.
 */
export function parseFrameColor(text: string): [number, number, number] | null {
  const match = FRAME_COLOR.exec(text);
  if (!match) return null;
  if (match[4] !== undefined && Number(match[4]) === 0) return null;
  return [Number(match[1]), Number(match[2]), Number(match[3])];
}

/**
 * The computed colour of `--app-frame`: a fixed, zero-sized element takes it
 * as its background for as long as it takes to read it.
 */
export function frameColor(document: Document): [number, number, number] | null {
  const probe = document.createElement('div');
  probe.style.cssText = 'position: fixed; width: 0; height: 0; background-color: var(--app-frame)';
  (document.body ?? document.documentElement).appendChild(probe);
  try {
    return parseFrameColor(document.defaultView?.getComputedStyle(probe).backgroundColor ?? '');
  } finally {
    probe.remove();
  }
}
