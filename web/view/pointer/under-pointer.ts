/** What the hover panel shows for the thing under the pointer while nothing is carried. */
import type { LevelObject, LookName } from '../../levels/rules';
import type { Hit } from './pick';
import { objectInLayer, objectsAt, type StandingLevel } from './standing';

export type UnderPointer =
  | { readonly kind: 'object'; readonly object: LevelObject }
  | { readonly kind: 'block'; readonly look: LookName }
  | null;

/**
 * The object under the pointer, else the look of the block, else for the
 * ground inside the area the cell's content (`cellInfo`).
 */
export function underPointer(level: StandingLevel, hit: Hit): UnderPointer {
  if (hit.object !== null) return { kind: 'object', object: hit.object.object };
  const block = hit.block;
  if (block === null) return null;
  if (block.kind === 'block') {
    const look = level.index.lookAt(block.cell.x, block.cell.y, block.top);
    return look === null ? null : { kind: 'block', look };
  }
  return block.inside ? cellInfo(level, block.cell, block.z) : null;
}

/**
 * A cell's content at a height: the standing object there, else the gate,
 * else any object; else the block at height + 1 or at the height.
 */
export function cellInfo(
  level: StandingLevel,
  cell: { x: number; y: number },
  z: number,
): UnderPointer {
  const spot = { x: cell.x, y: cell.y, z };
  const object =
    objectInLayer(level, spot, 'standing') ??
    objectInLayer(level, spot, 'gate') ??
    objectsAt(level, cell).find((o) => o.z === z) ??
    null;
  if (object !== null) return { kind: 'object', object };
  const look = level.index.lookAt(cell.x, cell.y, z + 1) ?? level.index.lookAt(cell.x, cell.y, z);
  return look === null ? null : { kind: 'block', look };
}
