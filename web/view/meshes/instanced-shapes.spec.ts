import { BoxGeometry, MeshBasicMaterial } from 'three';

import { instanceBatch, pushInstance } from './batches';
import { InstancedShapes } from './instanced-shapes';

function batchOf(count: number) {
  const batch = instanceBatch(1);
  for (let i = 0; i < count; i++)
    pushInstance(batch, {
      center: [i, 0, 0],
      size: [1, 1, 1],
      yaw: 0,
      top: [1, 0, 0],
      side: [0, 1, 0],
    });
  return batch;
}

describe('InstancedShapes', () => {
  it('should make room for 64, then double or an eighth more than asked, and reuse the room while it fits', () => {
    const shapes = new InstancedShapes(new BoxGeometry(), new MeshBasicMaterial(), 'test');
    const disposed: string[] = [];
    const watch = () => {
      const g = shapes.mesh.geometry;
      g.addEventListener('dispose', () => disposed.push(g.uuid));
      return g;
    };
    const first = watch();
    shapes.set(batchOf(3));
    expect(shapes.capacity).toBe(64);
    expect(disposed).toEqual([first.uuid]);
    const sized = watch();
    const matrix = shapes.mesh.instanceMatrix;
    shapes.set(batchOf(64));
    expect(shapes.mesh.geometry).toBe(sized);
    expect(shapes.mesh.instanceMatrix).toBe(matrix);
    expect(shapes.mesh.instanceMatrix.updateRanges).toEqual([{ start: 0, count: 64 * 16 }]);
    shapes.set(batchOf(65));
    expect(shapes.capacity).toBe(128);
    expect(disposed).toEqual([first.uuid, sized.uuid]);
    expect(shapes.mesh.geometry.getAttribute('instanceTop').count).toBe(128);
    const grown = watch();
    // Never just the count: the next edit that adds one would make and upload it all again.
    shapes.set(batchOf(300));
    expect(shapes.capacity).toBe(338);
    expect(disposed).toContain(grown.uuid);
    expect(shapes.mesh.count).toBe(300);
    shapes.set(batchOf(0));
    expect(shapes.mesh.visible).toBe(false);
    expect(shapes.capacity).toBe(338);
    shapes.dispose();
  });

  it('should copy the lists into the instance buffers', () => {
    const shapes = new InstancedShapes(new BoxGeometry(), new MeshBasicMaterial(), 'test');
    shapes.set(batchOf(2));
    expect(Array.from(shapes.mesh.instanceMatrix.array.slice(16 + 12, 16 + 15))).toEqual([1, 0, 0]);
    expect(Array.from(shapes.mesh.geometry.getAttribute('instanceSide').array.slice(0, 3))).toEqual(
      [0, 1, 0],
    );
    expect(shapes.mesh.geometry.getAttribute('instanceFront').getW(0)).toBe(-1);
    expect(shapes.mesh.frustumCulled).toBe(false);
    shapes.dispose();
  });
});
