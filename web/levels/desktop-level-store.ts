/** The level store inside the app: the six level commands, with a cache of the list's screenshots. */
import { invoke, subscribe } from '../core/bridge';
import { levelError } from './level-errors';
import type { LevelStore } from './level-store';
import { trimName, type LevelListItem, type LevelRecord } from './rules';

/** A row of `level_list`'s answer. */
interface LevelSummary extends LevelListItem {
  screenshotKey: string | null;
}

async function call<T>(cmd: string, args: Record<string, unknown>): Promise<T> {
  try {
    return await invoke<T>(cmd, args);
  } catch (e) {
    throw levelError(e);
  }
}

export function desktopLevelStore(): LevelStore {
  // Screenshot key to screenshot text, from the last list; the back end leaves out the ones we send back.
  let screenshots = new Map<string, string>();

  /** The answer's items with their screenshots, or null when one is neither sent nor cached. */
  function withScreenshots(summaries: LevelSummary[], cache: ReadonlyMap<string, string>) {
    const next = new Map<string, string>();
    const items: LevelListItem[] = [];
    for (const { screenshotKey, ...item } of summaries) {
      if (screenshotKey !== null) {
        const screenshot = item.screenshot ?? cache.get(screenshotKey) ?? null;
        if (screenshot === null) return null;
        next.set(screenshotKey, screenshot);
        item.screenshot = screenshot;
      } else {
        item.screenshot = null;
      }
      items.push(item);
    }
    return { items, next };
  }

  return {
    save: (content, change) =>
      call<LevelRecord>('level_save', {
        content: { ...content, name: trimName(content.name) },
        history: change ?? null,
      }),
    get: (id) => call<LevelRecord>('level_get', { id }),
    history: (id) => call('level_history', { id }),
    async list() {
      let answer = withScreenshots(
        await call<LevelSummary[]>('level_list', { known: [...screenshots.keys()] }),
        screenshots,
      );
      // The cache lost a key the back end took as known: ask again for every screenshot.
      answer ??= withScreenshots(
        await call<LevelSummary[]>('level_list', { known: [] }),
        new Map(),
      );
      if (!answer)
        throw new Error('level_list left out a screenshot it was not asked to leave out');
      screenshots = answer.next;
      return answer.items;
    },
    async delete(id) {
      await call('level_delete', { id });
    },
    async setSlot(id, slot) {
      await call('level_set_slot', { id, slot });
    },
    onChange(callback) {
      let stopped = false;
      const subscription = subscribe('levels-changed', () => {
        if (!stopped) callback();
      });
      // A change made while the listener was being put in place would be missed: look once more.
      void subscription.installed.then((installed) => {
        if (installed && !stopped) callback();
      });
      return () => {
        stopped = true;
        subscription.stop();
      };
    },
  };
}
