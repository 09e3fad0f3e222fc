import { LOCALE_ID } from '@angular/core';
import { bootstrapApplication } from '@angular/platform-browser';

import { appConfig } from './app.config';
import { browserLanguages, loadLanguage, pickLanguage } from './language';
import { readSetting } from './local-settings';

/**
 * Picks and loads the page's language, makes it current and sets it on the
 * root element; answers the language.
 */
export async function startLanguage(doc: Document = document): Promise<string> {
  const language = await loadLanguage(pickLanguage(readSetting('language'), browserLanguages()));
  $localize.locale = language;
  doc.documentElement.lang = language;
  return language;
}

/**
 * The test build's switch (`ng build --define`, see build-settings.ts), read
 * here directly so a release build folds the test below to false and leaves
 * the hook's chunk out.
 */
declare const TESSALOOM_TEST_SEAMS: boolean | undefined;

/** Starts the interface: the language first, then the root component in `app-root`. */
export async function startUp(): Promise<void> {
  const language = await startLanguage();
  // The root component's chunk is loaded only now, so its texts are read in the chosen language.
  const { App } = await import('./app');
  const app = await bootstrapApplication(App, {
    providers: [...appConfig.providers, { provide: LOCALE_ID, useValue: language }],
  });
  if (typeof TESSALOOM_TEST_SEAMS !== 'undefined' && TESSALOOM_TEST_SEAMS) {
    const { installTestHooks } = await import('./test-hooks');
    installTestHooks(app.injector);
  }
}
