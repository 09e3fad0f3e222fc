/**
 * The objects' part boxes as the scene draws them, and the slab test of a
 * ray against one box turned about z.
 */
import type { LevelObject } from '../../levels/rules';
import { drawnPartBox, type DrawnBox } from '../meshes/object-batches';
import type { PlacedObject } from '../meshes/objects';
import type { Ray } from './ray';

export interface ObjectBox extends DrawnBox {
  readonly object: LevelObject;
}

/**
 * Every part box of every placed object. Hidden parts count too: a current
 * is drawn by its belt and outlined by its hidden box, and that box is what
 * the pointer finds it by.
 */
export function objectBoxes(placed: readonly PlacedObject[]): ObjectBox[] {
  const boxes: ObjectBox[] = [];
  for (const p of placed)
    for (const part of p.parts) boxes.push({ object: p.object, ...drawnPartBox(p, part) });
  return boxes;
}

/**
 * The distance along the ray to where it enters the box (0 when it starts
 * inside), or null when it misses: the ray turned into the box's own frame,
 * then the three slabs.
 */
export function slabDistance(ray: Ray, box: DrawnBox): number | null {
  const c = Math.cos(-box.yaw);
  const s = Math.sin(-box.yaw);
  const rx = ray.origin[0] - box.center[0];
  const ry = ray.origin[1] - box.center[1];
  const origin = [rx * c - ry * s, rx * s + ry * c, ray.origin[2] - box.center[2]];
  const [dx, dy, dz] = ray.direction;
  const direction = [dx * c - dy * s, dx * s + dy * c, dz];
  let near = -Infinity;
  let far = Infinity;
  for (let i = 0; i < 3; i++) {
    const half = box.size[i] / 2;
    const o = origin[i];
    const d = direction[i];
    if (d === 0) {
      if (o < -half || o > half) return null;
      continue;
    }
    let t1 = (-half - o) / d;
    let t2 = (half - o) / d;
    if (t1 > t2) [t1, t2] = [t2, t1];
    if (t1 > near) near = t1;
    if (t2 < far) far = t2;
    if (near > far) return null;
  }
  if (far < 0) return null;
  return near > 0 ? near : 0;
}
