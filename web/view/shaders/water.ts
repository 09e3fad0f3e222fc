/**
 * The water plane: animated (drifting chop, wind waves, shore foam, a sky
 * reflection at grazing angles) or plain and still. Both fade into the
 * backdrop like the ground.
 */
import {
  Color,
  DataTexture,
  LinearFilter,
  MeshLambertMaterial,
  MeshStandardMaterial,
  RedFormat,
  UnsignedByteType,
  Vector2,
  Vector4,
  type MeshLambertMaterialParameters,
  type MeshStandardMaterialParameters,
  type Texture,
} from 'three';

import { injectBackdropFade } from './base';
import { withHeightFog } from './height-fog';
import { inject, patchMaterial, shareUniforms } from './patch';
import { windWave, windWaveSpecs } from './wind';

export const WATER_KEY = 'vqz-water';
export const PLAIN_WATER_KEY = 'vqz-water-plain';
export const WATER_COLOR = '#2f86e0';

/** A shore map of one texel at full distance: no foam anywhere. */
export function noShoreTexture(): DataTexture {
  const texture = new DataTexture(new Uint8Array([255]), 1, 1, RedFormat, UnsignedByteType);
  texture.magFilter = LinearFilter;
  texture.minFilter = LinearFilter;
  texture.generateMipmaps = false;
  texture.flipY = false;
  texture.needsUpdate = true;
  return texture;
}

export const defaultShore: DataTexture = noShoreTexture();

export const waterUniforms = Object.freeze({
  waterTime: { value: 0 },
  waterScale: { value: 1.5 },
  waterDrift: { value: 0.08 },
  waterWaves: { value: 0.3 },
  waterShore: { value: defaultShore as Texture },
  waterShoreOrigin: { value: new Vector2(0, 0) },
  waterShoreSize: { value: new Vector2(1, 1) },
  waterFoamWidth: { value: 0.22 },
  waterFoamOpacity: { value: 0.5 },
  waterFoamNoise: { value: 0.62 },
  waterFresnelBias: { value: 0.03 },
  waterFresnelPower: { value: 1.5 },
  waterSky: { value: new Color('#9fb4d8') },
  waterWindWaves: { value: windWaveSpecs.map((w) => new Vector4(...windWave(w))) },
});

/** Seconds of the water's motion; 0 keeps it still. */
export function setWaterTime(seconds: number): void {
  waterUniforms.waterTime.value = seconds;
}

const DECLARATIONS = `uniform float waterTime;
uniform float waterScale;
uniform float waterDrift;
uniform float waterWaves;
uniform sampler2D waterShore;
uniform vec2 waterShoreOrigin;
uniform vec2 waterShoreSize;
uniform float waterFoamWidth;
uniform float waterFoamOpacity;
uniform float waterFoamNoise;
uniform float waterFresnelBias;
uniform float waterFresnelPower;
uniform vec3 waterSky;
uniform vec4 waterWindWaves[4];

vec2 waterHash(vec2 p) {
  p = vec2(dot(p, vec2(127.1, 311.7)), dot(p, vec2(269.5, 183.3)));
  return -1.0 + 2.0 * fract(sin(p) * 43758.5453);
}
float waterNoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(
    mix(dot(waterHash(i), f), dot(waterHash(i + vec2(1.0, 0.0)), f - vec2(1.0, 0.0)), u.x),
    mix(dot(waterHash(i + vec2(0.0, 1.0)), f - vec2(0.0, 1.0)),
        dot(waterHash(i + vec2(1.0, 1.0)), f - vec2(1.0, 1.0)), u.x),
    u.y);
}
float waterLayer(vec2 p, float detail) {
  mat2 m = mat2(0.8, 0.6, -0.6, 0.8);
  vec2 p1 = m * p * 2.03;
  vec2 p2 = m * p1 * 2.01;
  return 0.5 * waterNoise(p) + 0.25 * waterNoise(p1) + 0.125 * detail * waterNoise(p2);
}
float waterHeight(vec2 p, float t, float detail) {
  return waterLayer(p + vec2(-1.0, 1.0) * t, detail) + waterLayer(vec2(4.7, 1.3) - p + vec2(0.0, 1.0) * t, detail);
}`;

