/**
 * The ghosts over the level view: the object a click would place and the
 * blocks a fill would paint (the tile ghost). `ViewGhost` answers the very
 * same record while neither changed, so the frame rebuilds the ghost meshes
 * only when the pointer moved onto another spot or rectangle.
 */
import type { Cell } from '../editor/document/public-api';
import {
  lookCodes,
  type EmptyLook,
  type LevelObject,
  type LookName,
  type Slab,
} from '../levels/rules';
import type { GhostMarks } from './frame/frame-loop';
import type { ViewArea } from './level-bounds';
import { placeObjects } from './meshes/objects';
import { sceneModel, type SceneModel } from './meshes/scene-model';

/** One block a fill would paint: an area-relative cell (outside the area too), its top and look. */
export interface TileGhostBlock {
  readonly cell: Cell;
  readonly top: number;
  readonly look: LookName;
}

const EMPTY_CELL = '.';

/**
 * The blocks a fill would paint as a scene model of their own. Its area is
 * the blocks' bounding rectangle, so cells west or north of the level (a
 * fill that grows it) lie inside it and stand where the world has them.
 */
export function tileGhostModel(
  blocks: readonly TileGhostBlock[],
  area: ViewArea,
  empty: EmptyLook,
): SceneModel | null {
  if (blocks.length === 0) return null;
  let xMin = Infinity;
  let yMin = Infinity;
  let xMax = -Infinity;
  let yMax = -Infinity;
  for (const { cell } of blocks) {
    xMin = Math.min(xMin, cell.x);
    yMin = Math.min(yMin, cell.y);
    xMax = Math.max(xMax, cell.x);
    yMax = Math.max(yMax, cell.y);
  }
  const columns = xMax - xMin + 1;
  const byTop = new Map<number, string[][]>();
  for (const { cell, top, look } of blocks) {
    let rows = byTop.get(top);
    if (rows === undefined) {
      rows = Array.from({ length: yMax - yMin + 1 }, () => Array<string>(columns).fill(EMPTY_CELL));
      byTop.set(top, rows);
    }
    rows[cell.y - yMin][cell.x - xMin] = lookCodes[look];
  }
  const slabs: Slab[] = [...byTop].map(([top, rows]) => ({
    top,
    rows: rows.map((r) => r.join('')),
  }));
  const ghostArea = { x: area.x + xMin, y: area.y + yMin, columns, rows: yMax - yMin + 1 };
  return sceneModel(slabs, ghostArea, empty);
}

const objectKey = (o: LevelObject) => `${o.kind},${o.x},${o.y},${o.z},${o.facing},${o.color ?? ''}`;

function blocksKey(blocks: readonly TileGhostBlock[]): string {
  let key = '';
  for (const b of blocks) key += `${b.cell.x},${b.cell.y},${b.top},${b.look};`;
  return key;
}

/** What the ghosts are made of at one pointer event. */
export interface GhostInputs {
  /** The object a click would place, or none. */
  readonly object: LevelObject | null;
  readonly tile: readonly TileGhostBlock[];
  /** The scene model the object stands on, or none before the first frame. */
  readonly model: SceneModel | null;
  readonly area: ViewArea;
  readonly empty: EmptyLook;
}

export class ViewGhost {
  private marks: GhostMarks | null = null;
  private objectKey = '';
  private objectModel: SceneModel | null = null;
  private tileKey = '';

  /** The ghost marks for the frame loop: the same record while nothing in them changed. */
  update(inputs: GhostInputs): GhostMarks | null {
    const { object, tile, model, area, empty } = inputs;
    const shownObject = model === null ? null : object;
    const oKey = shownObject === null ? '' : objectKey(shownObject);
    const tKey = tile.length === 0 ? '' : `${area.x},${area.y},${empty}|${blocksKey(tile)}`;
    // Where an object stands (raised onto a fixture, sunk in water) depends on the model.
    const objectSame = oKey === this.objectKey && (oKey === '' || model === this.objectModel);
    if (objectSame && tKey === this.tileKey) return this.marks;
    const objects =
      objectSame && this.marks !== null
        ? this.marks.objects
        : shownObject === null
          ? []
          : placeObjects([shownObject], model!);
    const blocks =
      tKey === this.tileKey && this.marks !== null
        ? this.marks.blocks
        : tileGhostModel(tile, area, empty);
    this.objectKey = oKey;
    this.objectModel = model;
    this.tileKey = tKey;
    this.marks = objects.length === 0 && blocks === null ? null : { objects, blocks };
    return this.marks;
  }
}
