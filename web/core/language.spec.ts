import { afterEach, describe, expect, it, vi } from 'vitest';

import { Language, browserLanguages, loadLanguage, pickLanguage } from './language';
import { startLanguage } from './start-up';

const withGerman: Language[] = [
  { code: 'en', name: 'English' },
  { code: 'de', name: 'Deutsch' },
];

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
  document.documentElement.lang = 'en';
});

describe('picking the language', () => {
  it.each([
    { stored: null, browser: ['de-CH', 'en-GB'], offered: undefined, pick: 'en' },
    { stored: 'fr', browser: ['EN-us'], offered: undefined, pick: 'en' },
    { stored: null, browser: ['fr', 'ja'], offered: undefined, pick: 'en' },
    { stored: null, browser: [], offered: undefined, pick: 'en' },
    { stored: null, browser: ['fr-FR', 'de-AT', 'en'], offered: withGerman, pick: 'de' },
    { stored: 'de', browser: ['en-GB'], offered: withGerman, pick: 'de' },
    { stored: 'DE', browser: ['en-GB'], offered: withGerman, pick: 'en' },
  ])('should pick $pick from stored $stored and browser $browser', ({ stored, browser, offered, pick }) => {
    expect(pickLanguage(stored, browser, offered)).toBe(pick);
  });

  it("should take the browser's list, or its one language when it has no list", () => {
    expect(browserLanguages({ languages: ['de-CH', 'en'], language: 'de-CH' })).toEqual(['de-CH', 'en']);
    expect(browserLanguages({ languages: [], language: 'fr' })).toEqual(['fr']);
    expect(browserLanguages({ language: 'fr' } as Navigator)).toEqual(['fr']);
  });
});

describe('loading the language', () => {
  it('should start in English, with a console error, when a loader is missing or fails', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const failure = new Error('offline');
    expect(await loadLanguage('de', {})).toBe('en');
    expect(error).toHaveBeenCalledWith(
      "Couldn't load the de translation; starting in English.",
      expect.objectContaining({ message: 'No loaders for de' }),
    );
    expect(await loadLanguage('de', { de: () => Promise.reject(failure) })).toBe('en');
    expect(error).toHaveBeenLastCalledWith("Couldn't load the de translation; starting in English.", failure);
  });

  it('should load a picked language and never load English', async () => {
    const load = vi.fn(async () => {});
    expect(await loadLanguage('de', { de: load })).toBe('de');
    expect(load).toHaveBeenCalledTimes(1);
    expect(await loadLanguage('en', {})).toBe('en');
  });

  it('should make the pick current and set it on the root element', async () => {
    localStorage.setItem('vqz.language', 'fr');
    document.documentElement.lang = '';
    expect(await startLanguage()).toBe('en');
    expect(document.documentElement.lang).toBe('en');
    expect($localize.locale).toBe('en');
  });
});
