/**
 * Keeps the page's window open while work would be lost: a close request is
 * held back and the user asked; in a plain browser the browser asks instead.
 */
import { DOCUMENT } from '@angular/common';
import { InjectionToken, inject } from '@angular/core';

import { keyMarks, type KeyMarks } from './bridge';
import { CURRENT_WINDOW, type CurrentWindow } from './current-window';
import { watchKeys } from './keys-in-flight';

export interface CloseGuard {
  /**
   * Guards the window while `unsaved` (or `hold`) answers true: a close
   * request then runs `confirm`, never twice at once, and ends the window
   * when it answers true. Either is asked only once the keys the window got
   * before the request have come, and the window ends only once those that
   * came while `confirm` ran are taken and kept too. Answers a function that
   * removes the guard.
   */
  install(
    unsaved: () => boolean,
    confirm: () => Promise<boolean>,
    hold?: () => boolean,
  ): () => void;
  /** Asks the window to close, through the guard. */
  close(): Promise<void>;
}

/** Holds back leaving the page while `holds` answers true; answers a function that stops. */
function guardUnload(target: Window | null, holds: () => boolean): () => void {
  if (!target) return () => {};
  const listener = (event: BeforeUnloadEvent) => {
    if (!holds()) return;
    event.preventDefault();
    // Older engines ask only when a return value is set.
    event.returnValue = '';
  };
  target.addEventListener('beforeunload', listener);
  return () => target.removeEventListener('beforeunload', listener);
}

export function desktopCloseGuard(
  window: CurrentWindow,
  target: Window | null,
  marks: KeyMarks | null,
): CloseGuard {
  return {
    install(unsaved, confirm, hold) {
      let closing = false;
      let deciding = false;
      const stopUnload = guardUnload(target, () => !closing && unsaved());
      const keys = watchKeys(target, marks);
      let removed = false;
      let stopListening: (() => void) | null = null;
      // Whether the window may close, once the keys before the request mark
      // have come; keys that come while it is decided (a save running, the
      // user asked) are waited for in turn, and decided on again.
      const mayClose = async (mark: number | null) => {
        await keys.caughtUp(mark);
        for (;;) {
          const before = keys.taken();
          if (!(!unsaved() && !(hold?.() ?? false)) && !(await confirm())) return false;
          await keys.caughtUp();
          if (keys.taken() === before) return true;
        }
      };
      void window
        .onCloseRequested(async (event) => {
          // The page ends the window itself once it has decided.
          event.preventDefault();
          if (closing || deciding) return;
          deciding = true;
          try {
            if (!(await mayClose(event.keyMark))) return;
            closing = true;
            try {
              await window.destroy();
            } catch (e) {
              closing = false;
              throw e;
            }
          } finally {
            deciding = false;
          }
        })
        .then(
          (stop) => {
            if (removed) stop();
            else stopListening = stop;
          },
          (e) => console.warn("Couldn't listen to the window's close request.", e),
        );
      return () => {
        removed = true;
        stopUnload();
        keys.stop();
        stopListening?.();
      };
    },
    async close() {
      try {
        await window.close();
      } catch (e) {
        console.error("Couldn't close the window.", e);
      }
    },
  };
}

export function browserCloseGuard(target: Window | null): CloseGuard {
  return {
    install: (unsaved) => guardUnload(target, unsaved),
    async close() {
      target?.close();
    },
  };
}

/** The editor page's window-close service. */
export const CLOSE_GUARD = new InjectionToken<CloseGuard>('close guard', {
  providedIn: 'root',
  factory: () => {
    const window = inject(CURRENT_WINDOW);
    const target = inject(DOCUMENT).defaultView;
    return window ? desktopCloseGuard(window, target, keyMarks()) : browserCloseGuard(target);
  },
});
