/**
 * The ground fog every lit material of the view carries: thick at and below
 * the ground, gone 3 units up, and never more than 40 units of distance give.
 */
import { Color, type Material } from 'three';

import { toSrgb, type Rgb } from '../colors';
import { inject, patchMaterial, shareUniforms } from './patch';

export const HEIGHT_FOG_KEY = 'vqz-height-fog';

/** One set for every material with the fog. */
export const heightFogUniforms = Object.freeze({
  heightFogDensity: { value: 0 },
  heightFogColor: { value: new Color(1, 1, 1) },
  heightFogTop: { value: 3 },
  heightFogBottom: { value: 0 },
  heightFogMaxDistance: { value: 40 },
});

/**
 * Sets the shared fog. The colour is linear RGB; the fog is mixed into the
 * output colour after its conversion to sRGB, so it is stored converted.
 * Without a colour the previous one stays.
 */
export function setHeightFog(density: number, color: Rgb | null): void {
  heightFogUniforms.heightFogDensity.value = density;
  if (color !== null) {
    const [r, g, b] = toSrgb(color);
    heightFogUniforms.heightFogColor.value.setRGB(r, g, b);
  }
}

/** The world position every patch of the view reads; three's `worldPosition` exists only with shadow or environment maps. */
const VERTEX_DECLARATIONS = 'varying vec3 vHeightFogPos;';
const VERTEX_POSITION = `{
  vec4 vqzWorld = vec4(transformed, 1.0);
  #ifdef USE_INSTANCING
    vqzWorld = instanceMatrix * vqzWorld;
  #endif
  vHeightFogPos = (modelMatrix * vqzWorld).xyz;
}`;
const FRAGMENT_DECLARATIONS = `varying vec3 vHeightFogPos;
uniform float heightFogDensity;
uniform vec3 heightFogColor;
uniform float heightFogTop;
uniform float heightFogBottom;
uniform float heightFogMaxDistance;`;
const FRAGMENT_FOG = `{
  float vqzBand = clamp((heightFogTop - vHeightFogPos.z) / (heightFogTop - heightFogBottom), 0.0, 1.0);
  float vqzDistance = min(distance(vHeightFogPos, cameraPosition), heightFogMaxDistance);
  float vqzFog = vqzBand * (1.0 - exp(-heightFogDensity * vqzDistance));
  gl_FragColor.rgb = mix(gl_FragColor.rgb, heightFogColor, vqzFog);
}`;

/** Patches a material to carry the height fog in place of three's own fog. */
export function withHeightFog<M extends Material>(material: M): M {
  (material as Material & { fog?: boolean }).fog = false;
  const name = material.name || material.type;
  return patchMaterial(
    material,
    () => HEIGHT_FOG_KEY,
    (shader) => {
      shareUniforms(shader, heightFogUniforms);
      inject(shader, 'vertex', 'fog_pars_vertex', 'after', VERTEX_DECLARATIONS, name);
      inject(shader, 'vertex', 'fog_vertex', 'after', VERTEX_POSITION, name);
      inject(shader, 'fragment', 'fog_pars_fragment', 'after', FRAGMENT_DECLARATIONS, name);
      inject(shader, 'fragment', 'fog_fragment', 'replace', FRAGMENT_FOG, name);
    },
  );
}
