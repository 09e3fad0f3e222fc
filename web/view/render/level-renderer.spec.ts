import { describe, expect, it, vi } from 'vitest';

import { makeLevelRenderer, rendererLine, rendererName } from './level-renderer';

const INFO = { UNMASKED_VENDOR_WEBGL: 0x9245, UNMASKED_RENDERER_WEBGL: 0x9246 };
const RENDERER = 0x1f01;

/** A context that answers the given names; no extension when `unmasked` is null. */
function context(plain: string, unmasked: { vendor: string; name: string } | null) {
  return {
    RENDERER,
    getParameter: (p: number) =>
      p === RENDERER ? plain : p === INFO.UNMASKED_VENDOR_WEBGL ? unmasked?.vendor : unmasked?.name,
    getExtension: (name: string) =>
      name === 'WEBGL_debug_renderer_info' && unmasked !== null ? INFO : null,
  } as never;
}

describe('the renderer line', () => {
  it.each([
    ['a plain name', 'Mesa Intel(R) UHD Graphics', null, 'Mesa Intel(R) UHD Graphics'],
    [
      'WebKit with the extension',
      'WebKit WebGL',
      { vendor: 'Intel', name: 'Mesa Intel(R) UHD Graphics' },
      'Mesa Intel(R) UHD Graphics',
    ],
    [
      "WebKit's masked pair",
      'WebKit WebGL',
      { vendor: 'Apple Inc.', name: 'Apple GPU' },
      'an unknown renderer',
    ],
    ['WebKit without the extension', 'WebKit WebGL', null, 'an unknown renderer'],
    ['an empty name', '', { vendor: '', name: '' }, 'an unknown renderer'],
    ['an empty name with the extension', '', { vendor: 'X', name: 'llvmpipe' }, 'llvmpipe'],
  ])('names %s', (_case, plain, unmasked, expected) => {
    expect(rendererLine(rendererName(context(plain, unmasked)))).toBe(
      `the 3D view draws with ${expected}`,
    );
  });

  it('answers null and says so on the console when WebGL does not start', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const log = { write: vi.fn(), save: vi.fn() };
    expect(makeLevelRenderer(document.createElement('canvas'), log)).toBe(null);
    expect(error).toHaveBeenCalledWith("Couldn't start WebGL for the level view.");
    expect(log.write).not.toHaveBeenCalled();
    error.mockRestore();
  });
});
