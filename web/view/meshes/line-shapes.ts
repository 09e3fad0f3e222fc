/** Line segments with a colour each, in one mesh whose buffers grow as instances' do (`roomFor`). */
import {
  BufferAttribute,
  BufferGeometry,
  DynamicDrawUsage,
  LineSegments,
  type Material,
} from 'three';

import type { LineBatch } from './batches';
import { roomFor } from './instanced-shapes';

export class LineShapes {
  readonly lines: LineSegments;
  private room = 0;

  constructor(material: Material, name: string) {
    this.lines = new LineSegments(new BufferGeometry(), material);
    this.lines.name = name;
    this.lines.frustumCulled = false;
    this.lines.visible = false;
  }

  set(batch: LineBatch): void {
    const count = batch.count;
    if (count > this.room || this.room === 0) {
      const room = roomFor(count, this.room);
      const geometry = new BufferGeometry();
      for (const name of ['position', 'color']) {
        const attribute = new BufferAttribute(new Float32Array(room * 6), 3);
        attribute.setUsage(DynamicDrawUsage);
        geometry.setAttribute(name, attribute);
      }
      this.lines.geometry.dispose();
      this.lines.geometry = geometry;
      this.room = room;
    }
    const geometry = this.lines.geometry;
    for (const [name, source] of [
      ['position', batch.positions],
      ['color', batch.colors],
    ] as const) {
      const attribute = geometry.getAttribute(name) as BufferAttribute;
      (attribute.array as Float32Array).set(source.subarray(0, count * 6));
      attribute.clearUpdateRanges();
      attribute.addUpdateRange(0, count * 6);
      attribute.needsUpdate = true;
    }
    geometry.setDrawRange(0, count * 2);
    this.lines.visible = count > 0;
  }

  dispose(): void {
    this.lines.geometry.dispose();
    this.lines.removeFromParent();
  }
}
