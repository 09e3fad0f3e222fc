/**
 * Where objects stand, read over the shared block index: the view's reading
 * of the editor's standing rule (`standsOn`), which a differential test keeps
 * it equal to. The one difference is meant: lily pads and currents stand on
 * open water only on a water level, where the editor's rule leaves that to
 * placing.
 */
import {
  BlockIndex,
  cellNumber,
  fitsSizeLimit,
  objectsByCell,
  ridersOf,
  type Cell,
  type Draft,
  type Rect,
  type Spot,
} from '../../editor/document/public-api';
import {
  MAX_OBJECT_Z,
  isHero,
  isRock,
  isWaterOnlyKind,
  layerOf,
  type Layer,
  type LevelObject,
  type ObjectKind,
} from '../../levels/rules';

/** The level as the standing functions read it; cells are area-relative. */
export interface StandingLevel {
  readonly area: Rect;
  readonly water: boolean;
  readonly index: BlockIndex;
  readonly objects: readonly LevelObject[];
  readonly byCell: ReadonlyMap<number, readonly LevelObject[]>;
}

/** The standing view of a level; pass the scene's index to share it. */
export function standingLevel(
  draft: Pick<Draft, 'area' | 'empty' | 'slabs' | 'objects'>,
  index: BlockIndex = new BlockIndex(draft.slabs),
): StandingLevel {
  return {
    area: draft.area,
    water: draft.empty === 'water',
    index,
    objects: draft.objects,
    byCell: objectsByCell(draft.objects),
  };
}

export function insideLevel(level: StandingLevel, cell: Cell): boolean {
  return cell.x >= 0 && cell.y >= 0 && cell.x < level.area.columns && cell.y < level.area.rows;
}

/** The objects of one cell. */
export function objectsAt(level: StandingLevel, cell: Cell): readonly LevelObject[] {
  return level.byCell.get(cellNumber(cell.x, cell.y)) ?? [];
}

/** The object holding a spot in a layer, or null. */
export function objectInLayer(level: StandingLevel, spot: Omit<Spot, 'layer'>, layer: Layer) {
  return objectsAt(level, spot).find((o) => o.z === spot.z && layerOf(o.kind) === layer) ?? null;
}

/**
 * Open water: a water level, and inside the area no block at top 0 or 1;
 * outside it, the area could grow to hold the cell within 99 × 99.
 */
export function openWaterAt(level: StandingLevel, cell: Cell): boolean {
  if (!level.water) return false;
  if (!insideLevel(level, cell)) return fitsSizeLimit(level.area, [cell]);
  return !level.index.has(cell.x, cell.y, 0) && !level.index.has(cell.x, cell.y, 1);
}

/** Whether z is an exposed top of the cell's column, one an object may stand on. */
export function exposedAt(level: StandingLevel, cell: Cell, z: number): boolean {
  return (
    insideLevel(level, cell) &&
    z <= MAX_OBJECT_Z &&
    level.index.has(cell.x, cell.y, z) &&
    !level.index.has(cell.x, cell.y, z + 1)
  );
}

function objectKindAt(
  level: StandingLevel,
  cell: Cell,
  z: number,
  test: (kind: ObjectKind) => boolean,
): boolean {
  return objectsAt(level, cell).some((o) => o.z === z && test(o.kind));
}

export function standsAt(
  level: StandingLevel,
  kind: ObjectKind,
  spot: Omit<Spot, 'layer'>,
): boolean {
  const open = spot.z === 0 && openWaterAt(level, spot);
  if (isWaterOnlyKind(kind)) return open;
  if (exposedAt(level, spot, spot.z)) return true;
  if (open && isRock(kind)) return true;
  if (
    open &&
    (kind === 'skip-stone' || isHero(kind)) &&
    insideLevel(level, spot) &&
    objectKindAt(level, spot, 0, (k) => k === 'lily-pad')
  )
    return true;
  return (
    kind === 'skip-stone' &&
    insideLevel(level, spot) &&
    spot.z <= MAX_OBJECT_Z &&
    !level.index.has(spot.x, spot.y, spot.z) &&
    !level.index.has(spot.x, spot.y, spot.z + 1) &&
    objectKindAt(level, spot, spot.z - 1, isRock)
  );
}

/** The height a rider of the object stands at over the object's own height. */
function riderRise(object: LevelObject): number {
  return object.kind === 'lily-pad' ? 0 : 1;
}

/**
 * Whether the object may stand at the spot: a new lily pad or current never
 * on a void level; an object of the level takes its riders along, whose new
 * places must be free; then `standsAt`, with the object's layer free there
 * or holding the object itself.
 */
