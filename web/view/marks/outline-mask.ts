/**
 * What the outline goes around: placed objects (every part, hidden ones and
 * gate glass included) and cells (the thin faces of theirs that the camera
 * sees), drawn as one mask per channel.
 */
import type { BufferGeometry, Group, Material } from 'three';

import type { ViewArea } from '../level-bounds';
import { instanceBatch, pushInstance, type InstanceBatch } from '../meshes/batches';
import { InstancedShapes } from '../meshes/instanced-shapes';
import { objectBatches, type ShapeBatchName } from '../meshes/object-batches';
import type { PartForm } from '../meshes/object-parts';
import type { PlacedObject } from '../meshes/objects';
import type { Vec3 } from '../sun';
import type { GuideBox } from './guides';

export interface CellsTarget {
  /** Area-relative cells. */
  readonly cells: readonly { readonly x: number; readonly y: number }[];
  readonly area: ViewArea;
  readonly top: number;
  /** A world shift, for blocks that are carried. */
  readonly offset?: Vec3;
  /** Whether a block is at an area-relative cell and top. */
  readonly solid?: (x: number, y: number, top: number) => boolean;
}

export type OutlineTarget = PlacedObject | CellsTarget;
/** None, one target or a list. */
export type OutlineTargets = OutlineTarget | readonly OutlineTarget[] | null | undefined;

export const isCellsTarget = (t: OutlineTarget): t is CellsTarget => 'cells' in t;

export function targetList(targets: OutlineTargets): readonly OutlineTarget[] {
  if (targets == null) return [];
  return Array.isArray(targets) ? targets : [targets as OutlineTarget];
}

/** How thick a cell face is in the mask. */
export const CELL_FACE_THICKNESS = 0.002;

const WHITE: readonly [number, number, number] = [1, 1, 1];

/**
 * A thin box on each face of the cells that looks toward the camera and,
 * but for the top, has no solid block beyond it.
 */
export function cellFaceBoxes(
  target: CellsTarget,
  camera: Vec3,
  into: InstanceBatch = instanceBatch(),
): InstanceBatch {
  const [ox, oy, oz] = target.offset ?? [0, 0, 0];
  const solid = target.solid ?? (() => false);
  const { area, top } = target;
  const t = CELL_FACE_THICKNESS;
  const face = (center: Vec3, size: Vec3) =>
    pushInstance(into, { center, size, yaw: 0, top: WHITE, side: WHITE });
  for (const { x, y } of target.cells) {
    const cx = area.x + x + ox;
    const cy = -(area.y + y) + oy;
    const cz = top - 0.5 + oz;
    if (camera[2] > cz + 0.5) face([cx, cy, cz + 0.5], [1, 1, t]);
    if (camera[2] < cz - 0.5 && !solid(x, y, top - 1)) face([cx, cy, cz - 0.5], [1, 1, t]);
    if (camera[1] > cy + 0.5 && !solid(x, y - 1, top)) face([cx, cy + 0.5, cz], [1, t, 1]);
    if (camera[1] < cy - 0.5 && !solid(x, y + 1, top)) face([cx, cy - 0.5, cz], [1, t, 1]);
    if (camera[0] > cx + 0.5 && !solid(x + 1, y, top)) face([cx + 0.5, cy, cz], [t, 1, 1]);
    if (camera[0] < cx - 0.5 && !solid(x - 1, y, top)) face([cx - 0.5, cy, cz], [t, 1, 1]);
  }
  return into;
}

/** The world box of every instance of a list (unit shapes fit the unit cube), or null when empty. */
export function batchBounds(batch: InstanceBatch): GuideBox | null {
  if (batch.count === 0) return null;
  const min = [Infinity, Infinity, Infinity];
  const max = [-Infinity, -Infinity, -Infinity];
  const m = batch.matrix;
  for (let n = 0; n < batch.count; n++) {
    const o = n * 16;
    for (let i = 0; i < 3; i++) {
      const half = (Math.abs(m[o + i]) + Math.abs(m[o + 4 + i]) + Math.abs(m[o + 8 + i])) / 2;
      min[i] = Math.min(min[i], m[o + 12 + i] - half);
      max[i] = Math.max(max[i], m[o + 12 + i] + half);
    }
  }
  return { min: min as unknown as Vec3, max: max as unknown as Vec3 };
}

/** The shape each object list draws with in the mask; gates are never split out here. */
export const MASK_FORMS: Readonly<Partial<Record<ShapeBatchName, PartForm>>> = {
  opaque: 'box',
  pills: 'pill',
  stars: 'star',
  spikes: 'spike',
  exits: 'exit',
  cushions: 'cushion',
  crystals: 'crystal',
  rocks: 'rock',
  bushes: 'bush',
  lilies: 'lily',
  pebbles: 'pebble',
  dragons: 'dragon',
  goblins: 'goblin',
  translucent: 'box',
  faint: 'box',
};

/** One channel's mask: an instanced mesh per object shape and one of cell faces. */
export class OutlineMask {
  private readonly meshes = new Map<ShapeBatchName | 'cells', InstancedShapes>();
  private bounds: GuideBox[] = [];

  constructor(
    readonly group: Group,
    material: Material,
    shapes: (form: PartForm) => BufferGeometry,
    name: string,
  ) {
    const entries = [...Object.entries(MASK_FORMS), ['cells', 'box']] as [
      ShapeBatchName | 'cells',
      PartForm,
    ][];
    for (const [batch, form] of entries) {
      const mesh = new InstancedShapes(shapes(form), material, `${name}-${batch}`);
      // Whatever layers the camera sees, it sees the mask.
      mesh.mesh.layers.enableAll();
      this.meshes.set(batch, mesh);
      group.add(mesh.mesh);
    }
  }

  /** Fills the mask; answers whether it holds anything. */
  set(targets: readonly OutlineTarget[], camera: Vec3): boolean {
    const objects = targets.filter((t): t is PlacedObject => !isCellsTarget(t));
    const batches = objectBatches(objects, false, true);
    const cells = instanceBatch();
    for (const t of targets) if (isCellsTarget(t)) cellFaceBoxes(t, camera, cells);
    this.bounds = [];
    for (const [name, mesh] of this.meshes) {
      const batch = name === 'cells' ? cells : batches[name];
      mesh.set(batch);
      const box = batchBounds(batch);
      if (box !== null) this.bounds.push(box);
    }
    return this.bounds.length > 0;
  }

  /** The boxes of what the mask holds. */
  get boxes(): readonly GuideBox[] {
    return this.bounds;
  }

  dispose(): void {
    for (const mesh of this.meshes.values()) mesh.dispose();
    this.meshes.clear();
  }
}
