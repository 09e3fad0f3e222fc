/**
 * After an undo or a redo, a short ripple that shakes, tears and greys the
 * drawn picture toward the view's edges, leaving the level's middle still.
 * The frame is copied into a texture and drawn back through the pass.
 */
import {
  FramebufferTexture,
  LinearFilter,
  Mesh,
  OrthographicCamera,
  PlaneGeometry,
  ShaderMaterial,
  Vector2,
  type Camera,
  type WebGLRenderer,
} from 'three';

import { releaseRipple, rippleFrame, startRipple, type RippleClock } from './ripple-clock';

export const RIPPLE = Object.freeze({
  strength: 5,
  waveSize: 10,
  drift: 7.2,
  shardSize: 6.5,
  shardPush: 4,
  fringe: 0.4,
  desaturation: 0.65,
});

const VERTEX = `void main() {
  gl_Position = vec4(position.xy, 0.0, 1.0);
}`;

const FRAGMENT = `uniform sampler2D ripplePicture;
uniform vec2 rippleSize;
uniform vec2 rippleMiddle;
uniform float rippleRatio;
uniform float rippleStrength;
uniform float rippleDesaturation;
uniform float ripplePush;
uniform float rippleFringe;
uniform float rippleDrift;

float rippleHash(vec2 p) {
  return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}
vec2 rippleHash2(vec2 p) {
  return fract(sin(vec2(dot(p, vec2(127.1, 311.7)), dot(p, vec2(269.5, 183.3)))) * 43758.5453);
}
float rippleNoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(rippleHash(i), rippleHash(i + vec2(1.0, 0.0)), u.x),
             mix(rippleHash(i + vec2(0.0, 1.0)), rippleHash(i + vec2(1.0, 1.0)), u.x), u.y);
}
vec2 rippleGradient(vec2 p) {
  const float h = 0.025;
  return vec2(rippleNoise(p + vec2(h, 0.0)) - rippleNoise(p - vec2(h, 0.0)),
              rippleNoise(p + vec2(0.0, h)) - rippleNoise(p - vec2(0.0, h))) / (2.0 * h);
}
vec2 rippleSlope(vec2 p) {
  vec2 d = vec2(rippleDrift);
  return 0.5 * (rippleGradient(p + d) + rippleGradient(1.3 * p + vec2(-rippleDrift, rippleDrift) + 17.0));
}
/** The push of the nearest jittered cell point. */
vec2 rippleTear(vec2 p) {
  vec2 cell = floor(p);
  float nearest = 1e9;
  vec2 push = vec2(0.0);
  for (int j = -1; j <= 1; j++)
    for (int i = -1; i <= 1; i++) {
      vec2 c = cell + vec2(float(i), float(j));
      vec2 h = rippleHash2(c);
      vec2 point = c + 0.5 + 0.4 * sin(0.35 * rippleDrift + 6.2831853 * h);
      float d = distance(p, point);
      if (d < nearest) {
        nearest = d;
        push = sin(0.25 * rippleDrift + 6.2831853 * rippleHash2(c + 41.0));
      }
    }
  return push;
}
vec3 rippleSample(vec2 pixel) {
  return pow(texture2D(ripplePicture, pixel / rippleSize).rgb, vec3(2.2));
}

void main() {
  vec2 pixel = gl_FragCoord.xy;
  vec2 middle = rippleMiddle * rippleSize;
  vec2 away = abs(pixel - middle) / (0.5 * rippleSize);
  float weight = pow(clamp(max(away.x, away.y), 0.0, 1.0), log2(5.0));
  vec2 c = (pixel - middle) / rippleRatio;
  vec2 waves = rippleSlope(c / ${RIPPLE.waveSize.toFixed(1)}) * rippleStrength;
  vec2 shards = rippleTear(c / ${RIPPLE.shardSize.toFixed(1)}) * ripplePush;
  vec2 at = pixel + (waves + shards) * weight * rippleRatio;
  vec3 color = rippleSample(at);
  vec3 right = rippleSample(at + vec2(rippleRatio, 0.0));
  vec3 up = rippleSample(at + vec2(0.0, rippleRatio));
  vec3 torn = clamp(2.0 * (abs(right - color) + abs(up - color)), 0.0, 1.0);
  color = mix(color, vec3(1.0), 0.5 * torn * rippleFringe * weight);
  float grey = dot(color, vec3(0.2126, 0.7152, 0.0722));
  color = mix(color, vec3(grey), rippleDesaturation);
  gl_FragColor = vec4(pow(color, vec3(1.0 / 2.2)), 1.0);
}`;

