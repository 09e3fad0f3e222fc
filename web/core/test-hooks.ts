import { Injector } from '@angular/core';

import { AppUpdateService } from '../online/app-update.service';
import { runsInShell, windowLabel } from './bridge';

/** What end-to-end scripts reach on the main page of a test build. */
export interface TestHooks {
  /** Runs the first update check and answers what it found. */
  updateCheck(): Promise<unknown>;
  /** Opens the update dialog for the update found; false when there is none. */
  openUpdateDialog(): boolean;
}

/** Puts the hooks on `globalThis.__TESSALOOM_TEST__`, in the main window only. */
export function installTestHooks(injector: Injector): void {
  if (!runsInShell() || windowLabel() !== 'main') return;
  const updates = injector.get(AppUpdateService);
  const hooks: TestHooks = {
    updateCheck: async () => {
      await updates.check();
      return updates.available();
    },
    openUpdateDialog: () => {
      const info = updates.available();
      if (!info) return false;
      updates.open(info);
      return true;
    },
  };
  (globalThis as { __TESSALOOM_TEST__?: TestHooks }).__TESSALOOM_TEST__ = hooks;
}
