import { TestBed } from '@angular/core/testing';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { GAME, GameService, storePageUrl } from './game';

type Handler = (e: { event: string; payload: unknown }) => void;

/** A hosted page's bridge whose subscriptions are confirmed only when the test says so. */
function installFakeShell(answers: Record<string, () => Promise<unknown>>) {
  const handlers = new Map<string, Handler>();
  const confirms: (() => void)[] = [];
  const unlisten = vi.fn(async () => {});
  const fake = {
    label: 'main',
    invoke: vi.fn((cmd: string) => answers[cmd]?.() ?? Promise.reject(`Command ${cmd} not found`)),
    listen: vi.fn((event: string, handler: Handler) => {
      handlers.set(event, handler);
      return new Promise<() => Promise<void>>((resolve) => confirms.push(() => resolve(unlisten)));
    }),
    Channel: class {},
  };
  (globalThis as Record<string, unknown>)['__TESSALOOM__'] = fake;
  return { fake, handlers, confirms, unlisten };
}

function gameService(): GameService {
  const game = TestBed.inject(GAME);
  if (!game) throw new Error('game service missing');
  return game;
}

const flush = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
};

afterEach(() => {
  delete (globalThis as Record<string, unknown>)['__TESSALOOM__'];
  TestBed.resetTestingModule();
});

describe('the game service', () => {
  it('should be missing in a plain browser', () => {
    expect(TestBed.inject(GAME)).toBeNull();
  });

  it('should answer the status, and reject with the command error', async () => {
    const shell = installFakeShell({ game_status: async () => ({ installed: true, running: false }) });
    const game = gameService();
    await expect(game.status()).resolves.toEqual({ installed: true, running: false });
    expect(shell.fake.invoke).toHaveBeenCalledWith('game_status', undefined);
    shell.fake.invoke.mockImplementationOnce(() => Promise.reject('no steam'));
    await expect(game.status()).rejects.toBe('no steam');
  });

  it('should open the store page through the back end and reject with its text', async () => {
    const shell = installFakeShell({ game_store_open: async () => null });
    const game = gameService();
    await expect(game.openStore()).resolves.toBeUndefined();
    expect(shell.fake.invoke).toHaveBeenCalledWith('game_store_open', undefined);
    shell.fake.invoke.mockImplementationOnce(() => Promise.reject('not a web page'));
    await expect(game.openStore()).rejects.toBe('not a web page');
  });

  it('should link to the same store page the back end opens', () => {
    expect(storePageUrl).toMatch(/^https:\/\/[^/]+\/app\/731950\/Gloamreach\/$/);
  });
});

describe('following the running state', () => {
  it('should pass each payload on until stopped', async () => {
    const shell = installFakeShell({});
    const seen: boolean[] = [];
    const stop = gameService().onRunning((running) => seen.push(running));
    shell.confirms[0]();
    await flush();
    const handler = shell.handlers.get('game-running')!;
    handler({ event: 'game-running', payload: true });
    handler({ event: 'game-running', payload: false });
    stop();
    handler({ event: 'game-running', payload: true });
    await flush();
    expect(seen).toEqual([true, false]);
    expect(shell.unlisten).toHaveBeenCalledTimes(1);
  });

  it('should end a subscription stopped before the shell confirmed it', async () => {
    const shell = installFakeShell({});
    const seen: boolean[] = [];
    const stop = gameService().onRunning((running) => seen.push(running));
    stop();
    expect(shell.unlisten).not.toHaveBeenCalled();
    shell.confirms[0]();
    await flush();
    shell.handlers.get('game-running')!({ event: 'game-running', payload: true });
    expect(shell.unlisten).toHaveBeenCalledTimes(1);
    expect(seen).toEqual([]);
  });
});
