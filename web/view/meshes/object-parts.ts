/** An object's look as parts: boxes and shaped pieces relative to its base point. */
import { DARK_INK, type ElementLook } from '../../editor/art/public-api';
import type { Facing } from '../../levels/rules';
import type { Vec3 } from '../sun';

export type PartForm =
  | 'box'
  | 'pill'
  | 'star'
  | 'spike'
  | 'exit'
  | 'cushion'
  | 'crystal'
  | 'rock'
  | 'bush'
  | 'lily'
  | 'pebble'
  | 'dragon'
  | 'goblin';

export interface Part {
  /** Box when absent. */
  readonly form?: PartForm;
  readonly center: Vec3;
  readonly size: Vec3;
  readonly top: string;
  readonly side: string;
  readonly front?: string;
  readonly frontTop?: string;
  readonly frontFace: Facing | null;
  /** 1, or less for glass. */
  readonly opacity: number;
  /** Quarter turns of a shaped part. */
  readonly turns: number;
  /** Radians about z. */
  readonly yaw: number;
  readonly hidden?: boolean;
  /** Only its edges are drawn. */
  readonly frame?: boolean;
  readonly edgeless?: boolean;
}

const part = (extra: Partial<Part> & Pick<Part, 'center' | 'size' | 'top' | 'side'>): Part => ({
  frontFace: null,
  opacity: 1,
  turns: 0,
  yaw: 0,
  ...extra,
});

const SHAPED_FORMS: Partial<Record<ElementLook['shape'], PartForm>> = {
  exit: 'exit',
  crystal: 'crystal',
  rock: 'rock',
  bush: 'bush',
  lily: 'lily',
  pebble: 'pebble',
  dragon: 'dragon',
  goblin: 'goblin',
};
const MODEL_FORMS: readonly PartForm[] = ['bush', 'lily', 'pebble', 'dragon', 'goblin'];

function gateParts(look: ElementLook, lintel: boolean): Part[] {
  const [w, d, h] = look.size;
  const glass = look.opacity ?? 0.35;
  const c = lintel ? h - 0.3 : 0;
  const parts: Part[] = [
    part({
      center: [0, 0, h / 2],
      size: look.size,
      top: look.top,
      side: look.side,
      opacity: 0,
      frame: true,
    }),
  ];
  const walls = (from: number, to: number, opacity: number) => {
    const z = (from + to) / 2;
    const height = to - from;
    for (const s of [1, -1])
      parts.push(
        part({
          center: [0, s * (d / 2 - 0.03), z],
          size: [w, 0.06, height],
          top: look.top,
          side: look.side,
          opacity,
        }),
      );
    for (const s of [1, -1])
      parts.push(
        part({
          center: [s * (w / 2 - 0.03), 0, z],
          size: [0.06, d - 0.12, height],
          top: look.top,
          side: look.side,
          opacity,
        }),
      );
  };
  walls(c, h - 0.04, glass);
  if (lintel) walls(0, c, 0.08);
  const rim = look.rim ?? look.edge;
  for (const s of [1, -1])
    parts.push(
      part({
        center: [0, s * (d / 2 - 0.02), h - 0.02],
        size: [w, 0.04, 0.04],
        top: rim,
        side: rim,
        edgeless: true,
      }),
    );
  for (const s of [1, -1])
    parts.push(
      part({
        center: [s * (w / 2 - 0.02), 0, h - 0.02],
        size: [0.04, d - 0.08, 0.04],
        top: rim,
        side: rim,
        edgeless: true,
      }),
    );
  if (look.spikes)
    for (const [sx, sy] of [
      [1, 1],
      [-1, 1],
      [-1, -1],
      [1, -1],
    ])
      parts.push(
        part({
          form: 'spike',
          center: [sx * (w / 2 - 0.08), sy * (d / 2 - 0.08), h + 0.15],
          size: [0.16, 0.16, 0.3],
          top: look.edge,
          side: look.edge,
        }),
      );
  return parts;
}

