import { ApplicationRef } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MatIconRegistry } from '@angular/material/icon';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { describeArgument } from './app-log';
import { appConfig } from './app.config';

afterEach(() => {
  TestBed.resetTestingModule();
  vi.restoreAllMocks();
});

function start() {
  // As in the running app: errors go to the error handler rather than failing the test.
  TestBed.configureTestingModule({ providers: appConfig.providers, rethrowApplicationErrors: false });
  TestBed.inject(ApplicationRef);
}

describe('uncaught errors', () => {
  it('should hand them to the error handler, which writes "ERROR" and the error, without the browser reporting them', () => {
    // The console's warnings and errors reach the log through its forwarding
    // (app-log.spec.ts); the console object is shared between test files, so
    // this test looks at what the error handler writes to it.
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    start();

    const thrown = new Error('boom');
    const event = new ErrorEvent('error', { error: thrown, message: 'boom', cancelable: true });
    window.dispatchEvent(event);

    expect(event.defaultPrevented).toBe(true);
    expect(error).toHaveBeenCalledWith('ERROR', thrown);
    expect(error.mock.calls[0].map(describeArgument).join(' ')).toBe(`ERROR ${describeArgument(thrown)}`);
  });

  it("should make an error of an error event's message when it carries none", () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    start();
    const event = new ErrorEvent('error', { message: 'Script error.', cancelable: true });
    window.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    const [first, handed] = error.mock.calls[0];
    expect(first).toBe('ERROR');
    expect(handed).toBeInstanceOf(Error);
    expect((handed as Error).message).toContain('Script error.');
  });

  it('should hand an unhandled rejection its reason', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    start();
    const event = Object.assign(new Event('unhandledrejection', { cancelable: true }), { reason: 'game_busy' });
    window.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    expect(error).toHaveBeenCalledWith('ERROR', 'game_busy');
  });
});

describe('icons', () => {
  it('should draw every icon with the rounded symbols font', () => {
    start();
    expect(TestBed.inject(MatIconRegistry).getDefaultFontSetClass()).toEqual(['material-symbols-rounded']);
  });
});
