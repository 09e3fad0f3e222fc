import { TestBed } from '@angular/core/testing';
import { afterEach, describe, expect, it } from 'vitest';

import { NATIVE_THEME, Appearance } from '../core/appearance';
import { installFakeShell, uninstallFakeShell } from '../testing/fake-shell';
import { OPEN_LEVEL_EDITOR } from './editor-windows';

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
});

// The frame colour needs computed styles, which only a real page has.
describe('opening a level editor', () => {
  it.each<[string, string | null]>([
    ['auto', null],
    ['light', 'light'],
    ['dark', 'dark'],
  ])(
    'should send the frame colour, "New level" and the %s preference as %s',
    async (choice, theme) => {
      const shell = installFakeShell({ open_level_editor: () => null });
      localStorage.setItem('vqz.appearance', choice);
      setUp();
      document.documentElement.style.setProperty('--app-frame', 'rgb(1, 2, 3)');
      const open = TestBed.inject(OPEN_LEVEL_EDITOR);
      expect(TestBed.inject(Appearance).preference()).toBe(choice);
      await open(id);
      await open();
      expect(shell.argsOf('open_level_editor')).toEqual([
        { levelId: id, newLevelName: 'New level', background: [1, 2, 3], theme },
        { levelId: null, newLevelName: 'New level', background: [1, 2, 3], theme },
      ]);
    },
  );
});
