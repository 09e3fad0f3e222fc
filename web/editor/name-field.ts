/** The level name as the name field may hold it. */
import { MAX_NAME_LENGTH } from '../levels/rules';

/**
 * The text cut to its first `max` code points; a surrogate pair counts as one
 * and is kept or dropped whole. Counted by code points because that is what
 * the level rule counts: a field's own limit counts UTF-16 units in some
 * browsers and grapheme clusters in others.
 */
export function cutName(text: string, max = MAX_NAME_LENGTH): string {
  // At most two units per code point: shorter texts can't be over.
  if (text.length <= max) return text;
  let end = 0;
  for (let count = 0; count < max && end < text.length; count++) {
    const unit = text.charCodeAt(end);
    const next = text.charCodeAt(end + 1);
    end += unit >= 0xd800 && unit <= 0xdbff && next >= 0xdc00 && next <= 0xdfff ? 2 : 1;
  }
  return end >= text.length ? text : text.slice(0, end);
}
