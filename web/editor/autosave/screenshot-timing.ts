/**
 * What the save state needs from the screenshot service: whether a
 * screenshot is due or being made (the close guard holds the window then),
 * and a way to take a due one now. Until that service is built, none is ever
 * due.
 */
import { InjectionToken } from '@angular/core';

export interface ScreenshotTiming {
  /** A screenshot is due or being made. */
  due(): boolean;
  /** Takes a due screenshot now; resolves once it is made (or at once when none is due). */
  now(): Promise<void>;
}

export const SCREENSHOT_TIMING = new InjectionToken<ScreenshotTiming>('screenshot timing', {
  providedIn: 'root',
  factory: () => ({ due: () => false, now: async () => {} }),
});
