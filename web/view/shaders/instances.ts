/**
 * Per-instance face colours for the instanced shapes: a top, sides and an
 * optional front face with a gradient up it, the tech walls' dots, the
 * beaches' wave line and the planters' hedge band.
 */
import type { Material } from 'three';

import { inject, patchMaterial } from './patch';

export const INSTANCES_KEY_SUFFIX = '+vqz-instances';

const VERTEX_DECLARATIONS = `attribute float faceId;
attribute vec2 faceUv;
attribute vec3 instanceTop;
attribute vec3 instanceSide;
attribute vec4 instanceFront;
attribute float instanceDots;
attribute vec4 instanceBand;
attribute vec4 instanceFrontTop;
varying vec2 vFaceUv;
varying float vDots;
varying vec4 vBand;
varying vec4 vFrontTop;`;

// The shapes carry no colour attribute: the instance's colours take its place.
const VERTEX_COLOR = `{
  bool vqzFront = instanceFront.w >= 0.0 && abs(faceId - instanceFront.w) < 0.5;
  vec3 vqzColor = faceId < 0.5 ? instanceTop : (vqzFront ? instanceFront.rgb : instanceSide);
  vColor = vec4(vqzColor, 1.0);
  vFaceUv = faceUv;
  vDots = (instanceDots > 1.5 && faceId > 0.5) ? 0.0 : instanceDots;
  vBand = faceId > 1.5 ? instanceBand : vec4(0.0);
  vFrontTop = vqzFront ? instanceFrontTop : vec4(0.0);
}`;

const FRAGMENT_DECLARATIONS = `varying vec2 vFaceUv;
varying float vDots;
varying vec4 vBand;
varying vec4 vFrontTop;

float techDot(vec2 uv) {
  vec2 offset = (fract(3.0 * uv) - 0.5) / 3.0;
  float edge = length(fwidth(uv)) * 0.7;
  return 1.0 - smoothstep(0.07 - edge, 0.07 + edge, length(offset));
}

float beachWave(vec2 uv) {
  const float k = 15.707963267948966;
  float x = clamp(uv.x, 0.2, 0.8);
  float wave = 0.5 + 0.06 * sin(k * (x - 0.2));
  float slope = 0.06 * k * cos(k * (x - 0.2));
  float d = (uv.x >= 0.2 && uv.x <= 0.8)
    ? abs(uv.y - wave) / sqrt(1.0 + slope * slope)
    : distance(uv, vec2(x, wave));
  float edge = length(fwidth(uv)) * 0.7;
  return 1.0 - smoothstep(0.0225 - edge, 0.0225 + edge, d);
}`;

// Runs after three multiplied in vColor: the face colour replaces it, band and gradient included.
const FRAGMENT_COLOR = `{
  vec3 vqzFace = vFaceUv.x > 1.0 - vBand.w ? vBand.rgb : vColor.rgb;
  vqzFace = mix(vqzFace, vFrontTop.rgb, vFrontTop.w * vFaceUv.x);
  diffuseColor.rgb = diffuse * vqzFace;
  if (vDots > 1.5) diffuseColor.rgb *= 1.0 - 0.18 * beachWave(vFaceUv);
  else diffuseColor.rgb *= 1.0 - 0.22 * vDots * techDot(vFaceUv);
}`;

/** Patches a vertex-colour material (already carrying the height fog) for instance colours. */
export function withInstanceColors<M extends Material>(material: M): M {
  const name = material.name || material.type;
  return patchMaterial(
    material,
    (key) => key + INSTANCES_KEY_SUFFIX,
    (shader) => {
      inject(shader, 'vertex', 'color_pars_vertex', 'after', VERTEX_DECLARATIONS, name);
      inject(shader, 'vertex', 'color_vertex', 'replace', VERTEX_COLOR, name);
      inject(shader, 'fragment', 'color_pars_fragment', 'after', FRAGMENT_DECLARATIONS, name);
      inject(shader, 'fragment', 'color_fragment', 'after', FRAGMENT_COLOR, name);
    },
  );
}
