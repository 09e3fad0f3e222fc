import { InjectionToken } from '@angular/core';

import { invoke, runsInShell } from './bridge';

export type LogLevel = 'info' | 'warn' | 'error';

/** The application's log as pages reach it. */
export interface AppLog {
  /** Sends one line to the back end's log and returns at once; a failure is dropped. */
  write(level: LogLevel, message: string): void;
  /** Zips the logs into a folder the user picks: the archive's name, or null when cancelled. */
  save(title: string): Promise<string | null>;
}

/** The app log inside the shell; null in a plain browser. */
export const APP_LOG = new InjectionToken<AppLog | null>('app log', {
  providedIn: 'root',
  factory: () => (runsInShell() ? nativeAppLog() : null),
});

function nativeAppLog(): AppLog {
  return {
    write(level, message) {
      // A failed line must not become a console error: that would be forwarded again.
      invoke('log_page', { level, message }).catch(() => {});
    },
    save(title) {
      return invoke<string | null>('logs_save', { title });
    },
  };
}

const FORWARDED = Symbol('forwarded to the app log');

function isFailure(value: unknown): value is { name?: string; message: string } {
  if (typeof value !== 'object' || value === null) return false;
  const { name, message } = value as { name?: unknown; message?: unknown };
  return typeof message === 'string' && message !== '' && (name === undefined || typeof name === 'string');
}

/** One console argument as log text. */
export function describeArgument(value: unknown): string {
  if (value instanceof Error) {
    const stack = value.stack ?? '';
    if (stack && stack.includes(value.message)) return stack;
    return `${value.name}: ${value.message}` + (stack ? `\n${stack}` : '');
  }
  if (typeof value === 'string') return value;
  // A failure that is no Error (the HTTP client's HttpErrorResponse, for one)
  // is told by its name and message, not as every field it holds.
  if (isFailure(value)) return value.name ? `${value.name}: ${value.message}` : value.message;
  try {
    const json = JSON.stringify(value);
    return json === undefined ? String(value) : json;
  } catch {
    return String(value);
  }
}

/** Sends the console's warnings and errors to the app log too; installed at most once per console. */
export function forwardConsole(log: AppLog, target: Console = console): void {
  const marked = target as Console & { [FORWARDED]?: true };
  if (marked[FORWARDED]) return;
  marked[FORWARDED] = true;
  for (const level of ['warn', 'error'] as const) {
    const original = target[level].bind(target);
    target[level] = (...args: unknown[]) => {
      original(...args);
      try {
        log.write(level, args.map(describeArgument).join(' '));
      } catch {
        // Logging must never break the page.
      }
    };
  }
}
