import { describe, expect, it } from 'vitest';

describe('the browser test mode', () => {
  it("should run in the system's headless Chromium with real web storage", () => {
    expect(navigator.userAgent).toMatch(/HeadlessChrome\/\d+/);
    localStorage.setItem('vqz.probe', 'x');
    expect(localStorage.getItem('vqz.probe')).toBe('x');
    localStorage.removeItem('vqz.probe');
  });
});
