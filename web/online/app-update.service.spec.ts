import { TestBed } from '@angular/core/testing';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { AppUpdateService } from './app-update.service';
import { UPDATES, UpdateInfo, UpdatesService } from './updates';

const INFO: UpdateInfo = { version: '0.2.0', currentVersion: '0.1.1', releases: [] };

function service(check: () => Promise<UpdateInfo | null>) {
  const updates = { check: vi.fn(check) };
  TestBed.configureTestingModule({
    providers: [{ provide: UPDATES, useValue: updates as unknown as UpdatesService }],
  });
  return { updates, app: TestBed.inject(AppUpdateService) };
}

describe('the app update service', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    localStorage.clear();
  });

  it('should check once per run and share that check', async () => {
    const { updates, app } = service(async () => INFO);
    const first = app.check();
    expect(app.checking()).toBe(true);
    expect(app.check()).toBe(first);
    await first;
    await app.check();
    expect(updates.check).toHaveBeenCalledTimes(1);
    expect(app.checking()).toBe(false);
    expect(app.available()).toEqual(INFO);
  });

  it('should leave a failed first check to the back end, which logs it with its reason', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { app } = service(async () => Promise.reject('offline'));
    await app.check();
    expect(error).not.toHaveBeenCalled();
    expect(app.available()).toBeNull();
    expect(app.checking()).toBe(false);
  });

  it('should wait for a running first check, and check again when it found nothing', async () => {
    let answer!: (info: UpdateInfo | null) => void;
    const { updates, app } = service(() => new Promise((r) => (answer = r)));
    void app.check();
    const now = app.checkNow();
    answer(INFO);
    expect(await now).toEqual(INFO);
    expect(updates.check).toHaveBeenCalledTimes(1);

    updates.check.mockImplementation(async () => null);
    expect(await app.checkNow()).toBeNull();
    expect(app.available()).toBeNull();
    updates.check.mockImplementation(async () => Promise.reject('offline'));
    await expect(app.checkNow()).rejects.toBe('offline');
  });

  it('should remember the version seen', () => {
    const { app } = service(async () => null);
    expect(app.seen('0.2.0')).toBe(false);
    app.markSeen('0.2.0');
    expect(localStorage.getItem('vqz.updateSeen')).toBe('0.2.0');
    expect(app.seen('0.2.0')).toBe(true);
    expect(app.seen('0.2.1')).toBe(false);
  });
});

describe('the app update service in a browser', () => {
  it('should have nothing to check', async () => {
    TestBed.configureTestingModule({ providers: [{ provide: UPDATES, useValue: null }] });
    const app = TestBed.inject(AppUpdateService);
    await app.check();
    expect(await app.checkNow()).toBeNull();
  });
});
