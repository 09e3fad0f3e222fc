/** Shape tests on values parsed from JSON or built by the page. */

/** Whether the value is an object made by a literal, JSON.parse or structuredClone. */
export function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

/**
 * Whether the value is a plain object with every required key and no key
 * outside the two lists. Only own keys count, so a "__proto__" key read by
 * JSON.parse is an unknown key like any other.
 */
export function hasExactKeys(
  value: unknown,
  required: readonly string[],
  optional: readonly string[] = [],
): value is Record<string, unknown> {
  if (!isPlainObject(value)) return false;
  for (const key of required) if (!Object.hasOwn(value, key)) return false;
  for (const key of Object.keys(value)) {
    if (!required.includes(key) && !optional.includes(key)) return false;
  }
  return true;
}

/** A whole number from 0 up that the back end reads as a height or coordinate; negative zero is refused. */
export function isCount(value: unknown): value is number {
  return Number.isSafeInteger(value) && (value as number) >= 0 && !Object.is(value, -0);
}
