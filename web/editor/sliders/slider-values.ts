/** What a screen reader says for each header slider's value, in the page's language. */

/** The hour as a short time of day, read on 1 January 2000 so no change of clocks moves it. */
export function sunValueText(hour: number, locale?: string): string {
  const minutes = Math.round(hour * 60);
  const at = new Date(2000, 0, 1, Math.floor(minutes / 60), minutes % 60);
  return new Intl.DateTimeFormat(locale, { timeStyle: 'short' }).format(at);
}

/** The fog value (0–100) as a percentage. */
export function fogValueText(fog: number, locale?: string): string {
  return new Intl.NumberFormat(locale, { style: 'percent' }).format(fog / 100);
}

/** The camera angle in degrees, in the narrow unit form. */
export function cameraValueText(angle: number, locale?: string): string {
  return new Intl.NumberFormat(locale, {
    style: 'unit',
    unit: 'degree',
    unitDisplay: 'narrow',
  }).format(angle);
}
