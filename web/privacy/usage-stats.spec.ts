import { TestBed } from '@angular/core/testing';
import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { MatSnackBar } from '@angular/material/snack-bar';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { APP_LOG } from '../core/app-log';
import { API_URL } from '../online/api-url';
import { SEND_USAGE_EVENT, UsageEvent, UsageStats } from './usage-stats';

describe('UsageStats', () => {
  let sent: UsageEvent[];
  let lines: string[];
  let snacks: string[];

  function make(send: ((e: UsageEvent) => Promise<void>) | null = async (e) => void sent.push(e)) {
    TestBed.configureTestingModule({
      providers: [
        { provide: SEND_USAGE_EVENT, useValue: send },
        { provide: APP_LOG, useValue: { write: (_l: string, m: string) => lines.push(m), save: async () => null } },
        { provide: MatSnackBar, useValue: { open: (m: string) => snacks.push(m) } },
      ],
    });
    return TestBed.inject(UsageStats);
  }

  beforeEach(() => {
    sent = [];
    lines = [];
    snacks = [];
  });

  afterEach(() => {
    localStorage.clear();
    vi.restoreAllMocks();
  });

  it('should send exactly the three fields while counting is on', () => {
    const stats = make();
    stats.levelMade('new');
    stats.levelMade('import');
    expect(sent).toEqual([
      { event: 'level_created', how: 'new', app: '0.1.1' },
      { event: 'level_created', how: 'import', app: '0.1.1' },
    ]);
  });

  it('should send nothing after an opt-out, in this window or another', () => {
    const stats = make();
    stats.set(false);
    stats.levelMade('duplicate');
    expect(sent).toEqual([]);
    stats.set(true);
    expect(lines).toEqual(['level statistics off (opted out)', 'level statistics on (opted in)']);
    localStorage.setItem('vqz.usageStats', 'off');
    window.dispatchEvent(new StorageEvent('storage', { key: 'vqz.usageStats' }));
    expect(stats.enabled()).toBe(false);
    stats.levelMade('new');
    expect(sent).toEqual([]);
  });

  it('should count "OFF" as on, since only "off" opts out', () => {
    localStorage.setItem('vqz.usageStats', 'OFF');
    const stats = make();
    expect(stats.enabled()).toBe(true);
  });

  it('should hold an opt-out that could not be stored, and say so', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    const stats = make();
    stats.set(false);
    expect(snacks.length).toBe(1);
    stats.levelMade('new');
    expect(sent).toEqual([]);
  });

  it('should warn about a failed send and never send in a plain browser', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const stats = make(async () => Promise.reject(new Error('offline')));
    stats.levelMade('new');
    await vi.waitFor(() => expect(warn).toHaveBeenCalledWith("Couldn't send a usage event.", expect.any(Error)));
    TestBed.resetTestingModule();
    const plain = make(null);
    plain.levelMade('new');
    expect(sent).toEqual([]);
  });
});

describe('the usage event request', () => {
  afterEach(() => {
    delete (globalThis as Record<string, unknown>)['__TESSALOOM__'];
    TestBed.resetTestingModule();
  });

  it('should post the bare event to /api/events and end with the answer', async () => {
    (globalThis as Record<string, unknown>)['__TESSALOOM__'] = { label: 'main' };
    TestBed.configureTestingModule({
      providers: [
        provideHttpClient(),
        provideHttpClientTesting(),
        { provide: API_URL, useValue: 'https://api.example.test' },
      ],
    });
    const send = TestBed.inject(SEND_USAGE_EVENT)!;
    const http = TestBed.inject(HttpTestingController);
    const event: UsageEvent = { event: 'level_created', how: 'duplicate', app: '0.1.1' };

    const done = send(event);
    const request = http.expectOne('https://api.example.test/api/events');
    expect(request.request.method).toBe('POST');
    expect(request.request.body).toEqual(event);
    expect(request.request.headers.has('Authorization')).toBe(false);
    request.flush('');
    await expect(done).resolves.toBeUndefined();

    const failed = send(event);
    http.expectOne('https://api.example.test/api/events').error(new ProgressEvent('offline'));
    await expect(failed).rejects.toBe('no answer from https://api.example.test/api/events');
    http.verify();
  });
});
