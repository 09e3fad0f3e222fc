import { TestBed } from '@angular/core/testing';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { SCREENSHOTS, ScreenshotsService, ScreenshotUnreadable, avifDataUrl } from './screenshots';

/** As the shell's bridge has it: channels are named in the arguments and get messages by id. */
class FakeChannel {
  static open = new Map<number, FakeChannel>();
  static next = 1;
  readonly id = FakeChannel.next++;
  onmessage: ((data: unknown) => void) | null;
  onend: (() => void) | null = null;
  constructor(onmessage?: (data: unknown) => void) {
    this.onmessage = onmessage ?? null;
    FakeChannel.open.set(this.id, this);
  }
  toJSON() {
    return '__channel__:' + this.id;
  }
}

type Answer = (args: Record<string, unknown>, send: (message: unknown) => void) => Promise<unknown>;

/** A hosted page's bridge whose commands answer as the test says; channel messages go first, as in the shell. */
function installFakeShell(answers: Record<string, Answer>) {
  const invoke = vi.fn(async (cmd: string, args: unknown) => {
    const answer = answers[cmd];
    if (!answer) throw `Command ${cmd} not found`;
    if (args instanceof Uint8Array) return answer({ body: args }, () => {});
    const sent = JSON.parse(JSON.stringify(args)) as Record<string, unknown>;
    const ref = Object.values(sent).find((v) => typeof v === 'string' && v.startsWith('__channel__:')) as string;
    const channel = ref ? FakeChannel.open.get(Number(ref.slice('__channel__:'.length))) : undefined;
    return answer(sent, (message) => channel?.onmessage?.(message));
  });
  (globalThis as Record<string, unknown>)['__TESSALOOM__'] = { label: 'level-editor-1', invoke, Channel: FakeChannel };
  return { invoke };
}

function service(): ScreenshotsService {
  const screenshots = TestBed.inject(SCREENSHOTS);
  if (!screenshots) throw new Error('screenshots service missing');
  return screenshots;
}

const avif = new Uint8Array([0, 0, 0, 28, 102, 116, 121, 112, 97, 118, 105, 102]);
const avifUrl = 'data:image/avif;base64,AAAAHGZ0eXBhdmlm';

afterEach(() => {
  delete (globalThis as Record<string, unknown>)['__TESSALOOM__'];
  FakeChannel.open.clear();
  vi.unstubAllGlobals();
  TestBed.resetTestingModule();
});

describe('the screenshots service', () => {
  it('should be missing in a plain browser', () => {
    expect(TestBed.inject(SCREENSHOTS)).toBeNull();
  });
});

describe('pick', () => {
  it('should show the dialog, tell when encoding starts, and answer the bytes as a data URL', async () => {
    const order: string[] = [];
    const shell = installFakeShell({
      screenshot_pick: async (args, send) => {
        order.push(`asked ${args['title']} / ${args['kind']}`);
        send('encoding');
        send(avif);
        order.push('answered');
        return true;
      },
    });
    const url = await service().pick({ title: 'Choose a screenshot', kind: 'Pictures' }, () => order.push('encoding'));
    expect(url).toBe(avifUrl);
    expect(order).toEqual(['asked Choose a screenshot / Pictures', 'encoding', 'answered']);
    const [cmd, args] = shell.invoke.mock.calls[0];
    expect(cmd).toBe('screenshot_pick');
    expect(JSON.parse(JSON.stringify(args))).toEqual({
      title: 'Choose a screenshot',
      kind: 'Pictures',
      events: '__channel__:1',
    });
  });

  it('should answer null when the dialog is cancelled', async () => {
    installFakeShell({ screenshot_pick: async () => false });
    const onEncoding = vi.fn();
    await expect(service().pick({ title: 't', kind: 'k' }, onEncoding)).resolves.toBeNull();
    expect(onEncoding).not.toHaveBeenCalled();
  });

  it('should throw ScreenshotUnreadable for an unreadable picture and pass other rejections on', async () => {
    const failures = ['screenshot_unreadable', 'the screenshot is too big even at a low quality', 'Permission denied'];
    installFakeShell({ screenshot_pick: async () => Promise.reject(failures.shift()) });
    const failed = await service()
      .pick({ title: 't', kind: 'k' }, () => {})
      .catch((e: unknown) => e);
    expect(failed).toBeInstanceOf(ScreenshotUnreadable);
    expect((failed as Error).name).toBe('ScreenshotUnreadable');
    expect((failed as Error).message).toBe("the file isn't a picture the app can read");
    await expect(service().pick({ title: 't', kind: 'k' }, () => {})).rejects.toBe(
      'the screenshot is too big even at a low quality',
    );
    await expect(service().pick({ title: 't', kind: 'k' }, () => {})).rejects.toBe('Permission denied');
  });

  it('should fail when the back end answers true without the bytes', async () => {
    installFakeShell({ screenshot_pick: async (_args, send) => (send('encoding'), true) });
    await expect(service().pick({ title: 't', kind: 'k' }, () => {})).rejects.toThrow(/didn't arrive/);
  });
});

describe('make', () => {
  it('should send the blob as the raw body and answer the raw answer as a data URL', async () => {
    let body: unknown;
    const shell = installFakeShell({
      screenshot_make: async (args) => {
        body = args['body'];
        return avif;
      },
    });
    const png = new Blob([new Uint8Array([137, 80, 78, 71, 1, 2, 3])], { type: 'image/png' });
    await expect(service().make(png)).resolves.toBe(avifUrl);
    expect(shell.invoke.mock.calls[0][0]).toBe('screenshot_make');
    expect(body).toBeInstanceOf(Uint8Array);
    expect(Array.from(body as Uint8Array)).toEqual([137, 80, 78, 71, 1, 2, 3]);
  });

  it('should pass rejections on unchanged', async () => {
    installFakeShell({ screenshot_make: async () => Promise.reject('screenshot_unreadable') });
    await expect(service().make(new Blob([]))).rejects.toBe('screenshot_unreadable');
  });
});

describe('avifDataUrl', () => {
  it('should give the standard Base64 of the bytes behind the AVIF prefix', async () => {
    await expect(avifDataUrl(avif)).resolves.toBe(avifUrl);
    await expect(avifDataUrl(new Uint8Array([255, 254]))).resolves.toBe('data:image/avif;base64,//4=');
  });

  it("should reject with the reader's error, or its own when the reader gives none", async () => {
    const readerError = new DOMException('gone', 'NotReadableError');
    for (const error of [readerError, null]) {
      vi.stubGlobal(
        'FileReader',
        class {
          error = error;
          onerror: (() => void) | null = null;
          onload: (() => void) | null = null;
          readAsDataURL() {
            queueMicrotask(() => this.onerror?.());
          }
        },
      );
      const failed = await avifDataUrl(avif).catch((e: unknown) => e);
      if (error) expect(failed).toBe(readerError);
      else expect((failed as Error).message).toBe("couldn't read the screenshot");
    }
  });
});
