import { TestBed } from '@angular/core/testing';
import { afterEach, describe, expect, it } from 'vitest';

import { installFakeShell, uninstallFakeShell } from '../testing/fake-shell';
import { BackupNotFound, GameBusy, SaveMixed } from './save-backup-errors';
import { SAVE_BACKUPS, backupTime, type SaveBackup, type SaveBackupsService } from './save-backups';

const row: SaveBackup = {
  name: '2031-04-07T18-05-09Z',
  created: '2031-04-07T18:05:09Z',
  progress: { solved: 7, custom: 0 },
  clean: true,
};

function service(): SaveBackupsService {
  const backups = TestBed.inject(SAVE_BACKUPS);
  if (!backups) throw new Error('save backups service missing');
  return backups;
}

afterEach(() => {
  uninstallFakeShell();
  TestBed.resetTestingModule();
});

describe('the save backups service', () => {
  it('should be missing in a plain browser', () => {
    expect(TestBed.inject(SAVE_BACKUPS)).toBeNull();
  });

  it('should list the backups and open their folder through the back end', async () => {
    const shell = installFakeShell({ save_backups: () => [row], save_backups_open: () => null });
    await expect(service().list()).resolves.toEqual([row]);
    await expect(service().openFolder()).resolves.toBeUndefined();
    expect(shell.argsOf('save_backups')).toEqual([undefined]);
    expect(shell.argsOf('save_backups_open')).toEqual([undefined]);
    shell.answer('save_backups_open', () => Promise.reject('not a folder'));
    await expect(service().openFolder()).rejects.toBe('not a folder');
  });

  it('should restore by name over a channel whose steps reach the callback in order', async () => {
    let sent: unknown;
    const shell = installFakeShell({
      save_restore: (args) => {
        sent = JSON.parse(JSON.stringify(args));
        const steps = shell.channelIn(args, 'steps');
        steps.send('close');
        steps.send('restore');
        return null;
      },
    });
    const seen: string[] = [];
    await service().restore(row.name, (s) => seen.push(s));
    expect(sent).toEqual({ name: row.name, steps: '__channel__:' + shell.channels[0].id });
    expect(seen).toEqual(['close', 'restore']);
  });

  it.each<[string, new () => Error, string]>([
    ['backup_not_found', BackupNotFound, 'there is no such backup'],
    ['game_busy', GameBusy, 'the game is being started'],
    ['save_partly_restored', SaveMixed, 'the save may be partly restored'],
  ])('should turn "%s" into %o', async (code, kind, message) => {
    installFakeShell({ save_restore: () => Promise.reject(code) });
    const failure = await service()
      .restore(row.name, () => {})
      .catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(kind);
    expect(failure).toMatchObject({ name: kind.name, message });
  });

  it.each(['no user folder', "the copy isn't as it was taken", 'Command save_restore not found'])(
    'should pass "%s" on unchanged',
    async (text) => {
      installFakeShell({ save_restore: () => Promise.reject(text) });
      await expect(service().restore(row.name, () => {})).rejects.toBe(text);
    },
  );
});

describe("a backup's time", () => {
  // The row's time is UTC; what is shown is the local clock's reading of it.
  const local = new Date('2031-04-07T18:05:09Z');
  const hh = String(local.getHours()).padStart(2, '0');
  const h12 = local.getHours() % 12 || 12;
  const half = local.getHours() < 12 ? 'AM' : 'PM';

  it.each([
    ['en-GB', `${local.getDate()} Apr 2031, ${hh}:05`],
    ['en-US', `Apr ${local.getDate()}, 2031, ${h12}:05\u202f${half}`],
  ])('should write it in %s as "%s": medium date, short time, local time zone', (locale, text) => {
    expect(backupTime(row, locale).replace(/ (?=[AP]M)/, '\u202f')).toBe(text);
  });
});
