/** Currents drawn as moving belts: their bends, their squares and the belt shader. */
import { BufferAttribute, BufferGeometry, ShaderMaterial } from 'three';

import type { Facing } from '../../levels/rules';
import type { ViewArea } from '../level-bounds';

export interface BeltCell {
  readonly x: number;
  readonly y: number;
  readonly facing: Facing;
}
export type Bend = 'straight' | 'left' | 'right';
export interface Belt extends BeltCell {
  readonly bend: Bend;
}

const CLOCKWISE: readonly Facing[] = ['north', 'east', 'south', 'west'];
/** Area steps: rows grow south. */
const STEP: Readonly<Record<Facing, readonly [number, number]>> = {
  north: [0, -1],
  east: [1, 0],
  south: [0, 1],
  west: [-1, 0],
};
const turn = (f: Facing, by: number) => CLOCKWISE[(CLOCKWISE.indexOf(f) + by + 4) % 4];

/** Each current's bend: straight when fed from behind, from both sides or from none, else toward the one side that feeds it. */
export function beltBends(cells: readonly BeltCell[]): Belt[] {
  const at = new Map<string, Facing>();
  for (const c of cells) at.set(`${c.x},${c.y}`, c.facing);
  const facingAt = (x: number, y: number, f: Facing) => {
    const [dx, dy] = STEP[f];
    return at.get(`${x + dx},${y + dy}`);
  };
  return cells.map((c) => {
    const left = turn(c.facing, -1);
    const right = turn(c.facing, 1);
    const straight = facingAt(c.x, c.y, turn(c.facing, 2)) === c.facing;
    const fromLeft = facingAt(c.x, c.y, left) === right;
    const fromRight = facingAt(c.x, c.y, right) === left;
    const bend: Bend =
      straight || fromLeft === fromRight ? 'straight' : fromLeft ? 'left' : 'right';
    return { ...c, bend };
  });
}

/** The belts' height: just above the water. */
export const BELT_HEIGHT = -0.014;
const BEND_NUMBER: Readonly<Record<Bend, number>> = { straight: 0, left: 1, right: 2 };
/** World directions of the flow: world y grows north. */
const FLOW: Readonly<Record<Facing, readonly [number, number]>> = {
  north: [0, 1],
  east: [1, 0],
  south: [0, -1],
  west: [-1, 0],
};

/** One square per belt with `beltUv` = (across, along, bend); across points to the right of the flow. */
export function beltGeometry(belts: readonly Belt[], area: ViewArea): BufferGeometry {
  const positions = new Float32Array(belts.length * 6 * 3);
  const uvs = new Float32Array(belts.length * 6 * 3);
  const corners = [
    [-0.5, -0.5],
    [0.5, -0.5],
    [0.5, 0.5],
    [-0.5, -0.5],
    [0.5, 0.5],
    [-0.5, 0.5],
  ];
  belts.forEach((b, i) => {
    const [fx, fy] = FLOW[b.facing];
    const [rx, ry] = [fy, -fx];
    const cx = area.x + b.x;
    const cy = -(area.y + b.y);
    corners.forEach(([across, along], k) => {
      const o = (i * 6 + k) * 3;
      positions[o] = cx + across * rx + along * fx;
      positions[o + 1] = cy + across * ry + along * fy;
      positions[o + 2] = BELT_HEIGHT;
      uvs[o] = across;
      uvs[o + 1] = along;
      uvs[o + 2] = BEND_NUMBER[b.bend];
    });
  });
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new BufferAttribute(positions, 3));
  geometry.setAttribute('beltUv', new BufferAttribute(uvs, 3));
  return geometry;
}

/** Seconds of the belts' motion, shared by every belt material. */
export const currentTime = { value: 0 };

export function setBeltTime(seconds: number): void {
  currentTime.value = seconds;
}

const VERTEX = `attribute vec3 beltUv;
varying vec3 vBeltUv;
void main() {
  vBeltUv = beltUv;
  gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
}`;

const FRAGMENT = `uniform float currentTime;
uniform float opacity;
varying vec3 vBeltUv;
void main() {
  vec2 p = vBeltUv.xy;
  float across = p.x;
  float along = p.y + 0.5;
  if (vBeltUv.z > 0.5) {
    if (vBeltUv.z > 1.5) p.x = -p.x;
    vec2 r = vec2(p.x + 0.5, p.y - 0.5);
    across = length(r) - 0.5;
    along = (atan(r.y, r.x) + 1.5707963267948966) / 1.5707963267948966;
  }
  float edge = fwidth(across);
  float side = abs(across);
  float band = 1.0 - smoothstep(0.43 - edge, 0.43 + edge, side);
  float border = smoothstep(0.38 - edge, 0.38 + edge, side);
  float arms = 1.0 - smoothstep(0.29 - edge, 0.29 + edge, side);
  float phase = along + side - 0.6 * currentTime;
  float s = fract(phase);
  float w = fwidth(phase);
  float chevron = arms * smoothstep(0.0, w, s) * (1.0 - smoothstep(0.24 - w, 0.24, s));
  float ink = max(0.85 * border, mix(0.16, 0.85, chevron));
  gl_FragColor = vec4(0.95, 0.97, 1.0, band * ink * opacity);
}`;

export function beltMaterial(opacity: number): ShaderMaterial {
  return new ShaderMaterial({
    name: 'belt',
    uniforms: { currentTime, opacity: { value: opacity } },
    vertexShader: VERTEX,
    fragmentShader: FRAGMENT,
    transparent: true,
    depthWrite: false,
    polygonOffset: true,
    polygonOffsetFactor: -1,
    polygonOffsetUnits: -1,
  });
}
