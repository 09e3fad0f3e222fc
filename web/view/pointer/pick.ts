/**
 * Hit testing: what lies under the pointer. A ray meets the ground plane,
 * walks the blocks cell by cell and is tested against every object part;
 * the object wins when it is no farther than the block or ground.
 */
import type { Camera } from 'three';

import type { Cell } from '../../editor/document/public-api';
import type { LevelObject } from '../../levels/rules';
import type { ViewArea } from '../level-bounds';
import type { PlacedObject } from '../meshes/objects';
import type { SceneModel } from '../meshes/scene-model';
import type { Vec3 } from '../sun';
import { boxGrid, gridHit, type BoxGrid } from './box-grid';
import { objectBoxes, slabDistance, type ObjectBox } from './part-boxes';
import { castRay, planeDistance, rayPoint, type CanvasPoint, type Ray, type ViewSize } from './ray';

/** The side of a block through which the ray entered it. */
export type Face = 'top' | 'bottom' | 'north' | 'south' | 'east' | 'west';

export interface BlockFace {
  readonly kind: 'block';
  readonly cell: Cell;
  readonly top: number;
  readonly face: Face;
  readonly point: Vec3;
  readonly distance: number;
}

/** The ground plane under the pointer; its height counts as 0 for placing and painting. */
export interface GroundCell {
  readonly kind: 'ground';
  readonly cell: Cell;
  readonly z: 0;
  /** Whether the cell lies inside the level's area. */
  readonly inside: boolean;
  readonly point: Vec3;
  readonly distance: number;
}

export interface ObjectHit {
  readonly object: LevelObject;
  readonly distance: number;
}

export interface Hit {
  /** The nearest object part, when it beats the block or ground behind it. */
  readonly object: ObjectHit | null;
  readonly block: BlockFace | GroundCell | null;
}

export const NO_HIT: Hit = Object.freeze({ object: null, block: null });

/** How far the block walk goes at most. */
export const WALK_CELLS = 400;
export const WALK_DISTANCE = 1000;

/** What the pointer is tested against. */
export interface PickScene {
  /** The blocks as drawn; its area is the shown area, which a lift can make differ from the level's. */
  readonly model: SceneModel;
  /** The part boxes of the drawn objects (`objectBoxes`). */
  readonly boxes: readonly ObjectBox[];
  /** The same boxes filed by cell (`boxGrid`), which answers the same, faster. */
  readonly grid?: BoxGrid | null;
  /** The level's own area; cells are answered in it. Defaults to the model's area. */
  readonly levelArea?: ViewArea;
}

/** The height of the plane the ground is seen at: the water surface on a water level. */
export function seenPlane(model: Pick<SceneModel, 'water'>): number {
  return model.water !== null ? 0 : -1;
}

function inArea(area: ViewArea, cell: Cell): boolean {
  return cell.x >= 0 && cell.y >= 0 && cell.x < area.columns && cell.y < area.rows;
}

/** The cell of the area a world point lies over; never −0. */
export function worldCell(area: ViewArea, x: number, y: number): Cell {
  return { x: Math.round(x) - area.x + 0, y: -Math.round(y) - area.y + 0 };
}

/** Where the ray meets the seen plane, in the model's area. */
export function groundHit(ray: Ray, model: SceneModel): GroundCell | null {
  const t = planeDistance(ray, seenPlane(model));
  if (t === null) return null;
  const point = rayPoint(ray, t);
  if (!Number.isFinite(point[0]) || !Number.isFinite(point[1])) return null;
  const cell = worldCell(model.area, point[0], point[1]);
  return { kind: 'ground', cell, z: 0, inside: inArea(model.area, cell), point, distance: t };
}

const FACE_ENTERED: readonly (readonly [Face, Face])[] = [
  ['west', 'east'], // moving east enters the west face, moving west the east face
  ['north', 'south'], // moving south (rows growing) enters the north face
  ['bottom', 'top'], // moving up enters the bottom face
];

/**
 * The first block the ray meets: a voxel walk through the box of the
 * level's blocks that always crosses the nearest cell boundary, for at most
 * `WALK_CELLS` cells and `WALK_DISTANCE` units, and never past `limit`.
 */
