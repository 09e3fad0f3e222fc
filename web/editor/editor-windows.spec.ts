import { TestBed } from '@angular/core/testing';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { NATIVE_THEME } from '../core/appearance';
import { flushPromises, installFakeShell, uninstallFakeShell } from '../testing/fake-shell';
import {
  EDITOR_HOLDS_LEVEL,
  HOME_ACTIVATED,
  LEVELS_IN_EDITORS,
  OPEN_LEVEL_EDITOR,
} from './editor-windows';

const id = '0190a1b2-c3d4-7e5f-8a6b-7c8d9e0f1a2b';

function setUp() {
  TestBed.configureTestingModule({
    providers: [{ provide: NATIVE_THEME, useValue: async () => {} }],
  });
}

afterEach(() => {
  uninstallFakeShell();
  TestBed.resetTestingModule();
  localStorage.clear();
  document.documentElement.style.removeProperty('--app-frame');
  vi.restoreAllMocks();
});

describe('opening a level editor', () => {
  it('should reject with the command text', async () => {
    installFakeShell({
      open_level_editor: () => {
        throw 'level_not_found';
      },
    });
    setUp();
    await expect(TestBed.inject(OPEN_LEVEL_EDITOR)(id)).rejects.toBe('level_not_found');
  });

  it('should open a new tab on the editor route in a plain browser', async () => {
    setUp();
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const openEditor = TestBed.inject(OPEN_LEVEL_EDITOR);
    await openEditor(id);
    await openEditor(null);
    expect(open.mock.calls).toEqual([
      [`/editor/${id}`, '_blank'],
      ['/editor', '_blank'],
    ]);
  });
});

describe('telling which level an editor holds', () => {
  it('should send the id and name inside the app', async () => {
    const shell = installFakeShell({ level_editor_saved: () => null });
    setUp();
    await TestBed.inject(EDITOR_HOLDS_LEVEL)(id, 'Castle');
    expect(shell.argsOf('level_editor_saved')).toEqual([{ id, name: 'Castle' }]);
  });

  it('should title the tab in a plain browser', async () => {
    setUp();
    await TestBed.inject(EDITOR_HOLDS_LEVEL)(id, 'Castle');
    expect(document.title).toBe('Castle - Tessaloom');
  });
});

describe('hearing that home was activated', () => {
  it('should call back on each event until stopped', async () => {
    const shell = installFakeShell();
    setUp();
    let calls = 0;
    const stop = TestBed.inject(HOME_ACTIVATED)(() => calls++);
    shell.confirm();
    await flushPromises();
    shell.emit('home-activated');
    shell.emit('home-activated');
    stop();
    shell.emit('home-activated');
    expect(calls).toBe(2);
  });

  it('should remove a listener stopped before it arrived', async () => {
    const shell = installFakeShell();
    setUp();
    let calls = 0;
    TestBed.inject(HOME_ACTIVATED)(() => calls++)();
    expect(shell.unlisten).not.toHaveBeenCalled();
    shell.confirm();
    await flushPromises();
    expect(shell.unlisten).toHaveBeenCalledWith('home-activated');
    shell.emit('home-activated');
    expect(calls).toBe(0);
  });

  it('should do nothing in a plain browser', () => {
    setUp();
    const stop = TestBed.inject(HOME_ACTIVATED)(() => {
      throw new Error('called');
    });
    expect(stop()).toBeUndefined();
  });
});

describe('watching the levels in editors', () => {
  it('should pass the open levels once the listener is in place, then every event', async () => {
    const shell = installFakeShell({ level_editors_open: () => [id] });
    setUp();
    const seen: ReadonlySet<string>[] = [];
    const stop = TestBed.inject(LEVELS_IN_EDITORS).watch((ids) => seen.push(ids));
    await flushPromises();
    expect(shell.argsOf('level_editors_open')).toEqual([]);
    shell.confirm();
    await flushPromises();
    shell.emit('level-editors-changed', []);
    expect(seen).toEqual([new Set([id]), new Set()]);
    stop();
    shell.emit('level-editors-changed', [id]);
    expect(seen).toHaveLength(2);
  });

  it('should let an event before the answer win', async () => {
    let answer!: (ids: string[]) => void;
    const shell = installFakeShell({
      level_editors_open: () => new Promise((resolve) => (answer = resolve)),
    });
    setUp();
    const seen: ReadonlySet<string>[] = [];
    TestBed.inject(LEVELS_IN_EDITORS).watch((ids) => seen.push(ids));
    shell.confirm();
    await flushPromises();
    shell.emit('level-editors-changed', ['b']);
    answer(['a']);
    await flushPromises();
    expect(seen).toEqual([new Set(['b'])]);
  });

  it('should neither ask nor call when stopped before the listener was in place', async () => {
    const shell = installFakeShell({ level_editors_open: () => [id] });
    setUp();
    const seen: unknown[] = [];
    TestBed.inject(LEVELS_IN_EDITORS).watch((ids) => seen.push(ids))();
    shell.confirm();
    await flushPromises();
    expect(shell.argsOf('level_editors_open')).toEqual([]);
    expect(shell.unlisten).toHaveBeenCalledTimes(1);
    expect(seen).toEqual([]);
  });

  it("should warn when the open levels can't be told, and still follow the events", async () => {
    const shell = installFakeShell();
    setUp();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const seen: ReadonlySet<string>[] = [];
    TestBed.inject(LEVELS_IN_EDITORS).watch((ids) => seen.push(ids));
    shell.confirm();
    await flushPromises();
    expect(warn).toHaveBeenCalledWith(
      "Couldn't tell which levels are open in editors.",
      'Command level_editors_open not found',
    );
    shell.emit('level-editors-changed', [id]);
    expect(seen).toEqual([new Set([id])]);
  });

  it('should do nothing in a plain browser', () => {
    setUp();
    expect(TestBed.inject(LEVELS_IN_EDITORS).watch(() => {})()).toBeUndefined();
  });
});
