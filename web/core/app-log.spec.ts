import { HttpErrorResponse } from '@angular/common/http';
import { describe, expect, it, vi } from 'vitest';

import { AppLog, describeArgument, forwardConsole } from './app-log';

function fakeConsole() {
  return { log: vi.fn(), info: vi.fn(), debug: vi.fn(), warn: vi.fn(), error: vi.fn() } as unknown as Console;
}

describe('console forwarding', () => {
  it('should send warnings and errors as one message and leave the rest local', () => {
    const lines: [string, string][] = [];
    const log: AppLog = { write: (l, m) => lines.push([l, m]), save: async () => null };
    const c = fakeConsole();
    const originalWarn = c.warn;
    forwardConsole(log, c);
    forwardConsole(log, c);
    c.warn('a', 2, { x: 1 });
    c.log('local');
    c.info('local');
    c.debug('local');
    expect(originalWarn).toHaveBeenCalledWith('a', 2, { x: 1 });
    expect(lines).toEqual([['warn', 'a 2 {"x":1}']]);
  });

  it('should describe values as the log shows them', () => {
    const cyclic: Record<string, unknown> = {};
    cyclic['self'] = cyclic;
    const withStack = new Error('boom');
    const noStack = new TypeError('bad');
    noStack.stack = 'at somewhere';
    expect(describeArgument(withStack)).toBe(withStack.stack);
    expect(describeArgument(noStack)).toBe('TypeError: bad\nat somewhere');
    expect(describeArgument(undefined)).toBe('undefined');
    expect(describeArgument(cyclic)).toBe('[object Object]');
    expect(describeArgument('text')).toBe('text');
  });

  it('should tell a failure that is no Error by its name and message, on one line', () => {
    const offline = new HttpErrorResponse({ status: 0, statusText: 'Unknown Error', url: 'http://127.0.0.1:18765/api/events' });
    const lines: [string, string][] = [];
    const c = fakeConsole();
    forwardConsole({ write: (l, m) => lines.push([l, m]), save: async () => null }, c);
    c.warn("Couldn't send a usage event.", offline);
    expect(lines).toEqual([
      ['warn', "Couldn't send a usage event. HttpErrorResponse: Http failure response for http://127.0.0.1:18765/api/events: 0 Unknown Error"],
    ]);
    expect(describeArgument({ message: 'no answer' })).toBe('no answer');
    // Records that merely have such fields, or an empty message, are shown whole.
    expect(describeArgument({ name: 3, message: 'x' })).toBe('{"name":3,"message":"x"}');
    expect(describeArgument({ message: '' })).toBe('{"message":""}');
  });
});
