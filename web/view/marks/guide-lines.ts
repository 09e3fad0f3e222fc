/**
 * The guides as screen-space bands of a fixed pixel width (three's lines are
 * always one pixel wide): four corners per segment, placed in the vertex
 * stage after both ends are clipped to the camera's near and far planes.
 */
import {
  BufferAttribute,
  BufferGeometry,
  DoubleSide,
  Mesh,
  NormalBlending,
  ShaderMaterial,
  Vector2,
  Vector3,
} from 'three';

import { rawChannels } from '../colors';
import { baseUniforms } from '../shaders/base';
import type { GuideSegment } from './guides';

/** #f2d16b with each channel × 0.85, as raw channels. */
export const GUIDE_COLOR = rawChannels('#f2d16b').map((c) => c * 0.85) as unknown as readonly [
  number,
  number,
  number,
];
export const GUIDE_OPACITY = 0.5;
/** CSS pixels; times the pixel ratio on screen. */
export const GUIDE_WIDTH = 2;

const VERTEX = `attribute vec3 guideA;
attribute vec3 guideB;
attribute vec2 guideCorner;
uniform vec2 guideResolution;
uniform float guideWidth;
uniform float guideNear;
uniform float guideFar;
varying vec3 vGuideView;

void main() {
  vec3 a = (modelViewMatrix * vec4(guideA, 1.0)).xyz;
  vec3 b = (modelViewMatrix * vec4(guideB, 1.0)).xyz;
  // View space looks down −z: a point is in front of the near plane when its z is above −near.
  float nearZ = -guideNear * 1.001;
  float farZ = -guideFar * 0.999;
  if ((a.z > nearZ && b.z > nearZ) || (a.z < farZ && b.z < farZ)) {
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    vGuideView = vec3(0.0);
    return;
  }
  if (a.z > nearZ) a = mix(a, b, (nearZ - a.z) / (b.z - a.z));
  else if (b.z > nearZ) b = mix(b, a, (nearZ - b.z) / (a.z - b.z));
  if (a.z < farZ) a = mix(a, b, (farZ - a.z) / (b.z - a.z));
  else if (b.z < farZ) b = mix(b, a, (farZ - b.z) / (a.z - b.z));
  vec4 clipA = projectionMatrix * vec4(a, 1.0);
  vec4 clipB = projectionMatrix * vec4(b, 1.0);
  vec2 half_ = 0.5 * guideResolution;
  vec2 screenA = clipA.xy / clipA.w * half_;
  vec2 screenB = clipB.xy / clipB.w * half_;
  vec2 along = screenB - screenA;
  float length_ = length(along);
  along = length_ > 1e-6 ? along / length_ : vec2(1.0, 0.0);
  vec2 across = vec2(-along.y, along.x);
  bool atB = guideCorner.x > 0.5;
  vec4 clip = atB ? clipB : clipA;
  vec2 push = (across * guideCorner.y + along * (atB ? 1.0 : -1.0)) * 0.5 * guideWidth;
  clip.xy += push / half_ * clip.w;
  gl_Position = clip;
  vGuideView = atB ? b : a;
}`;

// Faded by the fragment's own distance: the ends of a line that runs past the
// camera may both lie thousands of units away while its middle is near.
const FRAGMENT = `uniform vec3 guideColor;
uniform float guideOpacity;
uniform float baseFadeStart;
uniform float baseFadeEnd;
varying vec3 vGuideView;

void main() {
  float fade = 1.0 - smoothstep(baseFadeStart, baseFadeEnd, length(vGuideView));
  gl_FragColor = vec4(guideColor, guideOpacity * fade);
}`;

export class GuideLines {
  readonly mesh: Mesh<BufferGeometry, ShaderMaterial>;

  /** `color` as raw channels, drawn as they are. */
  constructor(color: readonly [number, number, number] = GUIDE_COLOR) {
    const material = new ShaderMaterial({
      name: 'guides',
      uniforms: {
        guideColor: { value: new Vector3(...color) },
        guideOpacity: { value: GUIDE_OPACITY },
        guideResolution: { value: new Vector2(1, 1) },
        guideWidth: { value: GUIDE_WIDTH },
        guideNear: { value: 0.1 },
        guideFar: { value: 1000 },
        // The very uniforms of the ground's fade, so that one update moves both.
        baseFadeStart: baseUniforms.baseFadeStart,
        baseFadeEnd: baseUniforms.baseFadeEnd,
      },
      vertexShader: VERTEX,
      fragmentShader: FRAGMENT,
      side: DoubleSide,
      transparent: true,
      blending: NormalBlending,
      depthWrite: false,
      polygonOffset: true,
      polygonOffsetFactor: -2,
      polygonOffsetUnits: -2,
    });
    this.mesh = new Mesh(new BufferGeometry(), material);
    this.mesh.name = 'guides';
    this.mesh.renderOrder = 12;
    this.mesh.frustumCulled = false;
    this.mesh.visible = false;
  }

  set(segments: readonly GuideSegment[]): void {
    const n = segments.length;
    const a = new Float32Array(n * 12);
    const b = new Float32Array(n * 12);
    const corner = new Float32Array(n * 8);
    const index = new Uint32Array(n * 6);
    const corners = [0, -1, 0, 1, 1, -1, 1, 1];
    segments.forEach((s, i) => {
      for (let k = 0; k < 4; k++) {
        a.set(s.a, (i * 4 + k) * 3);
        b.set(s.b, (i * 4 + k) * 3);
      }
      corner.set(corners, i * 8);
      const v = i * 4;
      index.set([v, v + 1, v + 2, v + 2, v + 1, v + 3], i * 6);
    });
    const geometry = new BufferGeometry();
    geometry.setAttribute('guideA', new BufferAttribute(a, 3));
    geometry.setAttribute('guideB', new BufferAttribute(b, 3));
    geometry.setAttribute('guideCorner', new BufferAttribute(corner, 2));
    geometry.setIndex(new BufferAttribute(index, 1));
    this.mesh.geometry.dispose();
    this.mesh.geometry = geometry;
    this.mesh.visible = n > 0;
  }

  /** Every frame: the drawing buffer's size, the width for the pixel ratio and the camera's planes. */
  pose(width: number, height: number, pixelRatio: number, near: number, far: number): void {
    const u = this.mesh.material.uniforms;
    (u['guideResolution'].value as Vector2).set(Math.max(1, width), Math.max(1, height));
    u['guideWidth'].value = GUIDE_WIDTH * pixelRatio;
    u['guideNear'].value = near;
    u['guideFar'].value = far;
  }

  dispose(): void {
    this.mesh.geometry.dispose();
    this.mesh.material.dispose();
    this.mesh.removeFromParent();
  }
}
