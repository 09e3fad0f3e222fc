/**
 * The page's own window inside the desktop shell: hearing its close request,
 * asking it to close, and ending it. Absent (null) in a plain browser.
 */
import { InjectionToken } from '@angular/core';

import { invoke, runsInShell, subscribe } from './bridge';

/** The shell's name for a close request of the page's window. */
const CLOSE_REQUESTED = 'window-close-requested';

/** A close request; a handler that calls `preventDefault` keeps the window open. */
export interface CloseRequestedEvent {
  preventDefault(): void;
  /** The key mark the shell queued with the request (see `KeyMarks`); null when it could queue none. */
  readonly keyMark: number | null;
}

/** The mark a close request's payload carries, when it is a mark's number. */
function keyMarkOf(payload: unknown): number | null {
  const mark = (payload as { keyMark?: unknown } | null)?.keyMark;
  return Number.isSafeInteger(mark) && (mark as number) > 0 ? (mark as number) : null;
}

export interface CurrentWindow {
  /**
   * Calls the handler on every close request of the window. The shell hands
   * a listened close request to the page, so the page owns the close: when
   * no handler prevents it, the window is ended here. Answers a function that
   * stops listening.
   */
  onCloseRequested(
    handler: (event: CloseRequestedEvent) => void | Promise<void>,
  ): Promise<() => void>;
  /** Asks the window to close, as its close button does. */
  close(): Promise<void>;
  /** Ends the window without a close request. */
  destroy(): Promise<void>;
}

export function desktopCurrentWindow(): CurrentWindow {
  const destroy = async () => {
    await invoke('plugin:window|destroy', {});
  };
  return {
    async onCloseRequested(handler) {
      const subscription = subscribe(CLOSE_REQUESTED, (payload) => {
        let prevented = false;
        void (async () => {
          await handler({ preventDefault: () => (prevented = true), keyMark: keyMarkOf(payload) });
          if (!prevented) await destroy();
        })().catch((e) => console.error("Couldn't close the window.", e));
      });
      await subscription.installed;
      return subscription.stop;
    },
    async close() {
      await invoke('plugin:window|close', {});
    },
    destroy,
  };
}

/** The page's own window, or null outside the desktop shell. */
export const CURRENT_WINDOW = new InjectionToken<CurrentWindow | null>('current window', {
  providedIn: 'root',
  factory: () => (runsInShell() ? desktopCurrentWindow() : null),
});
