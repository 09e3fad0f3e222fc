/**
 * The view's motion as the frame loop runs it: input changes start glides
 * and turns, each frame does the bookkeeping, and what `motionShown` says
 * becomes the level drawn without the moving blocks, those blocks drawn
 * apart at their offset, and objects moved or spun.
 *
 * The one `Motion` record lives in a `MotionCell` that the editing shares:
 * it records what it sends there, the frame reads and replaces it.
 */
import type { Block, SectionBlock } from '../../editor/edits/public-api';
import { lookCodes, type Slab } from '../../levels/rules';
import { copyDrawing, type CopyShown } from '../carry/copy-carry';
import type { ViewArea } from '../level-bounds';
import { sceneModel, type SceneModel } from '../meshes/scene-model';
import {
  blocksChanged,
  motionFrame,
  motionShown,
  objectsChanged,
  type IndexedInputs,
  type Motion,
  type Ring,
} from '../motion/motion';
import type { Vec3 } from '../sun';
import { CarriedPictures, type CarriedThings } from './carried-shown';
import type { FrameInputs, FrameMotion, MotionStep } from './frame-loop';

/** The view's one motion record, shared by the frame and the editing. */
export interface MotionCell {
  current: Motion;
  /** What the running carry takes along, set by the editing while it carries. */
  carrying?: CarriedThings | null;
  /** The copy being carried, drawn beside its source; set by the editing while it carries one. */
  copying?: CopyShown | null;
}

const EMPTY_CELL = '.';

/** The slabs with the given blocks left out. */
export function slabsWithout(slabs: readonly Slab[], blocks: readonly Block[]): Slab[] {
  const gone = new Map<number, Set<string>>();
  for (const b of blocks) {
    let cells = gone.get(b.top);
    if (cells === undefined) gone.set(b.top, (cells = new Set()));
    cells.add(`${b.x},${b.y}`);
  }
  return slabs.map((slab) => {
    const cells = gone.get(slab.top);
    if (cells === undefined) return slab;
    const rows = slab.rows.map((row, y) =>
      [...row].map((c, x) => (cells.has(`${x},${y}`) ? EMPTY_CELL : c)).join(''),
    );
    return { ...slab, rows };
  });
}

/** Slabs holding only the given blocks, in their looks. */
export function slabsOfBlocks(blocks: readonly SectionBlock[]): Slab[] {
  const byTop = new Map<number, string[][]>();
  for (const b of blocks) {
    if (b.x < 0 || b.y < 0) continue;
    let rows = byTop.get(b.top);
    if (rows === undefined) byTop.set(b.top, (rows = []));
    while (rows.length <= b.y) rows.push([]);
    const row = rows[b.y];
    while (row.length <= b.x) row.push(EMPTY_CELL);
    row[b.x] = lookCodes[b.look];
  }
  return [...byTop].map(([top, rows]) => ({ top, rows: rows.map((r) => r.join('')) }));
}

/** The models built for one record of blocks drawn apart over one set of inputs. */
interface ApartModels {
  /** The record the blocks drawn apart come from: a settle, a carry or a held region. */
  readonly apart: object;
  readonly slabs: readonly Slab[];
  readonly area: ViewArea;
  readonly empty: FrameInputs['empty'];
  readonly drawn: SceneModel;
  readonly carried: SceneModel;
}

export class MotionDriver implements FrameMotion {
  private last: IndexedInputs | null = null;
  private models: ApartModels | null = null;
  private readonly carries = new CarriedPictures();

  constructor(
    private readonly cell: MotionCell,
    private readonly reducedMotion: () => boolean,
    private readonly selectedRing: () => Ring | null = () => null,
  ) {}