/** The parts of a look, before any turn. */
export function objectParts(look: ElementLook): Part[] {
  const [w, d, h] = look.size;
  const base = { top: look.top, side: look.side };
  switch (look.shape) {
    case 'pill': {
      const badge = look.front ?? look.top;
      return [
        part({
          form: 'pill',
          center: [0, 0, h / 2],
          size: look.size,
          top: look.top,
          side: look.top,
        }),
        // A badge sunk 0.08 into the pill's front and standing 0.22 out of it.
        part({
          form: 'star',
          center: [0, d / 2 - 0.08 + 0.15, 0.9],
          size: [0.38, 0.3, 0.38],
          top: badge,
          side: badge,
        }),
      ];
    }
    case 'slab':
    case 'box':
    case 'tall': {
      const parts = [
        part({
          ...base,
          center: [0, 0, h / 2],
          size: look.size,
          ...(look.front ? { front: look.front } : {}),
          ...(look.frontTop ? { frontTop: look.frontTop } : {}),
          frontFace: look.mark === 'face' ? 'north' : null,
        }),
      ];
      if (look.mark === 'strip')
        parts.push(
          part({
            center: [0, d / 2 - 0.04, h + 0.02],
            size: [0.6 * w, 0.08, 0.04],
            top: DARK_INK,
            side: DARK_INK,
          }),
        );
      return parts;
    }
    case 'current':
      return [part({ ...base, center: [0, 0, h / 2], size: look.size, hidden: true })];
    case 'cushion':
      return [
        part({
          form: 'cushion',
          center: [0, 0, 0.025],
          size: [w + 0.1, d + 0.1, 0.05],
          top: DARK_INK,
          side: DARK_INK,
        }),
        part({ ...base, form: 'cushion', center: [0, 0, 0.05 + h / 2], size: look.size }),
      ];
    case 'gate':
      return gateParts(look, false);
    case 'lintel':
      return gateParts(look, true);
    default: {
      const form = SHAPED_FORMS[look.shape]!;
      const front =
        MODEL_FORMS.includes(form) && look.front
          ? { front: look.front, frontFace: 'north' as const }
          : {};
      return [part({ ...base, form, center: [0, 0, h / 2], size: look.size, ...front })];
    }
  }
}

/** Turns every part about z by the look's yaw (the mirrors' eighth turn). */
export function yawParts(parts: readonly Part[], yaw: number | undefined): Part[] {
  if (!yaw) return [...parts];
  const c = Math.cos(yaw);
  const s = Math.sin(yaw);
  return parts.map((p) => ({
    ...p,
    center: [
      p.center[0] * c - p.center[1] * s,
      p.center[0] * s + p.center[1] * c,
      p.center[2],
    ] as Vec3,
    yaw: p.yaw + yaw,
  }));
}

/** Quarter turns counter-clockwise for a facing. */
export const FACING_TURNS: Readonly<Record<Facing, number>> = {
  north: 0,
  west: 1,
  south: 2,
  east: 3,
};
const FACES_CCW: readonly Facing[] = ['north', 'west', 'south', 'east'];

/** A part turned by quarter turns counter-clockwise about the base point. */
export function turnPart(p: Part, turns: number): Part {
  const q = ((turns % 4) + 4) % 4;
  if (q === 0) return p;
  const [x, y, z] = p.center;
  const center: Vec3 = q === 1 ? [-y, x, z] : q === 2 ? [-x, -y, z] : [y, -x, z];
  const size: Vec3 = q % 2 === 1 ? [p.size[1], p.size[0], p.size[2]] : p.size;
  if ((p.form ?? 'box') === 'box')
    return {
      ...p,
      center,
      size,
      frontFace: p.frontFace === null ? null : FACES_CCW[(FACES_CCW.indexOf(p.frontFace) + q) % 4],
    };
  return { ...p, center, size, turns: p.turns + q };
}

/** The highest point of a set of parts above the base point. */
export function partsTop(parts: readonly Part[]): number {
  return parts.reduce((top, p) => Math.max(top, p.center[2] + p.size[2] / 2), 0);
}

/** The hue of each hero kind's capsule. */
export const HERO_HUES: Readonly<Record<string, number>> = {
  warrior: 8,
  'single-push': 40,
  pull: 100,
  'take-gems': 160,
  teleport: 190,
  protection: 220,
  transmute: 270,
  charm: 320,
};
