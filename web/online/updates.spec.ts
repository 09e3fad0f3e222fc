import { describe, expect, it } from 'vitest';

import { UpdateError, installError } from './updates';

describe('the install refusals', () => {
  it.each([
    ['editors_open', 'EditorsOpen'],
    ['game_busy', 'GameBusy'],
    ['bad_signature', 'BadSignature'],
    ['download_failed', 'DownloadFailed'],
    ['program_folder_unwritable', 'FolderUnwritable'],
    ['program_folder_read_only', 'FolderReadOnly'],
    ['install_under_way', 'InstallUnderWay'],
  ])('should name %s as %s', (code, name) => {
    const failure = installError(code);
    expect(failure).toBeInstanceOf(UpdateError);
    expect((failure as UpdateError).name).toBe(name);
  });

  it('should pass any other failure on unchanged', () => {
    const other = new Error('gone');
    expect(installError("couldn't put the update in place: No space left on device")).toBe(
      "couldn't put the update in place: No space left on device",
    );
    expect(installError(other)).toBe(other);
    expect(installError('toString')).toBe('toString');
  });
});
