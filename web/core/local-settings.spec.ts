import { afterEach, describe, expect, it, vi } from 'vitest';

import { readSetting, storageEventTouches, writeSetting } from './local-settings';

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('local settings', () => {
  it('should keep values under the prefix', () => {
    expect(readSetting('appearance')).toBeNull();
    expect(writeSetting('appearance', 'dark')).toBe(true);
    expect(localStorage.getItem('vqz.appearance')).toBe('dark');
    expect(readSetting('appearance')).toBe('dark');
    expect(readSetting('Appearance')).toBeNull();
  });

  it('should answer null and report a failed write when storage throws', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('disabled');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    expect(readSetting('usageStats')).toBeNull();
    expect(writeSetting('usageStats', 'off')).toBe(false);
  });

  it('should see storage events for its key or for a cleared storage', () => {
    const ev = (key: string | null) => new StorageEvent('storage', { key });
    expect(storageEventTouches(ev('vqz.appearance'), 'appearance')).toBe(true);
    expect(storageEventTouches(ev(null), 'appearance')).toBe(true);
    expect(storageEventTouches(ev('vqz.usageStats'), 'appearance')).toBe(false);
  });
});
