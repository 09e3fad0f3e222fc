/**
 * The outline's four materials: the mask, the occluders, and the two
 * one-dimensional searches (rows, then columns) that find each pixel's
 * distance to the nearest masked pixel. Sampling never leaves the pass's
 * rectangle: outside it the targets hold whatever an earlier frame left.
 */
import {
  CustomBlending,
  DoubleSide,
  MaxEquation,
  NoBlending,
  OneFactor,
  OneMinusSrcAlphaFactor,
  ShaderMaterial,
  Vector2,
  Vector3,
  Vector4,
  type Texture,
} from 'three';

/** The most taps either search takes each way. */
export const MAX_REACH = 16;

const DEPTH_VERTEX = `varying float vOutlineDepth;
void main() {
  vec4 outlinePosition = vec4(position, 1.0);
  #ifdef USE_INSTANCING
    outlinePosition = instanceMatrix * outlinePosition;
  #endif
  vec4 outlineView = modelViewMatrix * outlinePosition;
  vOutlineDepth = -outlineView.z;
  gl_Position = projectionMatrix * outlineView;
}`;

/** Writes (channel, channel / depth); blended by maximum, so each channel keeps its nearest surface. */
export function outlineMaskMaterial(channel: Vector2): ShaderMaterial {
  return new ShaderMaterial({
    name: 'outline-mask',
    uniforms: { outlineChannel: { value: channel } },
    vertexShader: DEPTH_VERTEX,
    fragmentShader: `uniform vec2 outlineChannel;
varying float vOutlineDepth;
void main() {
  gl_FragColor = vec4(outlineChannel, outlineChannel / max(vOutlineDepth, 1e-4));
}`,
    side: DoubleSide,
    depthTest: false,
    depthWrite: false,
    blending: CustomBlending,
    blendEquation: MaxEquation,
    blendEquationAlpha: MaxEquation,
    blendSrc: OneFactor,
    blendDst: OneFactor,
    blendSrcAlpha: OneFactor,
    blendDstAlpha: OneFactor,
  });
}

/** Writes the inverse depth of the nearest occluder and how fast its depth changes across the pixel. */
export function outlineOccluderMaterial(): ShaderMaterial {
  return new ShaderMaterial({
    name: 'outline-occluder',
    vertexShader: DEPTH_VERTEX,
    fragmentShader: `varying float vOutlineDepth;
void main() {
  gl_FragColor = vec4(1.0 / max(vOutlineDepth, 1e-4), fwidth(vOutlineDepth), 0.0, 1.0);
}`,
    blending: NoBlending,
  });
}

const QUAD_VERTEX = `void main() {
  gl_Position = vec4(position.xy, 0.0, 1.0);
}`;

/** Per row: the nearest masked pixel of each channel within the reach, with its inverse depth. */
export function outlineRowsMaterial(mask: Texture): ShaderMaterial {
  return new ShaderMaterial({
    name: 'outline-rows',
    uniforms: {
      outlineMask: { value: mask },
      outlineReach: { value: 6 },
      outlineRect: { value: new Vector4() },
    },
    vertexShader: QUAD_VERTEX,
    fragmentShader: `uniform sampler2D outlineMask;
uniform int outlineReach;
uniform vec4 outlineRect;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  int x0 = int(outlineRect.x);
  int x1 = int(outlineRect.z);
  float nearS = 255.0;
  float nearH = 255.0;
  float inverseS = 0.0;
  float inverseH = 0.0;
  for (int dx = -${MAX_REACH}; dx <= ${MAX_REACH}; dx++) {
    int x = p.x + dx;
    if (abs(dx) > outlineReach || x < x0 || x >= x1) continue;
    vec4 m = texelFetch(outlineMask, ivec2(x, p.y), 0);
    float d = float(abs(dx));
    if (m.r > 0.5 && d < nearS) { nearS = d; inverseS = m.b; }
    if (m.g > 0.5 && d < nearH) { nearH = d; inverseH = m.a; }
  }
  gl_FragColor = vec4(nearS / 255.0, nearH / 255.0, inverseS, inverseH);
}`,
    depthTest: false,
    depthWrite: false,
    blending: NoBlending,
  });
}

