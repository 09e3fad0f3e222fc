import { InjectionToken } from '@angular/core';

import { Channel, invoke, runsInShell } from '../core/bridge';

/** Thrown by `pick` when the back end can't read the picked file as a picture. */
export class ScreenshotUnreadable extends Error {
  constructor() {
    super("the file isn't a picture the app can read");
    this.name = 'ScreenshotUnreadable';
  }
}

/** What the file dialog of `pick` shows. */
export interface ScreenshotPick {
  /** The dialog's title. */
  title: string;
  /** The name of the dialog's one filter of picture files. */
  kind: string;
}

/** The page's way to the back end's screenshot encoder. */
export interface ScreenshotsService {
  /**
   * Lets the user pick a picture file and answers its AVIF data URL, or null
   * when the dialog was cancelled. `onEncoding` is called once a file was
   * picked, when the slow part begins. Rejects with `ScreenshotUnreadable`
   * for a file that is no readable picture, else with the command's text.
   */
  pick(dialog: ScreenshotPick, onEncoding: () => void): Promise<string | null>;
  /** Turns a PNG (a capture of the view) into an AVIF data URL; rejects with the command's text. */
  make(png: Blob): Promise<string>;
}

/** The screenshot service inside the shell; null in a plain browser. */
export const SCREENSHOTS = new InjectionToken<ScreenshotsService | null>('screenshots', {
  providedIn: 'root',
  factory: () => (runsInShell() ? nativeScreenshots() : null),
});

/** The "data:image/avif;base64," URL of AVIF bytes. */
export function avifDataUrl(bytes: Uint8Array): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    const failed = () => reject(reader.error ?? new Error("couldn't read the screenshot"));
    reader.onload = () => (typeof reader.result === 'string' ? resolve(reader.result) : failed());
    reader.onerror = failed;
    reader.readAsDataURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: 'image/avif' }));
  });
}

function asBytes(value: unknown): Uint8Array | null {
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  return null;
}

function nativeScreenshots(): ScreenshotsService {
  return {
    async pick({ title, kind }, onEncoding) {
      let avif: Uint8Array | null = null;
      const events = new Channel<unknown>((message) => {
        if (message === 'encoding') onEncoding();
        else avif = asBytes(message) ?? avif;
      });
      let picked: boolean;
      try {
        picked = await invoke<boolean>('screenshot_pick', { title, kind, events });
      } catch (e) {
        if (e === 'screenshot_unreadable') throw new ScreenshotUnreadable();
        throw e;
      }
      if (!picked) return null;
      // The bridge hands on a call's channel messages before its answer, so
      // the bytes are here by now or never come.
      if (!avif) throw new Error("the screenshot's bytes didn't arrive");
      return avifDataUrl(avif);
    },
    async make(png) {
      // Read with arrayBuffer: the page's policy refuses fetch of blob: and data: addresses.
      const answer = await invoke<unknown>('screenshot_make', new Uint8Array(await png.arrayBuffer()));
      const avif = asBytes(answer);
      if (!avif) throw new Error('screenshot_make answered no bytes');
      return avifDataUrl(avif);
    },
  };
}