export function canStand(
  level: StandingLevel,
  spot: Omit<Spot, 'layer'>,
  object: LevelObject,
): boolean {
  const inLevel = level.objects.includes(object);
  if (!inLevel && isWaterOnlyKind(object.kind) && !level.water) return false;
  if (inLevel) {
    for (const rider of ridersOf([object], level.objects)) {
      const z = spot.z + riderRise(object);
      if (z > MAX_OBJECT_Z) return false;
      if (level.index.has(spot.x, spot.y, z) || level.index.has(spot.x, spot.y, z + 1))
        return false;
      const held = objectInLayer(level, { x: spot.x, y: spot.y, z }, layerOf(rider.kind));
      if (held !== null && held !== rider) return false;
    }
  }
  if (!standsAt(level, object.kind, spot)) return false;
  const held = objectInLayer(level, spot, layerOf(object.kind));
  return held === null || held === object;
}

/**
 * The height at which an object stepped onto a cell lands, or null: floating
 * kinds on open water at 0; outside the area only a rock on open water;
 * inside, the column's exposed tops and the water heights the kind stands
 * at, preferring a free place in its layer, its own height, then the highest.
 */
export function landingOn(level: StandingLevel, cell: Cell, object: LevelObject): number | null {
  const open = openWaterAt(level, cell);
  if (isWaterOnlyKind(object.kind)) return open ? 0 : null;
  if (!insideLevel(level, cell)) return isRock(object.kind) && open ? 0 : null;
  const candidates = new Set<number>(
    level.index.exposedTops(cell.x, cell.y).filter((top) => top <= MAX_OBJECT_Z),
  );
  if (open && isRock(object.kind)) candidates.add(0);
  if (
    (object.kind === 'skip-stone' || isHero(object.kind)) &&
    standsAt(level, object.kind, { ...cell, z: 0 })
  )
    candidates.add(0);
  if (object.kind === 'skip-stone')
    for (const o of objectsAt(level, cell))
      if (isRock(o.kind) && standsAt(level, 'skip-stone', { ...cell, z: o.z + 1 }))
        candidates.add(o.z + 1);
  const sorted = [...candidates].sort((a, b) => a - b);
  if (sorted.length === 0) return null;
  const layer = layerOf(object.kind);
  const free = sorted.filter((z) => {
    const held = objectInLayer(level, { ...cell, z }, layer);
    return held === null || held === object;
  });
  const from = free.length > 0 ? free : sorted;
  if (object.x === cell.x && object.y === cell.y && from.includes(object.z)) return object.z;
  return from[from.length - 1];
}

/** What a press points at for placing: the hit's object, else its block face or ground cell. */
export interface PlaceTarget {
  readonly object: LevelObject | null;
  readonly block:
    | { readonly kind: 'block'; readonly cell: Cell; readonly top: number; readonly face: string }
    | { readonly kind: 'ground'; readonly cell: Cell }
    | null;
}

/** Where an object kind goes when placed at what the pointer points at, or null. */
export function placeSpot(
  level: StandingLevel,
  hit: PlaceTarget,
  kind: ObjectKind,
): Omit<Spot, 'layer'> | null {
  const target = hit.object;
  if (target !== null) {
    if (kind === 'skip-stone' && isRock(target.kind)) {
      const spot = { x: target.x, y: target.y, z: target.z + 1 };
      if (standsAt(level, kind, spot)) return spot;
    }
    if (target.kind === 'lily-pad' && (isRock(kind) || kind === 'skip-stone' || isHero(kind))) {
      const spot = { x: target.x, y: target.y, z: 0 };
      if (standsAt(level, kind, spot)) return spot;
    }
  }
  const block = hit.block;
  if (block === null) return null;
  if (block.kind === 'ground') {
    if ((isRock(kind) || isWaterOnlyKind(kind)) && openWaterAt(level, block.cell))
      return { x: block.cell.x + 0, y: block.cell.y + 0, z: 0 };
    return null;
  }
  if (block.face === 'top' && exposedAt(level, block.cell, block.top))
    return { x: block.cell.x + 0, y: block.cell.y + 0, z: block.top + 0 };
  return null;
}

/**
 * Whether placing a standing kind is refused because a standing object
 * already stands there; Shift, now or at the press, replaces it instead.
 */
export function refused(
  level: StandingLevel,
  kind: ObjectKind,
  spot: Omit<Spot, 'layer'>,
  shift: boolean,
): boolean {
  if (shift || layerOf(kind) !== 'standing') return false;
  return objectInLayer(level, spot, 'standing') !== null;
}

/** The standing functions bound to one level, in the shape the carrying module takes them. */
export function standingRules(level: StandingLevel) {
  return {
    area: level.area,
    landingOn: (cell: Cell, object: LevelObject) => landingOn(level, cell, object),
    canStand: (spot: Omit<Spot, 'layer'>, object: LevelObject) => canStand(level, spot, object),
    openWaterAt: (cell: Cell) => openWaterAt(level, cell),
  };
}
