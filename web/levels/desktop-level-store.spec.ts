import { afterEach, describe, expect, it } from 'vitest';

import { answers } from '../testing/level-answers';
import { flushPromises, installFakeShell, uninstallFakeShell } from '../testing/fake-shell';
import { sampleLevel } from '../testing/levels';
import { desktopLevelStore } from './desktop-level-store';
import { LevelHistoryGap, LevelNotFound, LevelOpen, SlotTaken } from './level-errors';
import type { LevelStore } from './level-store';

afterEach(() => uninstallFakeShell());

const withoutKeys = (rows: ReturnType<typeof answers.list>) =>
  rows.map(({ screenshotKey: _, ...item }) => item);
const keysOf = (rows: ReturnType<typeof answers.list>) =>
  rows.map((r) => r.screenshotKey).filter((k): k is string => k !== null);

/** Runs a refused command through the store operation that sends it. */
function send(store: LevelStore, command: string, args: Record<string, unknown>): Promise<unknown> {
  switch (command) {
    case 'level_get':
      return store.get(args['id'] as string);
    case 'level_history':
      return store.history(args['id'] as string);
    case 'level_delete':
      return store.delete(args['id'] as string);
    case 'level_save':
      return store.save(
        (args['content'] as Parameters<LevelStore['save']>[0]) ?? sampleLevel(),
        args['history'] as Parameters<LevelStore['save']>[1],
      );
    case 'level_set_slot':
      return store.setSlot(args['id'] as string, args['slot'] as number | null);
  }
  throw new Error(`no store operation sends ${command}`);
}

describe('the desktop level store', () => {
  it('should answer records and histories as the commands do, sending their arguments', async () => {
    const shell = installFakeShell({
      level_get: () => answers.get(),
      level_history: () => answers.history(),
      level_delete: () => null,
      level_set_slot: () => null,
    });
    const store = desktopLevelStore();
    await expect(store.get(answers.get().id)).resolves.toEqual(answers.get());
    await expect(store.history(answers.get().id)).resolves.toEqual(answers.history());
    await expect(store.delete('x')).resolves.toBeUndefined();
    await expect(store.setSlot('y', null)).resolves.toBeUndefined();
    expect(shell.invoke.mock.calls).toEqual([
      ['level_get', { id: answers.get().id }],
      ['level_history', { id: answers.get().id }],
      ['level_delete', { id: 'x' }],
      ['level_set_slot', { id: 'y', slot: null }],
    ]);
  });

  it('should send the name trimmed and a missing history change as null', async () => {
    const shell = installFakeShell({ level_save: () => answers.get() });
    const store = desktopLevelStore();
    const level = sampleLevel({ name: '\uFEFF Castle\u0085 ' });
    await expect(store.save(level)).resolves.toEqual(answers.get());
    const change = { write: [{ step: 0, state: 1 }], first: 0, last: 0, cursor: 0 };
    await store.save(level, change);
    expect(shell.argsOf('level_save')).toEqual([
      { content: { ...level, name: 'Castle' }, history: null },
      { content: { ...level, name: 'Castle' }, history: change },
    ]);
    expect(level.name).toBe('\uFEFF Castle\u0085 ');
  });

  it('should turn the four refusal codes into their kinds and pass other texts on', async () => {
    const kinds: Record<string, unknown> = {
      level_not_found: LevelNotFound,
      level_open: LevelOpen,
      level_history_gap: LevelHistoryGap,
      slot_taken: SlotTaken,
    };
    const refusals = answers.refusals();
    expect(new Set(refusals.map((r) => r.error))).toEqual(
      new Set([...Object.keys(kinds), 'a slot is 1 to 12']),
    );
    for (const { command, args, error } of refusals) {
      installFakeShell({
        [command]: () => {
          throw error;
        },
      });
      const result = send(desktopLevelStore(), command, args);
      if (Object.hasOwn(kinds, error)) {
        await expect(result, `${command} → ${error}`).rejects.toBeInstanceOf(
          kinds[error] as typeof Error,
        );
      } else {
        await expect(result).rejects.toBe(error);
      }
    }
  });
});

describe('the desktop level list', () => {
  it('should answer every screenshot from its cache when the back end sends none again', async () => {
    const shell = installFakeShell({
      level_list: (args) =>
        (args as { known: string[] }).known.length ? answers.listKnown() : answers.list(),
    });
    const store = desktopLevelStore();
    const first = await store.list();
    expect(first).toEqual(withoutKeys(answers.list()));
    expect(first.filter((item) => item.screenshot !== null)).toHaveLength(2);
    expect(answers.listKnown().every((row) => row.screenshot === null)).toBe(true);
    await expect(store.list()).resolves.toEqual(first);
    expect(shell.argsOf('level_list')).toEqual([{ known: [] }, { known: keysOf(answers.list()) }]);
  });

  it('should ask again without keys when the answer names a key the cache lost', async () => {
    const shell = installFakeShell();
    const store = desktopLevelStore();
    shell.answer('level_list', () =>
      shell.argsOf('level_list').length === 1 ? answers.listKnown() : answers.list(),
    );
    await expect(store.list()).resolves.toEqual(withoutKeys(answers.list()));
    expect(shell.argsOf('level_list')).toEqual([{ known: [] }, { known: [] }]);
  });

  it('should forget the screenshots of levels that are gone', async () => {
    const full = answers.list();
    const pictured = full.filter((r) => r.screenshotKey !== null);
    const shell = installFakeShell({ level_list: () => answers.list() });
    const store = desktopLevelStore();
    await store.list();
    shell.answer('level_list', () => answers.listKnown().filter((r) => r.id !== pictured[0].id));
    const after = await store.list();
    expect(after.map((r) => r.id)).not.toContain(pictured[0].id);
    expect(after.find((r) => r.id === pictured[1].id)?.screenshot).toBe(pictured[1].screenshot);
    await store.list();
    expect(shell.argsOf('level_list').at(-1)).toEqual({ known: [pictured[1].screenshotKey] });
  });
});

describe('the desktop store watching changes', () => {
  it('should call once more when the listener is in place, then on every change', async () => {
    const shell = installFakeShell();
    const store = desktopLevelStore();
    let calls = 0;
    const stop = store.onChange(() => calls++);
    await flushPromises();
    expect(calls).toBe(0);
    shell.confirm('levels-changed');
    await flushPromises();
    expect(calls).toBe(1);
    shell.emit('levels-changed');
    shell.emit('levels-changed');
    expect(calls).toBe(3);
    stop();
    shell.emit('levels-changed');
    expect(calls).toBe(3);
    await flushPromises();
    expect(shell.unlisten).toHaveBeenCalledWith('levels-changed');
  });

  it('should never call when stopped before the listener was in place, and remove it once it is', async () => {
    const shell = installFakeShell();
    let calls = 0;
    const stop = desktopLevelStore().onChange(() => calls++);
    stop();
    shell.emit('levels-changed');
    shell.confirm();
    await flushPromises();
    expect(calls).toBe(0);
    expect(shell.unlisten).toHaveBeenCalledTimes(1);
    expect(shell.listeners('levels-changed')).toBe(0);
  });
});