const FOAM = `{
  vec2 vqzP = vHeightFogPos.xy;
  float vqzShore = texture2D(waterShore, (vqzP - waterShoreOrigin) / waterShoreSize).r;
  float vqzT = waterTime * waterDrift;
  float vqzBroken = waterNoise(3.0 * vqzP + vec2(0.6, -0.4) * vqzT) + 0.5 * waterNoise(7.0 * vqzP - vec2(0.3, 0.5) * vqzT);
  float vqzEdge = vqzShore + vqzBroken * waterFoamNoise * waterFoamWidth;
  float vqzFoam = (1.0 - smoothstep(0.35 * waterFoamWidth, waterFoamWidth, vqzEdge)) * waterFoamOpacity;
  diffuseColor.rgb = mix(diffuseColor.rgb, vec3(1.0), vqzFoam);
  diffuseColor.a = mix(diffuseColor.a, 1.0, vqzFoam);
}`;

const NORMAL = `{
  vec2 vqzP = vHeightFogPos.xy;
  vec2 vqzQ = vqzP / waterScale;
  float vqzCell = max(fwidth(vqzP.x), fwidth(vqzP.y));
  float vqzDetail = clamp(2.0 - 4.0 * vqzCell, 0.0, 1.0);
  float vqzT = waterTime * waterDrift;
  float vqzH = waterHeight(vqzQ, vqzT, vqzDetail);
  vec2 vqzSlope = vec2(
    waterHeight(vqzQ + vec2(0.04, 0.0), vqzT, vqzDetail) - vqzH,
    waterHeight(vqzQ + vec2(0.0, 0.04), vqzT, vqzDetail) - vqzH) / 0.04;
  vec2 vqzWind = vec2(0.0);
  for (int i = 0; i < 4; i++) {
    vec4 w = waterWindWaves[i];
    float phase = dot(w.xy, vqzP) - w.z * waterTime + 1.7 * float(i);
    float fade = i == 3 ? vqzDetail : 1.0;
    vqzWind += normalize(w.xy) * w.w * cos(phase) * fade;
  }
  vec3 vqzWorldNormal = normalize(vec3(-vqzSlope * waterWaves - vqzWind, 1.0));
  normal = normalize((viewMatrix * vec4(vqzWorldNormal, 0.0)).xyz);
}`;

const SKY = `{
  float vqzFacing = clamp(dot(normal, normalize(vViewPosition)), 0.0, 1.0);
  float vqzFresnel = waterFresnelBias + (1.0 - waterFresnelBias) * pow(1.0 - vqzFacing, waterFresnelPower);
  outgoingLight = mix(outgoingLight, waterSky, vqzFresnel);
  diffuseColor.a = mix(diffuseColor.a, 1.0, vqzFresnel);
}`;

/** The animated water material. */
export function waterMaterialFor(
  color: string = WATER_COLOR,
  extra: MeshStandardMaterialParameters = {},
): MeshStandardMaterial {
  const material = new MeshStandardMaterial({
    name: 'water',
    color,
    metalness: 0,
    roughness: 0.6,
    transparent: true,
    opacity: 0.6,
    polygonOffset: true,
    polygonOffsetFactor: 4,
    polygonOffsetUnits: 4,
    ...extra,
  });
  withHeightFog(material);
  return patchMaterial(
    material,
    () => WATER_KEY,
    (shader) => {
      shareUniforms(shader, waterUniforms);
      inject(shader, 'fragment', 'common', 'after', DECLARATIONS, material.name);
      inject(shader, 'fragment', 'color_fragment', 'after', FOAM, material.name);
      inject(shader, 'fragment', 'normal_fragment_maps', 'replace', NORMAL, material.name);
      inject(shader, 'fragment', 'opaque_fragment', 'before', SKY, material.name);
      injectBackdropFade(shader, material.name);
    },
  );
}

/** The plain water material: flat, even and still. */
export function plainWaterMaterialFor(
  color: string = WATER_COLOR,
  extra: MeshLambertMaterialParameters = {},
): MeshLambertMaterial {
  const material = new MeshLambertMaterial({
    name: 'plain water',
    color,
    transparent: true,
    opacity: 0.6,
    polygonOffset: true,
    polygonOffsetFactor: 4,
    polygonOffsetUnits: 4,
    ...extra,
  });
  withHeightFog(material);
  return patchMaterial(
    material,
    () => PLAIN_WATER_KEY,
    (shader) => injectBackdropFade(shader, material.name),
  );
}

/** Frees the GPU copy of the module's own no-foam texture; it uploads again when next drawn. */
export function disposeWater(): void {
  defaultShore.dispose();
}
