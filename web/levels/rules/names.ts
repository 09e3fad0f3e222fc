/** Level names and ids. */

// The script's own white space (which takes U+FEFF) plus NEL, which trim() leaves.
const EDGE_SPACE = /^[\s\u0085]+|[\s\u0085]+$/g;

/** The text without white space at either end. */
export function trimName(text: string): string {
  return text.replace(EDGE_SPACE, '');
}

const LEVEL_ID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

/** Whether the value is a level id: 8-4-4-4-12 lower-case hexadecimal digits. */
export function isLevelId(value: unknown): value is string {
  return typeof value === 'string' && LEVEL_ID.test(value);
}

/** The number of code points of a text, which is how names are measured. */
export function codePointCount(text: string): number {
  let count = 0;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    // A lead surrogate followed by a trail one is a single code point.
    if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) i++;
    }
    count++;
  }
  return count;
}

/**
 * A new level id in the version-7 layout: 48 bits of milliseconds, then ten
 * random bytes with the version and variant bits set.
 */
export function newLevelId(
  now: () => number = Date.now,
  random: (bytes: Uint8Array) => Uint8Array = (bytes) => crypto.getRandomValues(bytes),
): string {
  const bytes = new Uint8Array(16);
  // Split by division: the script's bit operators work on 32 bits only.
  let time = Math.floor(now());
  for (let i = 5; i >= 0; i--) {
    bytes[i] = time % 256;
    time = Math.floor(time / 256);
  }
  bytes.set(random(new Uint8Array(10)).subarray(0, 10), 6);
  bytes[6] = (bytes[6] & 0x0f) | 0x70;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  return [
    hex.slice(0, 8),
    hex.slice(8, 12),
    hex.slice(12, 16),
    hex.slice(16, 20),
    hex.slice(20),
  ].join('-');
}
