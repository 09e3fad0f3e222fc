/**
 * Stand-ins for the services a page talks to, for jsdom tests of the home
 * page and the level list: dialogs and snack bars that record what they were
 * asked, and the update offer service with its answers set by the test.
 */
import { signal } from '@angular/core';
import { Subject } from 'rxjs';
import { vi } from 'vitest';

import type { UpdateInfo } from '../online/updates';

/** A dialog opened through the fake: what it was opened with, and a way to close it. */
export interface FakeDialogRef {
  component: unknown;
  config: Record<string, unknown> | undefined;
  close(result?: unknown): void;
}

/** A dialog service that opens nothing: each open is recorded and closed by the test. */
export function fakeDialog() {
  const opened: FakeDialogRef[] = [];
  const afterOpened = new Subject<unknown>();
  const afterAllClosed = new Subject<void>();
  const openDialogs: unknown[] = [];
  const service = {
    openDialogs,
    afterOpened,
    afterAllClosed,
    open: vi.fn((component: unknown, config?: Record<string, unknown>) => {
      const closed = new Subject<unknown>();
      const ref = {
        disableClose: false,
        afterClosed: () => closed.asObservable(),
        close: (result?: unknown) => entry.close(result),
      };
      const entry: FakeDialogRef = {
        component,
        config,
        close(result) {
          const at = openDialogs.indexOf(ref);
          if (at < 0) return;
          openDialogs.splice(at, 1);
          closed.next(result);
          closed.complete();
          if (openDialogs.length === 0) afterAllClosed.next();
        },
      };
      openDialogs.push(ref);
      opened.push(entry);
      afterOpened.next(ref);
      return ref;
    }),
  };
  return { service, opened };
}

/** A snack bar that records its messages and which of them are still up. */
export function fakeSnackBar() {
  const shown: { text: string; duration: number | undefined; dismissed: boolean }[] = [];
  const service = {
    open: vi.fn((text: string, _action?: string, config?: { duration?: number }) => {
      const entry = { text, duration: config?.duration, dismissed: false };
      shown.push(entry);
      return { dismiss: () => void (entry.dismissed = true) };
    }),
  };
  return { service, shown, texts: () => shown.map((s) => s.text) };
}

/** The update offer service with a settable update and recorded calls. */
export function fakeAppUpdate(seenVersion: string | null = null) {
  const available = signal<UpdateInfo | null>(null);
  const seen = new Set<string>(seenVersion ? [seenVersion] : []);
  let nextCheck: () => Promise<UpdateInfo | null> = async () => available();
  const opened: { info: UpdateInfo; returnTo: HTMLElement | null; close: () => void }[] = [];
  const service = {
    available: available.asReadonly(),
    checking: signal(false).asReadonly(),
    check: vi.fn(async () => {}),
    checkNow: vi.fn(async () => {
      // As the service does: what a check finds is the update known from then on.
      const found = await nextCheck();
      available.set(found);
      return found;
    }),
    seen: vi.fn((version: string) => seen.has(version)),
    markSeen: vi.fn((version: string) => void seen.add(version)),
    open: vi.fn((info: UpdateInfo, returnTo?: HTMLElement | null) => {
      const closed = new Subject<void>();
      opened.push({
        info,
        returnTo: returnTo ?? null,
        close: () => {
          closed.next();
          closed.complete();
        },
      });
      return { afterClosed: () => closed.asObservable() };
    }),
  };
  return {
    service,
    available,
    opened,
    /** What the next `checkNow` answers. */
    answerCheck(fn: () => Promise<UpdateInfo | null>) {
      nextCheck = fn;
    },
  };
}

/** An update of the given version. */
export function updateInfo(version = '0.1.2'): UpdateInfo {
  return { version, currentVersion: '0.1.1', releases: [] };
}
