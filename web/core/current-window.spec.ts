import { afterEach, describe, expect, it, vi } from 'vitest';

import { flushPromises, installFakeShell, uninstallFakeShell } from '../testing/fake-shell';
import { desktopCurrentWindow } from './current-window';

afterEach(() => {
  uninstallFakeShell();
  vi.restoreAllMocks();
});

function setUp() {
  const shell = installFakeShell(
    { 'plugin:window|destroy': () => null, 'plugin:window|close': () => null },
    { label: 'level-editor-1', autoConfirm: true },
  );
  return { shell, window: desktopCurrentWindow() };
}

describe('the current window', () => {
  it('should end the window after a close request that no handler prevents', async () => {
    const { shell, window } = setUp();
    await window.onCloseRequested(() => {});
    shell.emit('window-close-requested');
    await flushPromises();
    expect(shell.argsOf('plugin:window|destroy')).toHaveLength(1);
  });

  it('should keep the window when a handler prevents the close, also after an await', async () => {
    const { shell, window } = setUp();
    await window.onCloseRequested(async (event) => {
      await Promise.resolve();
      event.preventDefault();
    });
    shell.emit('window-close-requested');
    await flushPromises();
    expect(shell.argsOf('plugin:window|destroy')).toHaveLength(0);
  });

  it('should hand the handler the key mark the request carries, or null for anything else', async () => {
    const { shell, window } = setUp();
    const marks: (number | null)[] = [];
    await window.onCloseRequested((event) => {
      marks.push(event.keyMark);
      event.preventDefault();
    });
    for (const payload of [
      { keyMark: 12 },
      null,
      { keyMark: '12' },
      { keyMark: 0 },
      { keyMark: 1.5 },
    ])
      shell.emit('window-close-requested', payload);
    await flushPromises();
    expect(marks).toEqual([12, null, null, null, null]);
  });

  it('should stop hearing close requests once stopped', async () => {
    const { shell, window } = setUp();
    const handler = vi.fn();
    const stop = await window.onCloseRequested(handler);
    stop();
    shell.emit('window-close-requested');
    await flushPromises();
    expect(handler).not.toHaveBeenCalled();
    expect(shell.unlisten).toHaveBeenCalledWith('window-close-requested');
  });

  it('should log a failed end of the window', async () => {
    const { shell, window } = setUp();
    shell.answer('plugin:window|destroy', () => {
      throw 'gone';
    });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await window.onCloseRequested(() => {});
    shell.emit('window-close-requested');
    await flushPromises();
    expect(error).toHaveBeenCalledWith("Couldn't close the window.", 'gone');
  });

  it('should ask the shell to close and to end the window', async () => {
    const { shell, window } = setUp();
    await window.close();
    await window.destroy();
    expect(shell.invoke.mock.calls.map(([cmd]) => cmd)).toEqual([
      'plugin:window|close',
      'plugin:window|destroy',
    ]);
  });
});
