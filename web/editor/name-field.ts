/** The level name as the name field may hold it. */
import { MAX_NAME_LENGTH, codePointCount } from '../levels/rules';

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

/**
 * What of a text typed, pasted or dropped in place of `value`'s units from
 * `start` to `end` fits within `max` code points: its longest start that
 * does, so the rest of the name stays as it is.
 */
export function fittingInsert(
  value: string,
  start: number,
  end: number,
  inserted: string,
  max = MAX_NAME_LENGTH,
): string {
  const room = max - codePointCount(value.slice(0, start)) - codePointCount(value.slice(end));
  return cutName(inserted, Math.max(0, room));
}

/**
 * A value over the limit after an input that couldn't be refused before
 * (the text of a composition): the excess taken from just before the
 * caret, where the input put it, and the caret moved back by as much.
 */
export function cutAtCaret(
  value: string,
  caret: number,
  max = MAX_NAME_LENGTH,
): { readonly value: string; readonly caret: number } {
  const excess = codePointCount(value) - max;
  if (excess <= 0) return { value, caret };
  const before = Array.from(value.slice(0, caret));
  if (before.length < excess) {
    const cut = cutName(value, max);
    return { value: cut, caret: Math.min(caret, cut.length) };
  }
  const kept = before.slice(0, before.length - excess).join('');
  return { value: kept + value.slice(caret), caret: kept.length };
}
