import { afterEach, describe, expect, it, vi } from 'vitest';

import { invoke, listen, runsInShell, windowLabel } from './bridge';

type Handler = (e: { event: string; payload: unknown }) => void;

function installFakeShell() {
  const handlers: Handler[] = [];
  let confirm!: (fn: () => Promise<void>) => void;
  const unlisten = vi.fn(async () => {});
  const fake = {
    label: 'level-editor-2',
    invoke: vi.fn(async (cmd: string) => (cmd === 'fail' ? Promise.reject('game_busy') : 42)),
    listen: vi.fn((_event: string, handler: Handler) => {
      handlers.push(handler);
      return new Promise<() => Promise<void>>((resolve) => (confirm = resolve));
    }),
    Channel: class {},
  };
  (globalThis as Record<string, unknown>)['__TESSALOOM__'] = fake;
  return { fake, handlers, unlisten, confirm: () => confirm(unlisten) };
}

afterEach(() => {
  delete (globalThis as Record<string, unknown>)['__TESSALOOM__'];
});

describe('runsInShell', () => {
  it('should tell a plain browser from a hosted page', () => {
    expect(runsInShell()).toBe(false);
    installFakeShell();
    expect(runsInShell()).toBe(true);
    expect(windowLabel()).toBe('level-editor-2');
  });
});

describe('invoke', () => {
  it('should resolve with the result and reject with the error text', async () => {
    installFakeShell();
    await expect(invoke('game_status')).resolves.toBe(42);
    await expect(invoke('fail')).rejects.toBe('game_busy');
  });

  it('should throw outside the shell', () => {
    expect(() => invoke('game_status')).toThrow(/not hosted/);
  });
});

describe('listen', () => {
  it('should end a subscription that was stopped before the shell confirmed it', async () => {
    const shell = installFakeShell();
    const seen: unknown[] = [];
    const stop = listen('game-running', (p) => seen.push(p));
    shell.handlers[0]({ event: 'game-running', payload: true });
    stop();
    shell.handlers[0]({ event: 'game-running', payload: false });
    shell.confirm();
    await Promise.resolve();
    await Promise.resolve();
    expect(seen).toEqual([true]);
    expect(shell.unlisten).toHaveBeenCalledTimes(1);
  });
});