/**
 * Per column over the rows' answers: the distance to the nearest masked pixel,
 * shown where nothing nearer covers it, as the gold band with its dark rim
 * for the selection and a half-strength band for the hover. The colours are
 * written as given (premultiplied), never converted.
 */
export function outlineBandMaterial(rows: Texture, occluder: Texture): ShaderMaterial {
  return new ShaderMaterial({
    name: 'outline-band',
    uniforms: {
      outlineRows: { value: rows },
      outlineOccluder: { value: occluder },
      outlineReach: { value: 6 },
      outlineRect: { value: new Vector4() },
      outlineRatio: { value: 1 },
      outlinePixelDepth: { value: 0 },
      outlineGold: { value: new Vector3() },
      outlineDark: { value: new Vector3() },
    },
    vertexShader: QUAD_VERTEX,
    fragmentShader: `uniform sampler2D outlineRows;
uniform sampler2D outlineOccluder;
uniform int outlineReach;
uniform vec4 outlineRect;
uniform float outlineRatio;
uniform float outlinePixelDepth;
uniform vec3 outlineGold;
uniform vec3 outlineDark;

float outlineShown(float inverseDepth, float d, vec2 occluder) {
  float depth = 1.0 / max(inverseDepth, 1e-9);
  float occluderDepth = occluder.r > 0.0 ? 1.0 / occluder.r : 1e9;
  float slope = max(depth * outlinePixelDepth, occluder.g);
  return depth - 0.3 - slope * (d + 1.0) <= occluderDepth ? 1.0 : 0.0;
}

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  int y0 = int(outlineRect.y);
  int y1 = int(outlineRect.w);
  float bestS = 1e9;
  float bestH = 1e9;
  float inverseS = 0.0;
  float inverseH = 0.0;
  for (int dy = -${MAX_REACH}; dy <= ${MAX_REACH}; dy++) {
    int y = p.y + dy;
    if (abs(dy) > outlineReach || y < y0 || y >= y1) continue;
    vec4 t = texelFetch(outlineRows, ivec2(p.x, y), 0);
    float rs = floor(t.r * 255.0 + 0.5);
    float rh = floor(t.g * 255.0 + 0.5);
    float dy2 = float(dy * dy);
    if (rs < 255.0 && rs * rs + dy2 < bestS) { bestS = rs * rs + dy2; inverseS = t.b; }
    if (rh < 255.0 && rh * rh + dy2 < bestH) { bestH = rh * rh + dy2; inverseH = t.a; }
  }
  vec2 occluder = texelFetch(outlineOccluder, p, 0).rg;
  float dS = sqrt(bestS);
  float dH = sqrt(bestH);
  float selected = 0.0;
  float hover = 0.0;
  if (bestS < 1e8 && dS > 0.5)
    selected = outlineShown(inverseS, dS, occluder) * clamp(4.5 * outlineRatio + 0.5 - dS, 0.0, 1.0);
  if (bestH < 1e8 && dH > 0.5)
    hover = outlineShown(inverseH, dH, occluder) * 0.5 * clamp(3.0 * outlineRatio + 0.5 - dH, 0.0, 1.0);
  vec3 selectedColor = mix(outlineDark, outlineGold, clamp(3.0 * outlineRatio + 0.5 - dS, 0.0, 1.0));
  float alpha = selected + hover * (1.0 - selected);
  gl_FragColor = vec4(selectedColor * selected + outlineGold * hover * (1.0 - selected), alpha);
}`,
    depthTest: false,
    depthWrite: false,
    blending: CustomBlending,
    blendSrc: OneFactor,
    blendDst: OneMinusSrcAlphaFactor,
    blendSrcAlpha: OneFactor,
    blendDstAlpha: OneMinusSrcAlphaFactor,
  });
}
