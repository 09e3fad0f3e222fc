/** The placed objects' parts sorted into one instance list per mesh, and their edge lines. */
import { layerOf, type Facing } from '../../levels/rules';
import { toLinear } from '../colors';
import type { Vec3 } from '../sun';
import {
  instanceBatch,
  lineBatch,
  pushInstance,
  pushSegment,
  type InstanceBatch,
  type LineBatch,
} from './batches';
import type { Part, PartForm } from './object-parts';
import type { PlacedObject } from './objects';

export interface ObjectBatches {
  readonly opaque: InstanceBatch;
  readonly gates: InstanceBatch;
  readonly pills: InstanceBatch;
  readonly stars: InstanceBatch;
  readonly spikes: InstanceBatch;
  readonly exits: InstanceBatch;
  readonly cushions: InstanceBatch;
  readonly crystals: InstanceBatch;
  readonly rocks: InstanceBatch;
  readonly bushes: InstanceBatch;
  readonly lilies: InstanceBatch;
  readonly pebbles: InstanceBatch;
  readonly dragons: InstanceBatch;
  readonly goblins: InstanceBatch;
  readonly translucent: InstanceBatch;
  readonly faint: InstanceBatch;
  readonly edges: LineBatch;
}
export type ShapeBatchName = Exclude<keyof ObjectBatches, 'edges'>;

/** The batch each part form goes into when it is neither glass nor a split gate. */
export const FORM_BATCHES: Readonly<Record<PartForm, ShapeBatchName>> = {
  box: 'opaque',
  pill: 'pills',
  star: 'stars',
  spike: 'spikes',
  exit: 'exits',
  cushion: 'cushions',
  crystal: 'crystals',
  rock: 'rocks',
  bush: 'bushes',
  lily: 'lilies',
  pebble: 'pebbles',
  dragon: 'dragons',
  goblin: 'goblins',
};

/** Face numbers of the unit shapes' sides. */
export const FACE_NUMBERS: Readonly<Record<Facing, number>> = {
  north: 2,
  south: 3,
  east: 4,
  west: 5,
};

const QUARTER = Math.PI / 2;

function emptyBatches(): ObjectBatches {
  return {
    opaque: instanceBatch(),
    gates: instanceBatch(),
    pills: instanceBatch(),
    stars: instanceBatch(),
    spikes: instanceBatch(),
    exits: instanceBatch(),
    cushions: instanceBatch(),
    crystals: instanceBatch(),
    rocks: instanceBatch(),
    bushes: instanceBatch(),
    lilies: instanceBatch(),
    pebbles: instanceBatch(),
    dragons: instanceBatch(),
    goblins: instanceBatch(),
    translucent: instanceBatch(),
    faint: instanceBatch(),
    edges: lineBatch(),
  };
}

/** The footprint's corners and the box's edges: bottom and top rectangles (the top left out for a frame) and the corners' uprights. */
function boxEdges(
  lines: LineBatch,
  center: Vec3,
  size: Vec3,
  yaw: number,
  color: readonly [number, number, number],
  withTop: boolean,
): void {
  const c = Math.cos(yaw);
  const s = Math.sin(yaw);
  const corners = [
    [1, 1],
    [-1, 1],
    [-1, -1],
    [1, -1],
  ].map(([sx, sy]) => {
    const x = (sx * size[0]) / 2;
    const y = (sy * size[1]) / 2;
    return [center[0] + x * c - y * s, center[1] + x * s + y * c] as const;
  });
  const low = center[2] - size[2] / 2;
  const high = center[2] + size[2] / 2;
  for (let i = 0; i < 4; i++) {
    const a = corners[i];
    const b = corners[(i + 1) % 4];
    pushSegment(lines, a[0], a[1], low, b[0], b[1], low, color);
    if (withTop) pushSegment(lines, a[0], a[1], high, b[0], b[1], high, color);
    pushSegment(lines, a[0], a[1], low, a[0], a[1], high, color);
  }
}

/** Where a part of a placed object is drawn: its world centre, its size and its yaw about z. */
export interface DrawnBox {
  readonly center: Vec3;
  readonly size: Vec3;
  readonly yaw: number;
}

/** The box a part is drawn as; the hit test reads the same boxes. */
export function drawnPartBox(p: PlacedObject, part: Part): DrawnBox {
  const spin = p.spin ?? 0;
  const cs = Math.cos(spin);
  const sn = Math.sin(spin);
  const form = part.form ?? 'box';
  const [px, py, pz] = part.center;
  const center: Vec3 = [p.at[0] + px * cs - py * sn, p.at[1] + px * sn + py * cs, p.at[2] + pz];
  // A shaped part keeps its own size and turns by its yaw instead.
  const size: Vec3 =
    form !== 'box' && part.turns % 2 === 1 ? [part.size[1], part.size[0], part.size[2]] : part.size;
  return { center, size, yaw: part.turns * QUARTER + spin + part.yaw };
}

export function objectBatches(
  placed: readonly PlacedObject[],
  splitGates = true,
  showHidden = false,
): ObjectBatches {
  const batches = emptyBatches();
  for (const p of placed) {
    const edge = toLinear(p.edge);
    const gate = layerOf(p.object.kind) === 'gate';
    for (const part of p.parts) {
      if (part.hidden && !showHidden) continue;
      const form = part.form ?? 'box';
      const { center, size, yaw } = drawnPartBox(p, part);
      if (part.frame) {
        boxEdges(batches.edges, center, size, yaw, edge, false);
        continue;
      }
      const name: ShapeBatchName =
        part.opacity <= 0.08
          ? 'faint'
          : part.opacity < 1
            ? 'translucent'
            : splitGates && gate && form === 'box'
              ? 'gates'
              : FORM_BATCHES[form];
      pushInstance(batches[name], {
        center,
        size,
        yaw,
        top: toLinear(part.top),
        side: toLinear(part.side),
        front: part.front ? toLinear(part.front) : null,
        frontFace: part.frontFace === null ? null : FACE_NUMBERS[part.frontFace],
        frontTop: part.frontTop ? toLinear(part.frontTop) : null,
      });
      if (form === 'box' && part.opacity >= 1 && !part.edgeless)
        boxEdges(batches.edges, center, size, yaw, edge, true);
    }
  }
  return batches;
}