export class UndoRipple {
  private clock: RippleClock | null = null;
  private picture: FramebufferTexture | null = null;
  private readonly material = new ShaderMaterial({
    name: 'undo-ripple',
    uniforms: {
      ripplePicture: { value: null },
      rippleSize: { value: new Vector2(1, 1) },
      rippleMiddle: { value: new Vector2(0.5, 0.5) },
      rippleRatio: { value: 1 },
      rippleStrength: { value: 0 },
      rippleDesaturation: { value: 0 },
      ripplePush: { value: 0 },
      rippleFringe: { value: 0 },
      rippleDrift: { value: 0 },
    },
    vertexShader: VERTEX,
    fragmentShader: FRAGMENT,
    depthTest: false,
    depthWrite: false,
  });
  private readonly quad = new Mesh(new PlaneGeometry(2, 2), this.material);
  private readonly quadCamera = new OrthographicCamera(-1, 1, 1, -1, 0, 1);

  constructor() {
    this.quad.frustumCulled = false;
  }

  /** Starts a ripple, held until released or not; a running one keeps its start. */
  start(held: boolean): void {
    this.clock = startRipple(this.clock, held);
  }

  /** Lets a held ripple fade from its next frame; answers whether there was one. */
  release(): boolean {
    const before = this.clock;
    this.clock = releaseRipple(this.clock);
    return this.clock !== before;
  }

  get running(): boolean {
    return this.clock !== null;
  }

  /**
   * Draws the ripple over the frame the canvas holds; answers whether it drew,
   * and so whether the view needs another frame. `middle` is the level's
   * middle in 0 … 1 of the view from the top left.
   */
  render(
    renderer: WebGLRenderer,
    _camera: Camera,
    now: number,
    middle: { x: number; y: number },
  ): boolean {
    if (this.clock === null) return false;
    const frame = rippleFrame(this.clock, now);
    if (frame === null) {
      this.clock = null;
      return false;
    }
    this.clock = frame.clock;
    const o = frame.strength;
    const size = renderer.getDrawingBufferSize(new Vector2());
    const width = Math.max(1, size.x);
    const height = Math.max(1, size.y);
    if (
      this.picture === null ||
      this.picture.image.width !== width ||
      this.picture.image.height !== height
    ) {
      this.picture?.dispose();
      this.picture = new FramebufferTexture(width, height);
      this.picture.minFilter = this.picture.magFilter = LinearFilter;
    }
    const u = this.material.uniforms;
    u['ripplePicture'].value = this.picture;
    (u['rippleSize'].value as Vector2).set(width, height);
    const clamp = (v: number) => Math.min(0.9, Math.max(0.1, v));
    (u['rippleMiddle'].value as Vector2).set(clamp(middle.x), 1 - clamp(middle.y));
    u['rippleRatio'].value = renderer.getPixelRatio();
    u['rippleStrength'].value = RIPPLE.strength * o;
    u['rippleDesaturation'].value = RIPPLE.desaturation * o;
    u['ripplePush'].value = RIPPLE.shardPush * o;
    u['rippleFringe'].value = RIPPLE.fringe * o;
    u['rippleDrift'].value = (RIPPLE.drift * (now - frame.clock.start!)) / 1000;
    const autoClear = renderer.autoClear;
    try {
      renderer.copyFramebufferToTexture(this.picture);
      renderer.autoClear = false;
      renderer.render(this.quad, this.quadCamera);
    } finally {
      renderer.autoClear = autoClear;
    }
    return true;
  }

  dispose(): void {
    this.picture?.dispose();
    this.picture = null;
    this.material.dispose();
    this.quad.geometry.dispose();
    this.clock = null;
  }
}