export function blockHit(ray: Ray, model: SceneModel, limit = Infinity): BlockFace | null {
  const bounds = model.voxels.bounds;
  if (bounds === null) return null;
  const { area } = model;
  // Walk in cell space: column, row and top each grow by one per unit.
  const o = [ray.origin[0] + 0.5 - area.x, -ray.origin[1] + 0.5 - area.y, ray.origin[2] + 1];
  const d = [ray.direction[0], -ray.direction[1], ray.direction[2]];
  const low = [bounds.xMin, bounds.yMin, bounds.topMin];
  const high = [bounds.xMax + 1, bounds.yMax + 1, bounds.topMax + 1];
  let enter = 0;
  let exit = Math.min(WALK_DISTANCE, limit);
  let axis = 2;
  for (let i = 0; i < 3; i++) {
    if (d[i] === 0) {
      if (o[i] < low[i] || o[i] > high[i]) return null;
      continue;
    }
    let t1 = (low[i] - o[i]) / d[i];
    let t2 = (high[i] - o[i]) / d[i];
    if (t1 > t2) [t1, t2] = [t2, t1];
    if (t1 > enter) {
      enter = t1;
      axis = i;
    }
    if (t2 < exit) exit = t2;
  }
  if (!(enter <= exit)) return null;
  const cell = [0, 0, 0];
  const step = [0, 0, 0];
  const next = [Infinity, Infinity, Infinity];
  const delta = [Infinity, Infinity, Infinity];
  for (let i = 0; i < 3; i++) {
    const p = o[i] + d[i] * enter;
    let c = Math.floor(p);
    // On a boundary and moving down the axis, the ray is in the lower cell.
    if (d[i] < 0 && c === p) c -= 1;
    if (i === axis && enter > 0) c = d[i] > 0 ? low[i] : high[i] - 1;
    cell[i] = Math.min(high[i] - 1, Math.max(low[i], c));
    if (d[i] !== 0) {
      step[i] = d[i] > 0 ? 1 : -1;
      next[i] = (cell[i] + (d[i] > 0 ? 1 : 0) - o[i]) / d[i];
      delta[i] = 1 / Math.abs(d[i]);
    }
  }
  let t = enter;
  for (let n = 0; n < WALK_CELLS && t <= exit; n++) {
    if (model.voxels.has(cell[0], cell[1], cell[2])) {
      const face = FACE_ENTERED[axis][d[axis] > 0 ? 0 : 1];
      return {
        kind: 'block',
        cell: { x: cell[0] + 0, y: cell[1] + 0 },
        top: cell[2] + 0,
        face,
        point: rayPoint(ray, t),
        distance: t,
      };
    }
    axis = next[0] <= next[1] && next[0] <= next[2] ? 0 : next[1] <= next[2] ? 1 : 2;
    t = next[axis];
    cell[axis] += step[axis];
    next[axis] += delta[axis];
    if (cell[axis] < low[axis] || cell[axis] >= high[axis]) return null;
  }
  return null;
}

/** The nearest object part along the ray. */
export function objectHit(ray: Ray, boxes: readonly ObjectBox[]): ObjectHit | null {
  let best: ObjectHit | null = null;
  for (const box of boxes) {
    const t = slabDistance(ray, box);
    if (t !== null && (best === null || t < best.distance))
      best = { object: box.object, distance: t };
  }
  return best;
}

function shifted<T extends BlockFace | GroundCell>(
  hit: T,
  dx: number,
  dy: number,
  area: ViewArea,
): T {
  if (dx === 0 && dy === 0) return hit;
  const cell = { x: hit.cell.x + dx + 0, y: hit.cell.y + dy + 0 };
  return hit.kind === 'ground'
    ? ({ ...hit, cell, inside: inArea(area, cell) } as T)
    : ({ ...hit, cell } as T);
}

function finiteRay(ray: Ray): boolean {
  return ray.origin.every(Number.isFinite) && ray.direction.every(Number.isFinite);
}

/** What the ray meets, with cells in the level's own area. */
export function hitByRay(scene: PickScene, ray: Ray | null): Hit {
  if (ray === null || !finiteRay(ray)) return NO_HIT;
  const { model, boxes } = scene;
  const ground = groundHit(ray, model);
  const wall = blockHit(ray, model, ground !== null && ground.inside ? ground.distance : Infinity);
  const block: BlockFace | GroundCell | null = wall ?? ground;
  let against = block?.distance ?? Infinity;
  if (block !== null && block.kind === 'ground' && model.water !== null) {
    // Objects stand in the water below its surface: compare with the floor under it.
    against = planeDistance(ray, -1) ?? Infinity;
  }
  const object = scene.grid ? gridHit(ray, scene.grid) : objectHit(ray, boxes);
  const wins = object !== null && object.distance <= against ? object : null;
  const level = scene.levelArea ?? model.area;
  const dx = model.area.x - level.x;
  const dy = model.area.y - level.y;
  return {
    object: wins,
    block: block === null ? null : shifted(block, dx, dy, level),
  };
}

/** The pick scene of a drawn scene model and its placed objects. */
export function pickScene(
  model: SceneModel,
  placed: readonly PlacedObject[],
  levelArea: ViewArea = model.area,
): PickScene {
  const boxes = objectBoxes(placed);
  return { model, boxes, grid: boxGrid(boxes), levelArea };
}

/**
 * A pick scene of another drawn model, its objects' boxes and grid kept: they
 * depend on the placed objects only, which a change of blocks often leaves.
 */
export function pickSceneOn(
  scene: PickScene,
  model: SceneModel,
  levelArea: ViewArea = model.area,
): PickScene {
  return { ...scene, model, levelArea };
}

/** What lies under a canvas point. */
export function hitAt(scene: PickScene, camera: Camera, point: CanvasPoint, size: ViewSize): Hit {
  return hitByRay(scene, castRay(camera, point, size));
}
