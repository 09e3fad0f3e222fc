import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { AccountService } from '../online/account';
import { App } from './app';
import { APP_LOG, AppLog } from './app-log';
import { Appearance } from './appearance';

describe('the root component', () => {
  let created: string[];
  let lines: string[];

  afterEach(() => {
    TestBed.resetTestingModule();
    vi.restoreAllMocks();
  });

  const made = (name: string) => {
    created.push(name);
    return {};
  };

  function start(log: AppLog | null) {
    TestBed.configureTestingModule({
      providers: [
        provideRouter([]),
        { provide: APP_LOG, useValue: log },
        { provide: Appearance, useFactory: () => made('appearance') },
        { provide: AccountService, useFactory: () => made('session') },
      ],
    });
    return TestBed.createComponent(App);
  }

  it('should create the theme and the session without touching the console in a plain browser', () => {
    created = [];
    const warn = console.warn;
    start(null);
    expect(created.sort()).toEqual(['appearance', 'session']);
    expect(console.warn).toBe(warn);
  });

  it('should forward the console to the log once, however often it is created', () => {
    created = [];
    lines = [];
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const log: AppLog = { write: (_l, m) => lines.push(m), save: async () => null };
    start(log);
    TestBed.resetTestingModule();
    start(log);
    expect(created.sort()).toEqual(['appearance', 'appearance', 'session', 'session']);
    console.warn("Couldn't send a usage event.");
    expect(warn).toHaveBeenCalledTimes(1);
    expect(lines).toEqual(["Couldn't send a usage event."]);
  });
});
