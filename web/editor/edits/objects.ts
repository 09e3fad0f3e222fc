/** Moving, copying, turning, recolouring and removing single objects. */
import {
  FACINGS,
  MAX_OBJECT_Z,
  colorsOf,
  compareObjects,
  displayColor,
  facingMatters,
  isWaterOnlyKind,
  layerOf,
  storedColor,
  type LevelObject,
  type ObjectColor,
} from '../../levels/rules';
import {
  canStandAt,
  cropToContent,
  objectInSpot,
  ridersOf,
  slabBlockTest,
  spotOf,
  type Draft,
  type Spot,
} from '../document/public-api';
import { unchangedIf } from './common';
import { growForSpot } from './place';

/** Whether turning the kind changes anything. */
export const isTurnable = facingMatters;

function without(draft: Draft, gone: ReadonlySet<LevelObject>): Draft {
  return { ...draft, objects: draft.objects.filter((o) => !gone.has(o)) };
}

export function moveObjectTo(draft: Draft, from: Spot, to: Spot): Draft {
  const object = objectInSpot(draft, from);
  if (object === null) return draft;
  const riders = ridersOf([object], draft.objects);
  const left = without(draft, new Set([object, ...riders]));
  const grown = growForSpot(left, object.kind, { ...to, layer: layerOf(object.kind) });
  if (grown === null) return draft;
  const { draft: rest, spot: target } = grown;
  if (!canStandAt(rest, object.kind, target) || objectInSpot(rest, target) !== null) return draft;
  const dz = target.z - object.z;
  const block = slabBlockTest(rest, target.x, target.y);
  const placed: LevelObject[] = [{ ...object, x: target.x, y: target.y, z: target.z }];
  for (const rider of riders) {
    const z = rider.z + dz;
    if (z > MAX_OBJECT_Z || block(z) || block(z + 1)) return draft;
    if (objectInSpot(rest, { x: target.x, y: target.y, z, layer: layerOf(rider.kind) }) !== null)
      return draft;
    placed.push({ ...rider, x: target.x, y: target.y, z });
  }
  const objects = [...rest.objects, ...placed].sort(compareObjects);
  return unchangedIf(draft, cropToContent({ ...rest, objects }));
}

export function duplicateObjectAt(draft: Draft, object: LevelObject): Draft {
  if (isWaterOnlyKind(object.kind) && draft.empty !== 'water') return draft;
  const grown = growForSpot(draft, object.kind, spotOf(object));
  if (grown === null) return draft;
  const { draft: base, spot } = grown;
  if (!canStandAt(base, object.kind, spot) || objectInSpot(base, spot) !== null) return draft;
  const copy = { ...object, x: spot.x, y: spot.y, z: spot.z };
  return unchangedIf(draft, { ...base, objects: [...base.objects, copy].sort(compareObjects) });
}

export function turnObjectBy(draft: Draft, spot: Spot, by: number): Draft {
  const object = objectInSpot(draft, spot);
  if (object === null || !isTurnable(object.kind)) return draft;
  const turns = ((Math.trunc(by) % 4) + 4) % 4;
  if (turns === 0) return draft;
  const facing = FACINGS[(FACINGS.indexOf(object.facing) + turns) % 4];
  return { ...draft, objects: draft.objects.map((o) => (o === object ? { ...o, facing } : o)) };
}

export function recolorObjectTo(draft: Draft, spot: Spot, color: ObjectColor): Draft {
  const object = objectInSpot(draft, spot);
  if (object === null || !colorsOf(object.kind).includes(color)) return draft;
  if (displayColor(object) === color) return draft;
  const { color: _old, ...rest } = object;
  const stored = storedColor(object.kind, color);
  const next: LevelObject = stored ? { ...rest, color: stored } : rest;
  return { ...draft, objects: draft.objects.map((o) => (o === object ? next : o)) };
}

export function removeObjectAt(draft: Draft, spot: Spot): Draft {
  const object = objectInSpot(draft, spot);
  if (object === null) return draft;
  const gone = new Set([object, ...ridersOf([object], draft.objects)]);
  return cropToContent(without(draft, gone));
}
