/**
 * A stand-in for the shell's bridge object in unit tests: commands answer
 * from a table (or "Command … not found", as the shell says), subscriptions
 * wait for the test to confirm them, events and channel messages are sent by
 * the test.
 */
import { vi } from 'vitest';

type EventHandler = (e: { event: string; payload: unknown }) => void;

/** A command's answer: a value or a promise; a throw or a rejection becomes the command's error. */
export type CommandAnswer = (args: unknown) => unknown;

interface Subscription {
  readonly event: string;
  readonly handler: EventHandler;
  confirmed: boolean;
  removed: boolean;
  confirm: () => void;
}

/** A page-side channel as the shell's bridge makes it; the test sends its messages and its end. */
export class FakeChannel {
  static made: FakeChannel[] = [];
  private static next = 1;
  readonly id = FakeChannel.next++;
  onend: (() => void) | null = null;
  constructor(public onmessage: ((data: unknown) => void) | null = null) {
    FakeChannel.made.push(this);
  }
  toJSON() {
    return '__channel__:' + this.id;
  }
  /** Delivers a message as the back end would. */
  send(data: unknown): void {
    this.onmessage?.(data);
  }
  /** Delivers the back end's end mark. */
  end(): void {
    this.onend?.();
  }
}

export interface FakeShellOptions {
  label?: string;
  /** Confirm every subscription at once instead of waiting for `confirm`. */
  autoConfirm?: boolean;
}

export type FakeShell = ReturnType<typeof installFakeShell>;

/** Puts a fake bridge where the shell puts its own; `uninstallFakeShell` takes it away. */
export function installFakeShell(
  answers: Record<string, CommandAnswer> = {},
  options: FakeShellOptions = {},
) {
  const subscriptions: Subscription[] = [];
  FakeChannel.made = [];
  const invoke = vi.fn(async (cmd: string, args?: unknown): Promise<unknown> => {
    if (!Object.hasOwn(answers, cmd)) throw `Command ${cmd} not found`;
    return answers[cmd](args);
  });
  const unlisten = vi.fn(async (_event: string) => {});
  const listen = vi.fn((event: string, handler: EventHandler) => {
    return new Promise<() => Promise<void>>((resolve) => {
      const subscription: Subscription = {
        event,
        handler,
        confirmed: false,
        removed: false,
        confirm: () => {
          subscription.confirmed = true;
          resolve(async () => {
            subscription.removed = true;
            await unlisten(event);
          });
        },
      };
      subscriptions.push(subscription);
      if (options.autoConfirm) subscription.confirm();
    });
  });
  const bridge = { label: options.label ?? 'main', invoke, listen, Channel: FakeChannel };
  (globalThis as Record<string, unknown>)['__TESSALOOM__'] = bridge;

  return {
    bridge,
    invoke,
    listen,
    /** Called with the event's name each time a confirmed subscription is ended. */
    unlisten,
    /** Sets or replaces a command's answer. */
    answer(cmd: string, fn: CommandAnswer) {
      answers[cmd] = fn;
    },
    /** The arguments of every call of a command, in order. */
    argsOf(cmd: string): unknown[] {
      return invoke.mock.calls.filter(([c]) => c === cmd).map(([, args]) => args);
    },
    /** Confirms the waiting subscriptions, of one event or all. */
    confirm(event?: string) {
      for (const s of subscriptions)
        if (!s.confirmed && (event === undefined || s.event === event)) s.confirm();
    },
    /** Sends an event to every subscription that hasn't been ended, confirmed or not. */
    emit(event: string, payload: unknown = null) {
      for (const s of [...subscriptions])
        if (s.event === event && !s.removed) s.handler({ event, payload });
    },
    /** How many subscriptions of the event haven't been ended. */
    listeners(event: string): number {
      return subscriptions.filter((s) => s.event === event && !s.removed).length;
    },
    channels: FakeChannel.made,
    /**
     * The channel a command received as its argument `key`, so an answer can
     * send messages before it settles, or after.
     */
    channelIn(args: unknown, key: string): FakeChannel {
      const ref = JSON.parse(JSON.stringify((args as Record<string, unknown>)[key]));
      const channel = FakeChannel.made.find((c) => c.toJSON() === ref);
      if (!channel) throw new Error(`fake shell: no channel in the argument ${key}`);
      return channel;
    },
  };
}

export function uninstallFakeShell(): void {
  delete (globalThis as Record<string, unknown>)['__TESSALOOM__'];
}

/** Lets pending promise callbacks run. */
export async function flushPromises(rounds = 10): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve();
}
