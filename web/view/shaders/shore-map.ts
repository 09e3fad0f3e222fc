/** The shore texture the animated water reads for its foam, rebuilt only when the ground cells change. */
import { DataTexture, LinearFilter, RedFormat, UnsignedByteType } from 'three';

import type { BlockIndex } from '../../editor/document/public-api';
import type { ViewArea } from '../level-bounds';
import { groundMask, shoreDistances, type ShoreDistances } from './shore-distances';
import { defaultShore, waterUniforms } from './water';

const sameArea = (a: ViewArea, b: ViewArea) =>
  a.x === b.x && a.y === b.y && a.columns === b.columns && a.rows === b.rows;

const sameMask = (a: Uint8Array, b: Uint8Array) =>
  a.length === b.length && a.every((v, i) => v === b[i]);

export class ShoreMap {
  private texture: DataTexture | null = null;
  private area: ViewArea | null = null;
  private mask: Uint8Array | null = null;

  /** Rebuilds the texture when the area or the ground cells changed; answers whether it did. */
  follow(index: BlockIndex, area: ViewArea): boolean {
    const mask = groundMask(area, (x, y) => index.has(x, y, 0));
    if (
      this.area !== null &&
      this.mask !== null &&
      sameArea(this.area, area) &&
      sameMask(this.mask, mask)
    )
      return false;
    this.set(shoreDistances(area, mask));
    this.area = area;
    this.mask = mask;
    return true;
  }

  /** Frees the old texture and points the water at the new one, or at no foam. */
  set(distances: ShoreDistances | null): void {
    this.texture?.dispose();
    this.texture = null;
    if (distances === null) {
      waterUniforms.waterShore.value = defaultShore;
      waterUniforms.waterShoreOrigin.value.set(0, 0);
      waterUniforms.waterShoreSize.value.set(1, 1);
      return;
    }
    const texture = new DataTexture(
      distances.data,
      distances.width,
      distances.height,
      RedFormat,
      UnsignedByteType,
    );
    texture.magFilter = LinearFilter;
    texture.minFilter = LinearFilter;
    texture.generateMipmaps = false;
    texture.flipY = false;
    texture.needsUpdate = true;
    this.texture = texture;
    waterUniforms.waterShore.value = texture;
    waterUniforms.waterShoreOrigin.value.set(...distances.origin);
    waterUniforms.waterShoreSize.value.set(...distances.size);
  }

  dispose(): void {
    const held = this.texture;
    this.texture?.dispose();
    this.texture = null;
    this.area = null;
    this.mask = null;
    if (held !== null && waterUniforms.waterShore.value === held) {
      waterUniforms.waterShore.value = defaultShore;
      waterUniforms.waterShoreOrigin.value.set(0, 0);
      waterUniforms.waterShoreSize.value.set(1, 1);
    }
  }
}
