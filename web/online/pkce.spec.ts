import { describe, expect, it } from 'vitest';

import { base64url, randomBase64url, s256Challenge } from './pkce';

describe('pkce', () => {
  it('should write base64url without padding', () => {
    expect(base64url(new Uint8Array([0xfb, 0xff, 0xbf]))).toBe('-_-_');
    expect(base64url(new Uint8Array([1]))).toBe('AQ');
    expect(randomBase64url(32)).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(randomBase64url(16)).toMatch(/^[A-Za-z0-9_-]{22}$/);
  });

  it('should make the S256 challenge of the verifier text', async () => {
    // SHA-256 of "abc" is ba7816bf…15ad.
    await expect(s256Challenge('abc')).resolves.toBe('ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0');
  });
});