  step(now: number, inputs: FrameInputs, model: SceneModel): MotionStep {
    const reduced = this.reducedMotion();
    const after: IndexedInputs = {
      slabs: inputs.slabs,
      objects: inputs.objects,
      area: inputs.area,
      index: model.voxels,
    };
    let motion = this.cell.current;
    const before = this.last;
    this.last = after;
    if (before !== null) {
      const change = { before, after };
      if (before.slabs !== after.slabs || before.area !== after.area)
        motion = blocksChanged(motion, change, now, reduced, this.selectedRing());
      if (before.objects !== after.objects || before.area !== after.area)
        motion = objectsChanged(motion, change, now, reduced);
    }
    const frame = motionFrame(motion, inputs, now, reduced);
    this.cell.current = frame.motion;
    const shown = motionShown(frame.motion, inputs, now);

    let drawn = model;
    let carried: SceneModel | null = null;
    let carriedOffset: Vec3 | undefined;
    let ring: Ring | null = null;
    const apart = frame.motion.blocks;
    // A carry, or a moved region waiting for its edit, before blocks settling from a drop.
    const carry = this.carries.picture(this.cell.carrying ?? null, shown, inputs);
    if (carry !== null && carry.apart.length > 0) {
      const models = this.modelsFor(carry.key, inputs, carry.hidden, carry.apart);
      drawn = models.drawn;
      carried = models.carried;
      carriedOffset = carry.offset;
    } else if (shown.blocks !== null && apart !== null && shown.blocks.apart.length > 0) {
      const models = this.modelsFor(apart, inputs, shown.blocks.hidden, shown.blocks.apart);
      drawn = models.drawn;
      carried = models.carried;
      carriedOffset = shown.blocks.offset;
      ring = shown.blocks.ring;
    } else this.models = null;

    const carriedOffsets =
      carry === null || carry.objectOffsets.size === 0
        ? shown.objectOffsets
        : new Map([...shown.objectOffsets, ...carry.objectOffsets]);
    // A carried copy: its blocks drawn apart at the carried offset, its objects beside the level's.
    const copy = copyDrawing(this.cell.copying ?? null, {
      ...shown,
      objectOffsets: carriedOffsets,
    });
    if (copy.blocks.length > 0) {
      drawn = model;
      carried = this.copyModel(copy.blocks, inputs);
      carriedOffset = copy.blockOffset;
      ring = null;
    } else this.copyBlocks = null;
    const { offsets, extra } = copy;

    const objectsMove = offsets.size > 0 || shown.objectTurns.size > 0 || extra.length > 0;
    return {
      drawn,
      carried,
      carriedOffset,
      ring,
      objectsShown: objectsMove ? { offsets, turns: shown.objectTurns, extra } : null,
      blocks: frame.ended,
      objects: frame.ended,
      running: frame.running,
      moved: shown.carried !== null || shown.lifted !== null,
    };
  }

  private copyBlocks: {
    readonly blocks: readonly SectionBlock[];
    readonly area: ViewArea;
    readonly empty: FrameInputs['empty'];
    readonly model: SceneModel;
  } | null = null;

  /** The model of a carried copy's blocks, built once per carry and area. */
  private copyModel(blocks: readonly SectionBlock[], inputs: FrameInputs): SceneModel {
    const c = this.copyBlocks;
    if (c !== null && c.blocks === blocks && c.area === inputs.area && c.empty === inputs.empty)
      return c.model;
    const model = sceneModel(slabsOfBlocks(blocks), inputs.area, inputs.empty);
    this.copyBlocks = { blocks, area: inputs.area, empty: inputs.empty, model };
    return model;
  }

  private modelsFor(
    apart: object,
    inputs: FrameInputs,
    hidden: readonly Block[],
    blocks: readonly SectionBlock[],
  ): ApartModels {
    const m = this.models;
    if (
      m !== null &&
      m.apart === apart &&
      m.slabs === inputs.slabs &&
      m.area === inputs.area &&
      m.empty === inputs.empty
    )
      return m;
    const models: ApartModels = {
      apart,
      slabs: inputs.slabs,
      area: inputs.area,
      empty: inputs.empty,
      drawn: sceneModel(slabsWithout(inputs.slabs, hidden), inputs.area, inputs.empty),
      carried: sceneModel(slabsOfBlocks(blocks), inputs.area, inputs.empty),
    };
    this.models = models;
    return models;
  }
}
