/** What the rules say about each object kind and its colour. */
import {
  COLOR_REQUIRED_KINDS,
  FACINGLESS_KINDS,
  HERO_KINDS,
  KIND_COLORS,
  KIND_LAYERS,
  LAYERS,
  OBJECT_KINDS,
  type HeroKind,
  type Layer,
  type ObjectColor,
  type ObjectKind,
} from './tables';
import type { LevelObject } from './types';

const NO_COLORS: readonly ObjectColor[] = [];

/** Whether the value names a hero or a game object kind. */
export function isObjectKind(value: unknown): value is ObjectKind {
  return typeof value === 'string' && (OBJECT_KINDS as readonly string[]).includes(value);
}

export function isHero(kind: ObjectKind): kind is HeroKind {
  return (HERO_KINDS as readonly string[]).includes(kind);
}

/** A lily pad or a current: they lie on open water only. */
export function isWaterOnlyKind(kind: ObjectKind): boolean {
  return kind === 'lily-pad' || kind === 'current';
}

/** A boulder or a crystal: what a skipping stone may rest on. */
export function isRock(kind: ObjectKind): boolean {
  return kind === 'boulder' || kind === 'crystal';
}

export function layerOf(kind: ObjectKind): Layer {
  return (Object.hasOwn(KIND_LAYERS, kind) ? KIND_LAYERS[kind] : undefined) ?? 'standing';
}

/** Reading order, then upward, then by layer: the order a level keeps its objects in. */
export function compareObjects(a: LevelObject, b: LevelObject): number {
  return (
    a.y - b.y ||
    a.x - b.x ||
    a.z - b.z ||
    LAYERS.indexOf(layerOf(a.kind)) - LAYERS.indexOf(layerOf(b.kind))
  );
}

/** The kind's colour list; empty when it takes none. */
export function colorsOf(kind: ObjectKind): readonly ObjectColor[] {
  return (Object.hasOwn(KIND_COLORS, kind) ? KIND_COLORS[kind] : undefined) ?? NO_COLORS;
}

export function hasColors(kind: ObjectKind): boolean {
  return colorsOf(kind).length > 0;
}

/** Gates, inverted gates and switches must carry a colour. */
export function colorRequired(kind: ObjectKind): boolean {
  return COLOR_REQUIRED_KINDS.includes(kind);
}

/** The colour an object is shown in: its own, or the first of its kind's list; null for kinds without colours. */
export function displayColor(object: Pick<LevelObject, 'kind' | 'color'>): ObjectColor | null {
  return object.color ?? colorsOf(object.kind)[0] ?? null;
}

/**
 * The colour to store for a chosen one: the choice when the kind allows it,
 * else the list's first; undefined (leave the key out) when that is the first
 * of a kind that doesn't need one, and always for a kind without colours.
 */
export function storedColor(
  kind: ObjectKind,
  chosen: ObjectColor | null | undefined,
): ObjectColor | undefined {
  const list = colorsOf(kind);
  if (list.length === 0) return undefined;
  const color = chosen != null && list.includes(chosen) ? chosen : list[0];
  return color === list[0] && !colorRequired(kind) ? undefined : color;
}

/** Whether turning the object changes anything. */
export function facingMatters(kind: ObjectKind): boolean {
  return !FACINGLESS_KINDS.includes(kind);
}

/** Whether the object's colour (or its lack of one) is allowed for its kind. */
export function colorAllowed(object: Pick<LevelObject, 'kind' | 'color'>): boolean {
  if (object.color === undefined) return !colorRequired(object.kind);
  return colorsOf(object.kind).includes(object.color);
}
