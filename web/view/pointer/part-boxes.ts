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
  /** The cosine and sine of −yaw, kept so that each ray costs no trigonometry. */
  readonly cos: number;
  readonly sin: number;
}

/**
 * Every part box of every placed object. Hidden parts count too: a current
 * is drawn by its belt and outlined by its hidden box, and that box is what
 * the pointer finds it by.
 */
export function objectBoxes(placed: readonly PlacedObject[]): ObjectBox[] {
  const boxes: ObjectBox[] = [];
  for (const p of placed)
    for (const part of p.parts) {
      const box = drawnPartBox(p, part);
      boxes.push({ object: p.object, ...box, cos: Math.cos(-box.yaw), sin: Math.sin(-box.yaw) });
    }
  return boxes;
}

/** One axis of the slab test: the range of distances inside, narrowed, or null when empty. */
function slab(o: number, d: number, half: number, range: number[]): boolean {
  if (d === 0) return o >= -half && o <= half;
  let t1 = (-half - o) / d;
  let t2 = (half - o) / d;
  if (t1 > t2) [t1, t2] = [t2, t1];
  if (t1 > range[0]) range[0] = t1;
  if (t2 < range[1]) range[1] = t2;
  return range[0] <= range[1];
}

const range = [0, 0];

/**
 * The distance along the ray to where it enters the box (0 when it starts
 * inside), or null when it misses: the ray turned into the box's own frame,
 * then the three slabs.
 */
export function slabDistance(
  ray: Ray,
  box: DrawnBox & Partial<Pick<ObjectBox, 'cos' | 'sin'>>,
): number | null {
  const c = box.cos ?? Math.cos(-box.yaw);
  const s = box.sin ?? Math.sin(-box.yaw);
  const rx = ray.origin[0] - box.center[0];
  const ry = ray.origin[1] - box.center[1];
  const [dx, dy, dz] = ray.direction;
  range[0] = -Infinity;
  range[1] = Infinity;
  if (!slab(ray.origin[2] - box.center[2], dz, box.size[2] / 2, range)) return null;
  if (!slab(rx * c - ry * s, dx * c - dy * s, box.size[0] / 2, range)) return null;
  if (!slab(rx * s + ry * c, dx * s + dy * c, box.size[1] / 2, range)) return null;
  if (range[1] < 0) return null;
  return range[0] > 0 ? range[0] : 0;
}
