import { afterEach, describe, expect, it, vi } from 'vitest';

import { Channel, invoke, listen, runsInShell, subscribe, windowLabel } from './bridge';

type Handler = (e: { event: string; payload: unknown }) => void;

/** As the shell's bridge has it: toJSON names the channel and notes that the call uses it. */
class FakeChannel {
  static sent: number[] = [];
  static next = 1;
  readonly id = FakeChannel.next++;
  onmessage: ((data: unknown) => void) | null;
  onend: (() => void) | null = null;
  constructor(onmessage?: (data: unknown) => void) {
    this.onmessage = onmessage ?? null;
  }
  toJSON() {
    FakeChannel.sent.push(this.id);
    return '__channel__:' + this.id;
  }
}

function installFakeShell() {
  FakeChannel.sent = [];
  FakeChannel.next = 1;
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
    Channel: FakeChannel,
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

describe('Channel', () => {
  it('should travel in the arguments as the bridge reference and hand on messages and the end', () => {
    installFakeShell();
    const seen: unknown[] = [];
    let ended = false;
    const channel = new Channel<number>(
      (m) => seen.push(m),
      () => (ended = true),
    );
    expect(JSON.stringify({ steps: channel, name: 'x' })).toBe(
      '{"steps":"__channel__:1","name":"x"}',
    );
    expect(FakeChannel.sent).toEqual([1]);
    const inner = (
      channel as unknown as { inner: { onmessage: (d: unknown) => void; onend: () => void } }
    ).inner;
    inner.onmessage(7);
    inner.onend();
    expect(seen).toEqual([7]);
    expect(ended).toBe(true);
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

describe('subscribe', () => {
  it('should say it is installed once the shell confirms, and end it on stop', async () => {
    const shell = installFakeShell();
    const seen: unknown[] = [];
    const subscription = subscribe('levels-changed', (p) => seen.push(p));
    let installed: boolean | null = null;
    void subscription.installed.then((v) => (installed = v));
    await Promise.resolve();
    expect(installed).toBeNull();
    shell.confirm();
    await expect(subscription.installed).resolves.toBe(true);
    shell.handlers[0]({ event: 'levels-changed', payload: null });
    subscription.stop();
    subscription.stop();
    shell.handlers[0]({ event: 'levels-changed', payload: null });
    expect(seen).toEqual([null]);
    expect(shell.unlisten).toHaveBeenCalledTimes(1);
  });

  it('should answer false for a subscription stopped before the confirmation, and still end it', async () => {
    const shell = installFakeShell();
    const subscription = subscribe('levels-changed', () => {});
    subscription.stop();
    shell.confirm();
    await expect(subscription.installed).resolves.toBe(false);
    expect(shell.unlisten).toHaveBeenCalledTimes(1);
  });

  it('should answer false with a warning when the shell refuses the subscription', async () => {
    const shell = installFakeShell();
    shell.fake.listen.mockImplementationOnce(() => Promise.reject('no such event'));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    try {
      await expect(subscribe('nothing', () => {}).installed).resolves.toBe(false);
      expect(warn).toHaveBeenCalledWith("Couldn't listen to nothing.", 'no such event');
    } finally {
      warn.mockRestore();
    }
  });
});
