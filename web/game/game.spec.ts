import { TestBed } from '@angular/core/testing';
import { afterEach, describe, expect, it } from 'vitest';

import {
  flushPromises as flush,
  installFakeShell,
  uninstallFakeShell,
} from '../testing/fake-shell';
import { GAME, GameService, storePageUrl } from './game';

function gameService(): GameService {
  const game = TestBed.inject(GAME);
  if (!game) throw new Error('game service missing');
  return game;
}

afterEach(() => {
  uninstallFakeShell();
  TestBed.resetTestingModule();
});

describe('the game service', () => {
  it('should be missing in a plain browser', () => {
    expect(TestBed.inject(GAME)).toBeNull();
  });

  it('should answer the status, and reject with the command error', async () => {
    const shell = installFakeShell({ game_status: () => ({ installed: true, running: false }) });
    const game = gameService();
    await expect(game.status()).resolves.toEqual({ installed: true, running: false });
    expect(shell.invoke).toHaveBeenCalledWith('game_status', undefined);
    shell.invoke.mockImplementationOnce(() => Promise.reject('no steam'));
    await expect(game.status()).rejects.toBe('no steam');
  });

  it('should open the store page through the back end and reject with its text', async () => {
    const shell = installFakeShell({ game_store_open: () => null });
    const game = gameService();
    await expect(game.openStore()).resolves.toBeUndefined();
    expect(shell.invoke).toHaveBeenCalledWith('game_store_open', undefined);
    shell.invoke.mockImplementationOnce(() => Promise.reject('not a web page'));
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
    shell.confirm();
    await flush();
    shell.emit('game-running', true);
    shell.emit('game-running', false);
    stop();
    shell.emit('game-running', true);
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
    shell.confirm();
    await flush();
    shell.emit('game-running', true);
    expect(shell.unlisten).toHaveBeenCalledTimes(1);
    expect(seen).toEqual([]);
  });
});

describe('a launch', () => {
  const close = { step: 'close', state: 'running' } as const;

  it('should follow the steps before it asks, pass them on, and stop once the game has started', async () => {
    let following = -1;
    const shell = installFakeShell({
      game_launch: () => {
        following = shell.listeners('game-launch-step');
        shell.emit('game-launch-step', close);
        return null;
      },
    });
    const seen: unknown[] = [];
    const launched = gameService().launch((s) => seen.push(s));
    await flush();
    // The shell hasn't confirmed the subscription yet: the command must wait.
    expect(shell.argsOf('game_launch')).toEqual([]);
    shell.confirm('game-launch-step');
    await launched;
    expect(following).toBe(1);
    expect(seen).toEqual([close]);
    expect(shell.unlisten).toHaveBeenCalledWith('game-launch-step');
    expect(shell.listeners('game-launch-step')).toBe(0);
  });

  it('should stop following and reject with the command error when the launch fails', async () => {
    const shell = installFakeShell(
      {
        game_launch: () => {
          throw 'game_not_started';
        },
      },
      { autoConfirm: true },
    );
    await expect(gameService().launch(() => {})).rejects.toBe('game_not_started');
    expect(shell.listeners('game-launch-step')).toBe(0);
  });

  it('should say "Command game_launch not found" while the back end has no launch', async () => {
    const shell = installFakeShell({}, { autoConfirm: true });
    await expect(gameService().launch(() => {})).rejects.toBe('Command game_launch not found');
    expect(shell.listeners('game-launch-step')).toBe(0);
  });
});
