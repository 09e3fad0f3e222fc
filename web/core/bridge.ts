/**
 * The bridge client: the only code that touches the objects the shell puts
 * into a hosted page. Everything else calls `invoke`, `listen` and `Channel`
 * from here, and asks `runsInShell` before choosing a native service.
 */

/** What the shell injects into every page it hosts. */
interface ShellBridge {
  readonly label: string;
  invoke(cmd: string, args?: unknown): Promise<unknown>;
  listen(
    event: string,
    handler: (e: { event: string; payload: unknown }) => void,
  ): Promise<() => Promise<void>>;
  readonly Channel: new (onmessage?: (data: unknown) => void) => ShellChannel;
  queueKeyMark(): Promise<number>;
  keyMarkTaken(mark: number): Promise<void>;
}

interface ShellChannel {
  readonly id: number;
  onmessage: ((data: unknown) => void) | null;
  onend: (() => void) | null;
  /** The channel's reference in a command's arguments; also tells the shell the call uses it. */
  toJSON(): unknown;
}

function shellBridge(): ShellBridge | undefined {
  return (globalThis as { __TESSALOOM__?: ShellBridge }).__TESSALOOM__;
}

/** True when the page is hosted by the application's shell, false in a plain browser. */
export function runsInShell(): boolean {
  return shellBridge() !== undefined;
}

function requireBridge(): ShellBridge {
  const bridge = shellBridge();
  if (!bridge) throw new Error('bridge: the page is not hosted by the application shell');
  return bridge;
}

/** The label of the window that hosts the page ("main", "level-editor-1" ...). */
export function windowLabel(): string {
  return requireBridge().label;
}

/**
 * Marks the shell queues behind the keys it has handed the page's window: the
 * page is handed its keys one at a time, in order, so once it has taken a
 * mark it has taken every key before it.
 */
export interface KeyMarks {
  /** Queues a mark behind the keys the window has got so far; answers its number. */
  queue(): Promise<number>;
  /** Resolves once the page has taken mark `mark` (or one queued after it). */
  taken(mark: number): Promise<void>;
}

/** The window's key marks; null in a plain browser. */
export function keyMarks(): KeyMarks | null {
  const bridge = shellBridge();
  if (!bridge) return null;
  return { queue: () => bridge.queueKeyMark(), taken: (mark) => bridge.keyMarkTaken(mark) };
}

/**
 * Calls a back-end command with named JSON arguments (or raw bytes). Resolves
 * with its result; rejects with the command's error text.
 */
export function invoke<T = unknown>(
  cmd: string,
  args?: Record<string, unknown> | Uint8Array,
): Promise<T> {
  return requireBridge().invoke(cmd, args) as Promise<T>;
}

/** A subscription to a back-end event, usable at once, that tells when the shell has it in place. */
export interface Subscription {
  /** Ends the subscription; one stopped before the shell confirmed it ends once it is confirmed. */
  stop(): void;
  /**
   * Resolves once the shell has confirmed the subscription: true while it is
   * still wanted, false when it was stopped first or couldn't be made.
   */
  readonly installed: Promise<boolean>;
}

/**
 * Listens to a back-end event and says when the listener is in place, for
 * callers that must not miss a change made while it was being installed.
 */
export function subscribe<T = unknown>(event: string, handler: (payload: T) => void): Subscription {
  let stopped = false;
  let unlisten: (() => Promise<void>) | null = null;
  const installed = requireBridge()
    .listen(event, (e) => {
      if (!stopped) handler(e.payload as T);
    })
    .then(
      (fn) => {
        unlisten = fn;
        if (stopped) void fn().catch(() => {});
        return !stopped;
      },
      (e) => {
        console.warn(`Couldn't listen to ${event}.`, e);
        return false;
      },
    );
  return {
    stop() {
      if (stopped) return;
      stopped = true;
      if (unlisten) void unlisten().catch(() => {});
    },
    installed,
  };
}

/**
 * Listens to a back-end event. Answers at once with a stop function; a stop
 * before the shell has confirmed the subscription ends it once it is confirmed.
 */
export function listen<T = unknown>(event: string, handler: (payload: T) => void): () => void {
  return subscribe(event, handler).stop;
}

/** A per-call channel: pass it as an argument, receive its messages in order, then its end. */
export class Channel<T = unknown> {
  private readonly inner: ShellChannel;

  constructor(onmessage: (data: T) => void, onend?: () => void) {
    const bridge = requireBridge();
    this.inner = new bridge.Channel((data) => onmessage(data as T));
    this.inner.onend = onend ?? null;
  }

  /**
   * How the channel travels inside a command's JSON arguments. JSON.stringify
   * calls toJSON only once per value, so the shell's own reference is asked
   * for here rather than handing back the shell's object.
   */
  toJSON(): unknown {
    return this.inner.toJSON();
  }
}
