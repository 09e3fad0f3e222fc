/** The colour of the sun slider's icon at an hour: the sun's own colour from the scene's table. */
import { sunKeysAt } from '../../view/sun';

const channel = (value: number) => Math.round(255 * value);

/** The sun's colour at the hour (clamped to 6–18) as a CSS "rgb(r g b)" colour. */
export function sunTint(hour: number): string {
  const { from, to, blend } = sunKeysAt(hour);
  const [r, g, b] = from.color.map((c, i) => channel(c + (to.color[i] - c) * blend));
  return `rgb(${r} ${g} ${b})`;
}
