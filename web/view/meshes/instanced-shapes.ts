/**
 * One instanced mesh of one unit shape. Its instance buffers grow by doubling
 * (at least 64, and an eighth more than asked) and are only refilled while
 * they fit; each upload covers the instances in use, not the whole buffer.
 */
import {
  DynamicDrawUsage,
  InstancedBufferAttribute,
  InstancedMesh,
  type BufferGeometry,
  type Material,
} from 'three';

import { INSTANCE_ARRAYS, INSTANCE_SIZES, type InstanceArray, type InstanceBatch } from './batches';

/** The geometry attribute each list fills; the transforms go to `instanceMatrix`. */
export const INSTANCE_ATTRIBUTES: Readonly<Record<Exclude<InstanceArray, 'matrix'>, string>> = {
  top: 'instanceTop',
  side: 'instanceSide',
  front: 'instanceFront',
  dots: 'instanceDots',
  band: 'instanceBand',
  frontTop: 'instanceFrontTop',
};

/**
 * The room buffers grow to for `count` from `room`: doubling, and never
 * just the count, since a buffer filled to its end is made and uploaded
 * whole again by the next edit that adds one (on a large level, the first).
 */
export function roomFor(count: number, room: number): number {
  return Math.max(count + Math.ceil(count / 8), 2 * room, 64);
}

const dynamic = (array: Float32Array, itemSize: number) => {
  const attribute = new InstancedBufferAttribute(array, itemSize);
  attribute.setUsage(DynamicDrawUsage);
  return attribute;
};

export class InstancedShapes {
  readonly mesh: InstancedMesh;
  private room = 0;

  /** The shape stays the caller's; the mesh draws fresh copies of it. */
  constructor(
    private readonly shape: BufferGeometry,
    material: Material,
    name: string,
  ) {
    this.mesh = new InstancedMesh(shape.clone(), material, 0);
    this.mesh.name = name;
    this.mesh.frustumCulled = false;
    this.mesh.visible = false;
    this.mesh.instanceMatrix.setUsage(DynamicDrawUsage);
  }

  /** How many instances fit without growing. */
  get capacity(): number {
    return this.room;
  }

  set(batch: InstanceBatch): void {
    const count = batch.count;
    if (count > this.room || this.room === 0) this.grow(roomFor(count, this.room));
    const mesh = this.mesh;
    const write = (attribute: InstancedBufferAttribute, source: Float32Array, itemSize: number) => {
      (attribute.array as Float32Array).set(source.subarray(0, count * itemSize));
      attribute.clearUpdateRanges();
      attribute.addUpdateRange(0, count * itemSize);
      attribute.needsUpdate = true;
    };
    write(mesh.instanceMatrix, batch.matrix, 16);
    for (const name of INSTANCE_ARRAYS) {
      if (name === 'matrix') continue;
      const attribute = mesh.geometry.getAttribute(
        INSTANCE_ATTRIBUTES[name],
      ) as InstancedBufferAttribute;
      write(attribute, batch[name], INSTANCE_SIZES[name]);
    }
    mesh.count = count;
    mesh.visible = count > 0;
  }

  /** A fresh copy of the shape holding new buffers; the old geometry and transforms are freed. */
  private grow(room: number): void {
    const mesh = this.mesh;
    const geometry = this.shape.clone();
    for (const name of INSTANCE_ARRAYS) {
      if (name === 'matrix') continue;
      const size = INSTANCE_SIZES[name];
      geometry.setAttribute(
        INSTANCE_ATTRIBUTES[name],
        dynamic(new Float32Array(room * size), size),
      );
    }
    // Only the mesh's dispose frees the GPU copy of its instanceMatrix.
    mesh.dispose();
    mesh.geometry.dispose();
    mesh.geometry = geometry;
    mesh.instanceMatrix = dynamic(new Float32Array(room * 16), 16);
    this.room = room;
  }

  dispose(): void {
    this.mesh.dispose();
    this.mesh.geometry.dispose();
    this.mesh.removeFromParent();
  }
}
