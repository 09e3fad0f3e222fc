/** Every setting lives in web storage under this prefix; the first-paint script spells "vqz.appearance" itself. */
export const SETTINGS_PREFIX = 'vqz.';

/** The full storage key of a setting. */
export function settingKey(name: string): string {
  return SETTINGS_PREFIX + name;
}

/** The stored text of a setting, or null when there is none or storage can't be reached. Never throws. */
export function readSetting(name: string): string | null {
  try {
    return globalThis.localStorage?.getItem(settingKey(name)) ?? null;
  } catch {
    return null;
  }
}

/**
 * Stores a setting. Answers whether the value was kept; callers that may
 * ignore a failure do, the others tell the user.
 */
export function writeSetting(name: string, value: string): boolean {
  try {
    globalThis.localStorage.setItem(settingKey(name), value);
    return true;
  } catch {
    return false;
  }
}

/**
 * Whether a storage event concerns the setting: it names the setting's key,
 * or no key at all (the whole storage was cleared).
 */
export function storageEventTouches(event: StorageEvent, name: string): boolean {
  return event.key === null || event.key === settingKey(name);
}
