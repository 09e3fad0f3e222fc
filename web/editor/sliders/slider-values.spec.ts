import { describe, expect, it } from 'vitest';

import { cameraValueText, fogValueText, sunValueText } from './slider-values';

// Intl's spaces differ between versions (a narrow no-break space before AM/PM).
const plain = (text: string) => text.replace(/[\u202f\u00a0]/g, ' ');

describe('the sliders read to a screen reader', () => {
  it.each([
    { hour: 6, en: '6:00 AM', de: '06:00' },
    { hour: 12.25, en: '12:15 PM', de: '12:15' },
    { hour: 16.5, en: '4:30 PM', de: '16:30' },
    { hour: 17.75, en: '5:45 PM', de: '17:45' },
    { hour: 18, en: '6:00 PM', de: '18:00' },
  ])('should say the sun at $hour as a short time', ({ hour, en, de }) => {
    expect(plain(sunValueText(hour, 'en-US'))).toBe(en);
    expect(plain(sunValueText(hour, 'de-DE'))).toBe(de);
  });

  it.each([
    { fog: 0, en: '0%', de: '0 %' },
    { fog: 35, en: '35%', de: '35 %' },
    { fog: 100, en: '100%', de: '100 %' },
  ])('should say the fog $fog as a percentage', ({ fog, en, de }) => {
    expect(plain(fogValueText(fog, 'en-US'))).toBe(en);
    expect(plain(fogValueText(fog, 'de-DE'))).toBe(de);
  });

  it.each([
    { angle: 30, text: '30°' },
    { angle: 55, text: '55°' },
    { angle: 90, text: '90°' },
  ])('should say the camera angle $angle in narrow degrees', ({ angle, text }) => {
    expect(cameraValueText(angle, 'en-US')).toBe(text);
  });
});
