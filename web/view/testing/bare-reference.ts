/**
 * The bare reference every rendering bench compares with: one instanced mesh
 * of a unit box in three's stock Lambert material with `instanceColor`, for
 * the same blocks, its arrays written directly.
 */
import {
  BoxGeometry,
  InstancedBufferAttribute,
  InstancedMesh,
  MeshLambertMaterial,
  type Scene,
} from 'three';

import type { IndexedBlock } from '../../editor/document/public-api';
import type { ViewArea } from '../level-bounds';
import { sceneLookColors } from '../meshes/scene-model';

export class BareReference {
  readonly geometry = new BoxGeometry(1, 1, 1);
  readonly material = new MeshLambertMaterial();
  mesh: InstancedMesh | null = null;

  /** Fills (and when too small, makes) the mesh for the blocks. */
  fill(scene: Scene, blocks: readonly IndexedBlock[], area: ViewArea): void {
    let mesh = this.mesh;
    if (mesh === null || mesh.instanceMatrix.count < blocks.length) {
      if (mesh !== null) {
        mesh.removeFromParent();
        mesh.dispose();
      }
      mesh = new InstancedMesh(this.geometry, this.material, blocks.length);
      mesh.instanceColor = new InstancedBufferAttribute(new Float32Array(blocks.length * 3), 3);
      mesh.frustumCulled = false;
      mesh.castShadow = mesh.receiveShadow = true;
      scene.add(mesh);
      this.mesh = mesh;
    }
    const m = mesh.instanceMatrix.array as Float32Array;
    const c = mesh.instanceColor!.array as Float32Array;
    for (let n = 0; n < blocks.length; n++) {
      const b = blocks[n];
      const o = n * 16;
      m[o] = m[o + 5] = m[o + 10] = m[o + 15] = 1;
      m[o + 12] = area.x + b.x;
      m[o + 13] = -(area.y + b.y);
      m[o + 14] = b.top - 0.5;
      const color = sceneLookColors[b.look].topColor;
      c[n * 3] = color[0];
      c[n * 3 + 1] = color[1];
      c[n * 3 + 2] = color[2];
    }
    mesh.count = blocks.length;
    mesh.instanceMatrix.needsUpdate = true;
    mesh.instanceColor!.needsUpdate = true;
  }

  dispose(): void {
    this.mesh?.removeFromParent();
    this.mesh?.dispose();
    this.mesh = null;
    this.geometry.dispose();
    this.material.dispose();
  }
}
