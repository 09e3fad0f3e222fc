/**
 * The ground under the level: a faint cell grid, and a fade with distance
 * into the page's background that the water and the guides share.
 */
import { Color, type Material, type WebGLProgramParametersWithUniforms } from 'three';

import { rawChannels } from '../colors';
import { inject, patchMaterial, shareUniforms } from './patch';

export const BASE_PLANE_KEY = 'vqz-base-plane';

/** One set for the ground and everything that fades like it. */
export const baseUniforms = Object.freeze({
  baseGridColor: { value: new Color(0, 0, 0) },
  baseGridAlpha: { value: 0.16 },
  baseFadeStart: { value: 30 },
  baseFadeEnd: { value: 80 },
  baseBackdrop: { value: new Color(1, 1, 1) },
});

export function setBaseFade(start: number, end: number): void {
  baseUniforms.baseFadeStart.value = start;
  baseUniforms.baseFadeEnd.value = end;
}

/**
 * The backdrop is the page's background colour taken channel by channel, not
 * converted, so that the faded ground ends in exactly that colour; the grid
 * colour is an sRGB colour mixed into the linear base colour.
 */
export function setBaseColors(backdrop: string, grid: string, strength: number): void {
  const [r, g, b] = rawChannels(backdrop);
  baseUniforms.baseBackdrop.value.setRGB(r, g, b);
  baseUniforms.baseGridColor.value.set(grid);
  baseUniforms.baseGridAlpha.value = strength;
}

const FADE_DECLARATIONS = `uniform float baseFadeStart;
uniform float baseFadeEnd;
uniform vec3 baseBackdrop;`;
const FADE = `gl_FragColor.rgb = mix(gl_FragColor.rgb, baseBackdrop,
  smoothstep(baseFadeStart, baseFadeEnd, distance(vHeightFogPos, cameraPosition)));`;

/** The backdrop fade, for a shader that already carries the height fog's world position. */
export function injectBackdropFade(shader: WebGLProgramParametersWithUniforms, name: string): void {
  shareUniforms(shader, {
    baseFadeStart: baseUniforms.baseFadeStart,
    baseFadeEnd: baseUniforms.baseFadeEnd,
    baseBackdrop: baseUniforms.baseBackdrop,
  });
  inject(shader, 'fragment', 'common', 'after', FADE_DECLARATIONS, name);
  inject(shader, 'fragment', 'dithering_fragment', 'before', FADE, name);
}

const GRID_DECLARATIONS = `uniform vec3 baseGridColor;
uniform float baseGridAlpha;`;
// Cells are centred on whole coordinates, so their borders lie at half units.
const GRID = `{
  vec2 vqzP = vHeightFogPos.xy;
  vec2 vqzEdge = fract(vqzP + 0.5);
  vec2 vqzWidth = max(fwidth(vqzP), vec2(1e-6));
  vec2 vqzAway = min(vqzEdge, 1.0 - vqzEdge) / vqzWidth;
  float vqzLine = 1.0 - min(min(vqzAway.x, vqzAway.y), 1.0);
  vqzLine *= clamp(2.0 - 8.0 * max(vqzWidth.x, vqzWidth.y), 0.0, 1.0);
  diffuseColor.rgb = mix(diffuseColor.rgb, baseGridColor, vqzLine * baseGridAlpha);
}`;

/** Patches a material that carries the height fog into the ground plane. */
export function asBasePlane<M extends Material>(material: M): M {
  const name = material.name || material.type;
  return patchMaterial(
    material,
    () => BASE_PLANE_KEY,
    (shader) => {
      shareUniforms(shader, {
        baseGridColor: baseUniforms.baseGridColor,
        baseGridAlpha: baseUniforms.baseGridAlpha,
      });
      inject(shader, 'fragment', 'common', 'after', GRID_DECLARATIONS, name);
      inject(shader, 'fragment', 'color_fragment', 'after', GRID, name);
      injectBackdropFade(shader, name);
    },
  );
}
