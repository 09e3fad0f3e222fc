/** Objects placed in the world: turned, raised onto fixtures, sunk into water and stacked on rocks. */
import { elementLook, type ArtKind, type ElementLook } from '../../editor/art/public-api';
import { isHero, layerOf, type LevelObject } from '../../levels/rules';
import type { Vec3 } from '../sun';
import {
  FACING_TURNS,
  HERO_HUES,
  objectParts,
  partsTop,
  turnPart,
  yawParts,
  type Part,
} from './object-parts';
import type { SceneModel } from './scene-model';

export interface PlacedObject {
  readonly object: LevelObject;
  /** The base point in world coordinates. */
  readonly at: Vec3;
  readonly parts: readonly Part[];
  /** The colour of its edge lines. */
  readonly edge: string;
  /** Radians of a turn under way. */
  readonly spin?: number;
}

/** The look an object is drawn with: heroes by their kind's hue, objects by kind and colour. */
export function lookOfObject(object: LevelObject): ElementLook {
  if (isHero(object.kind)) return elementLook('hero', { hue: HERO_HUES[object.kind] ?? 0 });
  return elementLook(object.kind as ArtKind, { color: object.color ?? null });
}

/** The height a standing object rises by on a door, gem slot, switch or lily pad. */
export const FIXTURE_RISE = 0.15;
/** How far a sunk rock stands out of the water. */
export const SUNK_TOP = 0.12;
const SINKING = new Set(['boulder', 'crystal', 'skip-stone']);
const ROCKS = new Set(['boulder', 'crystal']);

const spotKey = (x: number, y: number, z: number) => `${x},${y},${z}`;

function squash(parts: readonly Part[], factor: number): Part[] {
  return parts.map((p) => ({
    ...p,
    center: [p.center[0], p.center[1], p.center[2] * factor] as Vec3,
    size: [p.size[0], p.size[1], p.size[2] * factor] as Vec3,
  }));
}

/**
 * What placing `objects` reads of the level's blocks: the area's corner, the
 * water, and the cells that sink a rock or hold up a skip-stone. The same
 * objects placed on two models with equal facts stand in the same places.
 */
export function objectGround(objects: readonly LevelObject[], model: SceneModel): readonly number[] {
  const facts = [model.area.x, model.area.y, model.water === null ? NaN : model.water.z];
  for (const o of objects) {
    if (o.kind === 'skip-stone') facts.push(model.voxels.has(o.x, o.y, o.z) ? 1 : 0);
    if (model.water !== null && o.z === 0 && SINKING.has(o.kind))
      facts.push(model.voxels.has(o.x, o.y, 0) ? 1 : 0);
  }
  return facts;
}

/** Whether two lists of `objectGround` facts are the same. */
export function sameObjectGround(a: readonly number[], b: readonly number[]): boolean {
  return a.length === b.length && a.every((v, i) => Object.is(v, b[i]));
}

export function placeObjects(objects: readonly LevelObject[], model: SceneModel): PlacedObject[] {
  const fixtures = new Set<string>();
  for (const o of objects) if (layerOf(o.kind) === 'fixture') fixtures.add(spotKey(o.x, o.y, o.z));
  const placed: PlacedObject[] = objects.map((object) => {
    const look = lookOfObject(object);
    const turns = FACING_TURNS[object.facing];
    let parts = yawParts(objectParts(look), look.yaw).map((p) => turnPart(p, turns));
    let z = object.z;
    const raised =
      layerOf(object.kind) === 'standing' && fixtures.has(spotKey(object.x, object.y, object.z));
    if (raised) z += FIXTURE_RISE;
    else if (
      model.water !== null &&
      object.z === 0 &&
      SINKING.has(object.kind) &&
      !model.voxels.has(object.x, object.y, 0)
    ) {
      // Sunk into the water from the ground plane up, its top just above the surface.
      parts = squash(parts, (1 + SUNK_TOP) / partsTop(parts));
      z = -1;
    }
    return {
      object,
      at: [model.area.x + object.x, -(model.area.y + object.y), z] as Vec3,
      parts,
      edge: look.edge,
    };
  });
  const rocks = new Map<string, PlacedObject>();
  for (const p of placed)
    if (ROCKS.has(p.object.kind)) rocks.set(spotKey(p.object.x, p.object.y, p.object.z), p);
  return placed.map((p) => {
    const o = p.object;
    if (o.kind !== 'skip-stone' || model.voxels.has(o.x, o.y, o.z)) return p;
    const rock = rocks.get(spotKey(o.x, o.y, o.z - 1));
    if (rock === undefined) return p;
    return { ...p, at: [p.at[0], p.at[1], rock.at[2] + partsTop(rock.parts)] as Vec3 };
  });
}
