/** A language the interface offers. */
export interface Language {
  /** The language's code ("en"). */
  readonly code: string;
  /** Its name as the language writes it ("English"). */
  readonly name: string;
}

/** The languages the interface offers. */
export const LANGUAGES: readonly Language[] = [{ code: 'en', name: 'English' }];

/** The language every text is written in; taken when nothing else fits. */
export const DEFAULT_LANGUAGE = 'en';

/** Loads one language's translations and locale data. */
export type LanguageLoader = () => Promise<void>;

/** Loaders by language code. English needs none; no translation exists yet. */
export const LANGUAGE_LOADERS: Readonly<Record<string, LanguageLoader>> = {};

const primarySubtag = (tag: string) => tag.split('-')[0].toLowerCase();

/**
 * The language to start in: the stored one when it is offered; else the first
 * browser language whose primary subtag an offered language shares; else English.
 */
export function pickLanguage(
  stored: string | null,
  browser: readonly string[],
  offered: readonly Language[] = LANGUAGES,
): string {
  if (stored !== null && offered.some((l) => l.code === stored)) return stored;
  for (const tag of browser) {
    const match = offered.find((l) => primarySubtag(l.code) === primarySubtag(tag));
    if (match) return match.code;
  }
  return DEFAULT_LANGUAGE;
}

/** The browser's preferred languages: its list, or its one language when it has no list. */
export function browserLanguages(
  nav: Pick<Navigator, 'languages' | 'language'> | undefined = globalThis.navigator,
): readonly string[] {
  if (!nav) return [];
  if (nav.languages?.length) return nav.languages;
  return nav.language ? [nav.language] : [];
}

/**
 * Loads a picked language and answers the language to start in: the pick, or
 * English when its loader is missing or fails (with a console error).
 */
export async function loadLanguage(
  code: string,
  loaders: Readonly<Record<string, LanguageLoader>> = LANGUAGE_LOADERS,
): Promise<string> {
  if (code === DEFAULT_LANGUAGE) return code;
  try {
    if (!Object.hasOwn(loaders, code)) throw new Error(`No loaders for ${code}`);
    await loaders[code]();
    return code;
  } catch (e) {
    console.error(`Couldn't load the ${code} translation; starting in English.`, e);
    return DEFAULT_LANGUAGE;
  }
}
