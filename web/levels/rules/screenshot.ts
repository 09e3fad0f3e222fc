/** The screenshot a level may carry: a small AVIF as a data URL. */
import { MAX_SCREENSHOT_BYTES, SCREENSHOT_PREFIX } from './tables';

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const BASE64 = /^[A-Za-z0-9+/]*$/;
/** The Base64 length of the largest screenshot: 699052 symbols. */
const MAX_PAYLOAD = Math.ceil(MAX_SCREENSHOT_BYTES / 3) * 4;

/**
 * Whether the text is "data:image/avif;base64," and canonical standard Base64
 * of 8 to 524288 bytes that begin an AVIF (an "ftyp" box of brand "avif" or
 * "avis"). Canonical is tested here rather than left to atob, which takes
 * missing padding and stray low bits.
 */
export function isScreenshotDataUrl(text: unknown): text is string {
  if (typeof text !== 'string' || !text.startsWith(SCREENSHOT_PREFIX)) return false;
  const payload = text.slice(SCREENSHOT_PREFIX.length);
  if (payload.length === 0 || payload.length > MAX_PAYLOAD || payload.length % 4 !== 0)
    return false;
  const padding = payload.endsWith('==') ? 2 : payload.endsWith('=') ? 1 : 0;
  const symbols = payload.length - padding;
  if (!BASE64.test(payload.slice(0, symbols))) return false;
  // The low bits of the last symbol that carry no byte must be zero.
  const last = ALPHABET.indexOf(payload[symbols - 1]);
  if ((padding === 1 && (last & 0x03) !== 0) || (padding === 2 && (last & 0x0f) !== 0))
    return false;
  const bytes = (payload.length / 4) * 3 - padding;
  if (bytes < 12 || bytes > MAX_SCREENSHOT_BYTES) return false;
  // Twelve bytes need sixteen symbols, none of them padding.
  const head = atob(payload.slice(0, 16));
  const brand = head.slice(8, 12);
  return head.slice(4, 8) === 'ftyp' && (brand === 'avif' || brand === 'avis');
}
