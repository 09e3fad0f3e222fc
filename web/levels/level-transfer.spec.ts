import { afterEach, describe, expect, it, vi } from 'vitest';

import { installFakeShell, uninstallFakeShell } from '../testing/fake-shell';
import {
  MAX_PICKED_BYTES,
  browserTransfer,
  copyToClipboard,
  desktopTransfer,
  readChosenFile,
} from './level-transfer';

afterEach(() => {
  uninstallFakeShell();
  vi.restoreAllMocks();
});

describe('copying to the clipboard', () => {
  class Item {
    constructor(readonly items: Record<string, Promise<Blob>>) {}
  }

  it('should claim the clipboard at once with an item whose text comes later', async () => {
    let give: (text: string) => void = () => {};
    const text = new Promise<string>((resolve) => (give = resolve));
    const write = vi.fn(async (_items: Item[]) => {});
    const writeText = vi.fn();
    const done = copyToClipboard({ write, writeText } as unknown as Clipboard, text, Item as unknown as typeof ClipboardItem);
    expect(write).toHaveBeenCalledTimes(1);
    give('{"format": 2}\n');
    await done;
    const blob = await write.mock.calls[0][0][0].items['text/plain'];
    expect(await blob.text()).toBe('{"format": 2}\n');
    expect(writeText).not.toHaveBeenCalled();
  });

  it('should write the text once it is there without clipboard items', async () => {
    const writeText = vi.fn(async () => {});
    await copyToClipboard({ writeText } as unknown as Clipboard, Promise.resolve('text'), undefined);
    expect(writeText).toHaveBeenCalledWith('text');
  });

  it('should fail when the text does', async () => {
    const writeText = vi.fn(async () => {});
    await expect(copyToClipboard({ writeText } as unknown as Clipboard, Promise.reject('gone'), undefined)).rejects.toBe('gone');
    expect(writeText).not.toHaveBeenCalled();
  });
});

describe('reading a chosen file', () => {
  it.each([
    ['a small file', new File(['{"a":1}'], 'a.json'), { name: 'a.json', text: '{"a":1}' }],
    ['a file at the limit', new File([new Uint8Array(MAX_PICKED_BYTES)], 'full.json'), { name: 'full.json' }],
    ['a file over the limit', new File([new Uint8Array(MAX_PICKED_BYTES + 1)], 'big.json'), { name: 'big.json', error: 'too_large' }],
  ])('should read %s', async (_, file, expected) => {
    const picked = await readChosenFile(file);
    expect(picked).toMatchObject(expected);
    if (!('error' in expected)) expect(picked.error).toBeUndefined();
  });

  it('should take a read failure as unreadable', async () => {
    const file = new File(['x'], 'x.json');
    vi.spyOn(file, 'text').mockRejectedValue(new DOMException('gone', 'NotReadableError'));
    expect(await readChosenFile(file)).toEqual({ name: 'x.json', error: 'unreadable' });
  });
});

describe('the desktop transfer', () => {
  it('should save and pick through the level file commands', async () => {
    const shell = installFakeShell({ level_save_file: () => true, level_files_pick: () => [{ name: 'a.json', text: '{}' }] });
    const transfer = desktopTransfer(document);
    const texts = { title: 'Save level', kind: 'Level (JSON)' };
    expect(await transfer.saveFile('{}\n', 'yard.json', texts)).toBe(true);
    expect(shell.argsOf('level_save_file')).toEqual([{ fileName: 'yard.json', title: 'Save level', kind: 'Level (JSON)', text: '{}\n' }]);
    expect(await transfer.pickFiles({ title: 'Import levels', kind: 'Level (JSON)' })).toEqual([{ name: 'a.json', text: '{}' }]);
    expect(shell.argsOf('level_files_pick')).toEqual([{ title: 'Import levels', kind: 'Level (JSON)' }]);
  });
});

describe('the browser transfer', () => {
  it('should download the text under the file name and let the address go', async () => {
    const made: Blob[] = [];
    (URL as unknown as Record<string, unknown>)['createObjectURL'] ??= () => '';
    (URL as unknown as Record<string, unknown>)['revokeObjectURL'] ??= () => {};
    vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => (made.push(blob as Blob), 'blob:level'));
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    let clicked: HTMLAnchorElement | null = null;
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked = this;
    });
    expect(await browserTransfer(document).saveFile('{}\n', 'yard.json', { title: '', kind: '' })).toBe(true);
    expect(clicked!.download).toBe('yard.json');
    expect(clicked!.href).toBe('blob:level');
    expect(made[0].type).toBe('application/json');
    expect(await made[0].text()).toBe('{}\n');
    expect(revoke).toHaveBeenCalledWith('blob:level');
  });
});
