/**
 * Carrying in the level view: one carry at a time from its start to its
 * drop, shown on screen while it runs and kept where it was shown until the
 * editor hands back the edit.
 *
 * `ViewEditing` owns one `ViewCarrying` and calls it from the pointer's
 * carry hooks: `fromPress` (a press on an object, a section, a member of the
 * selected group or inside the selected cells), `move`, `drop` and `end`
 * (lost pointer, Escape, a new pick). Anything else that starts a carry (the
 * move knobs, copies) builds its record with the carry module and hands it
 * to `begin`; the same `move`, `drop` and `end` then run it. `blocked` sets
 * the cursor and `marks` the red cells.
 */
import { ridersOf, spotOf, type Cell, type Draft } from '../editor/document/public-api';
import { canMoveRect, sectionBlocks, type GroupMember } from '../editor/edits/public-api';
import {
  carryState,
  carryTarget,
  dropSpot,
  followCarry,
  groupCarry,
  objectCarry,
  regionBy,
  regionCarry,
  sectionCarry,
  startDrag,
  wallDropVector,
  type Carry,
  type CarryContext,
  type CarryStep,
  type CellVector,
  type ObjectCarry,
  type RegionCarry,
  type WallCarry,
} from './carry/carry';
import type { Ray } from './carry/drag-plane';
import { NOTHING_CARRIED, regionContent, type CarriedThings } from './frame/carried-shown';
import type { MotionCell } from './frame/frame-motion';
import {
  NO_SELECTION,
  itemsMoved,
  shiftSelection,
  type Selection,
  type Speech,
  type ViewEvents,
} from './keys';
import {
  carryOffsetTo,
  dropBlocks,
  dropObject,
  endCarry,
  holdRegion,
  liftTo,
  type LevelInputs,
} from './motion/motion';
import type { CanvasPoint, CarryStart, Hit, PointerInput } from './pointer';
import { NO_MARKS, carryMarks, type CarryMarks } from './carry/carry-marks';

/** "{count} cells moved to column {column}, row {row}", counted from 1. */
export function cellsMoved(count: number, at: Cell): string {
  const column = at.x + 1;
  const row = at.y + 1;
  return $localize`:@@viewCellsMoved:${count}:count: cells moved to column ${column}:column:, row ${row}:row:`;
}

/** What the carrying reads of the view and what it asks of it. */
export interface CarryingParts {
  readonly inputs: () => LevelInputs;
  /** The level as the view draws it, with the carry's standing rules and the camera's forward direction. */
  readonly context: () => CarryContext;
  readonly ray: (point: CanvasPoint) => Ray | null;
  readonly hit: (point: CanvasPoint) => Hit;
  readonly motion: MotionCell;
  readonly reducedMotion: () => boolean;
  readonly now: () => number;
  /** Emits an edit after recording it as sent; its speech waits for the editor's answer. */
  readonly send: <K extends keyof ViewEvents>(
    name: K,
    event: ViewEvents[K],
    speech: Speech | null,
  ) => void;
  readonly selection: () => Selection;
  readonly select: (selection: Selection) => void;
  /** A carry starts (true) or ends: the camera's fit holds still meanwhile. */
  readonly freezeFit: (frozen: boolean) => void;
  /** Asks for a frame: what is shown moved. */
  readonly redraw: () => void;
}

export type { CarryMarks } from './carry/carry-marks';

const isZero = (v: { x: number; y: number; z?: number }) =>
  v.x === 0 && v.y === 0 && (v.z ?? 0) === 0;

/** A cell's centre on the ground, in world units. */
function groundOf(draft: Draft, cell: Cell) {
  return { x: draft.area.x + cell.x + 0, y: -(draft.area.y + cell.y) + 0 };
}

/** What the frame draws moved while this carry runs. */
export function carriedThings(carry: Carry, inputs: LevelInputs): CarriedThings {
  switch (carry.kind) {
    case 'object':
      // A copy is not in the level: its drawing is the copy's own.
      return carry.copy
        ? NOTHING_CARRIED
        : {
            ...NOTHING_CARRIED,
            lifted: [carry.object, ...ridersOf([carry.object], inputs.objects)],
          };
    case 'wall':
      return {
        blocks: carry.blocks,
        objects: carry.copy ? [] : carry.objects,
        lifted: [],
        keep: carry.copy,
      };
    case 'region': {
      const { blocks, objects } = regionContent(
        inputs.slabs,
        inputs.area,
        inputs.objects,
        carry.rect,
        carry.z,
      );
      return { blocks, objects, lifted: [], keep: false };
    }
    case 'stretch':
      return NOTHING_CARRIED;
  }
}

/** The member of a group under a press: the plane it is dragged on is its top or height. */
function pressedMember(hit: Hit, members: readonly GroupMember[]): { cell: Cell; top: number } {
  const o = hit.object?.object;
  if (o !== undefined) return { cell: { x: o.x, y: o.y }, top: o.z };
  const b = hit.block;
  if (b !== null && b.kind === 'block') return { cell: b.cell, top: b.top };
  const first = members[0];
  return first.kind === 'object'
    ? { cell: { x: first.spot.x, y: first.spot.y }, top: first.spot.z }
    : { cell: first.cell, top: first.top };
}

export class ViewCarrying {
  private running: Carry | null = null;
  private refused = false;
  private shownMarks: CarryMarks = NO_MARKS;

  constructor(private readonly parts: CarryingParts) {}

  /** The carry under way, or none. */
  get carry(): Carry | null {
    return this.running;
  }

  /** Its target is refused now: the cursor shows "not-allowed" and a release falls back. */
  get blocked(): boolean {
    return this.refused;
  }

  get marks(): CarryMarks {
    return this.shownMarks;
  }

  /** A press grabbed something (the pointer already selected it). */
  fromPress(start: CarryStart, input: PointerInput): void {
    const ctx = this.parts.context();
    const draft = ctx.draft;
    const ray = this.parts.ray(input.point);
    const drag = (z: number, cell: Cell) =>
      startDrag(input.pointerId, input.page, ray, z, 'none', groundOf(draft, cell));
    switch (start.kind) {
      case 'object': {
        const o = start.object;
        this.begin(objectCarry(drag(o.z, o), o));
        return;
      }
      case 'section':
        this.begin(sectionCarry(drag(start.top, start.cell), draft, start.cell, start.top));
        return;
      case 'group': {
        const pressed = pressedMember(start.hit, start.members);
        const d = drag(pressed.top, pressed.cell);
        this.begin(groupCarry(d, draft, start.members, pressed, null));
        return;
      }
      case 'region': {
        const { rect, z } = start.cells;
        this.begin(regionCarry(drag(z, start.from), rect, start.from));
        return;
      }
    }
  }

  /** Starts a carry built elsewhere (a knob's axis-locked carry, a copy). */
  begin(carry: Carry): void {
    if (this.running !== null) this.end();
    this.running = carry;
    this.parts.motion.carrying = carriedThings(carry, this.parts.inputs());
    this.parts.freezeFit(true);
    this.show(carryState(carry, this.parts.context()));
  }

  move(input: PointerInput): void {
    const carry = this.running;
    if (carry === null) return;
    this.show(followCarry(carry, input.page, this.parts.ray(input.point), this.parts.context()));
  }

  /** What a step says: the record, the refusal, the marks and the offset the carried thing glides to. */
  private show(step: CarryStep): void {
    const carry = step.carry;
    this.running = carry;
    this.refused = step.blocked;
    this.shownMarks = carryMarks(step);
    // Until the pointer has gone far enough the thing stays in the level as drawn.
    if (!carry.moved || carry.kind === 'stretch') return;
    const { motion } = this.parts;
    const now = this.parts.now();
    const reduced = this.parts.reducedMotion();
    motion.current =
      carry.kind === 'object'
        ? liftTo(motion.current, step.shown, now, reduced, carry.copy)
        : carryOffsetTo(motion.current, step.shown, now, reduced);
    this.parts.redraw();
  }

  /** The release: the edit, and the picture kept where it was shown until the edit lands. */
  drop(input: PointerInput): void {
    const carry = this.running;
    if (carry === null) return;
    switch (carry.kind) {
      case 'object':
        if (!carry.copy) this.dropObject(carry);
        break;
      case 'wall':
        if (!carry.copy) this.dropWall(carry);
        break;
      case 'region':
        this.dropRegion(carry, input);
        break;
      case 'stretch':
        break;
    }
    this.finish();
  }

  /** Ends the carry without an edit: lost pointer, Escape or a new pick. */
  end(): void {
    if (this.running === null) return;
    this.parts.motion.current = endCarry(this.parts.motion.current);
    this.finish();
    this.parts.redraw();
  }

  private finish(): void {
    this.running = null;
    this.refused = false;
    this.shownMarks = NO_MARKS;
    this.parts.motion.carrying = null;
    this.parts.freezeFit(false);
  }

  private origin() {
    const area = this.parts.inputs().area;
    return { x: area.x, y: area.y };
  }

  /** An object goes to its valid target, else its last valid spot. */
  private dropObject(carry: ObjectCarry): void {
    const { motion } = this.parts;
    if (!carry.moved) {
      motion.current = endCarry(motion.current);
      return;
    }
    const to = dropSpot(carry, carryTarget(carry, this.parts.context().rules));
    const from = spotOf(carry.object);
    if (to.x !== from.x || to.y !== from.y || to.z !== from.z) {
      this.parts.send('move', { from, to }, { kind: 'object', spot: to });
      this.parts.select({ kind: 'object', spot: to });
    }
    // A drop on its own spot glides back from where it was shown.
    motion.current = dropObject(
      motion.current,
      carry.object,
      to,
      this.origin(),
      this.parts.now(),
      this.parts.reducedMotion(),
    );
  }

  /** A section or group goes by its last unblocked vector. */
  private dropWall(carry: WallCarry): void {
    const { motion } = this.parts;
    if (!carry.moved) {
      motion.current = endCarry(motion.current);
      return;
    }
    const by = wallDropVector(carry, this.refused);
    const inputs = this.parts.inputs();
    if (!isZero(by)) {
      if (carry.members !== null) {
        const members = carry.members;
        this.parts.send(
          'groupEdit',
          { members, edit: { kind: 'move', by } },
          { kind: 'text', text: itemsMoved(members.length) },
        );
        this.parts.select(shiftSelection(this.parts.selection(), by.x, by.y, by.z));
      } else {
        const cell = { x: carry.cell.x + by.x, y: carry.cell.y + by.y };
        const top = carry.top + by.z;
        this.parts.send(
          'moveBlocks',
          { cell: carry.cell, top: carry.top, by },
          { kind: 'section', cell, top },
        );
        this.parts.select({ kind: 'section', cell, top });
      }
    }
    motion.current = dropBlocks(
      motion.current,
      {
        blocks: carry.blocks.map((b) => ({ ...b, ...moved(b, by), top: b.top + by.z })),
        from: carry.blocks.map((b) => ({ x: b.x, y: b.y, top: b.top })),
        by,
        origin: this.origin(),
        objects: carry.objects.map((o) => ({
          before: o,
          after: { ...o, ...moved(o, by), z: o.z + by.z },
        })),
        ring: carry.members === null ? ringOf(inputs.slabs, carry, by) : null,
      },
      inputs,
      this.parts.now(),
      this.parts.reducedMotion(),
    );
  }

  /**
   * A region: a click selects what is under the release; a move that is
   * allowed is emitted and the moved cells are held in place until it
   * lands; a blocked or zero one glides back.
   */
  private dropRegion(carry: RegionCarry, input: PointerInput): void {
    const { motion } = this.parts;
    if (!carry.moved) {
      motion.current = endCarry(motion.current);
      const block = this.parts.hit(input.point).block;
      if (block?.kind === 'block')
        this.parts.select({ kind: 'section', cell: block.cell, top: block.top });
      else if (block !== null) this.parts.select(NO_SELECTION);
      return;
    }
    const by = regionBy(carry);
    const ctx = this.parts.context();
    const inputs = this.parts.inputs();
    const now = this.parts.now();
    const reduced = this.parts.reducedMotion();
    const { rect, z } = carry;
    if (!isZero(by) && !this.refused && canMoveRect(ctx.draft, rect, z, by)) {
      // The area grows to hold cells moved past its west or north edge: they then count from 1.
      const at = { x: Math.max(0, rect.x + by.x), y: Math.max(0, rect.y + by.y) };
      this.parts.send(
        'moveRegion',
        { rect, z, by },
        { kind: 'text', text: cellsMoved(rect.columns * rect.rows, at) },
      );
      this.parts.select(shiftSelection(this.parts.selection(), by.x, by.y));
      motion.current = holdRegion(motion.current, { rect, z, by }, inputs, now, reduced);
      return;
    }
    const content = regionContent(inputs.slabs, inputs.area, inputs.objects, rect, z);
    motion.current = dropBlocks(
      motion.current,
      {
        blocks: content.blocks,
        from: content.blocks,
        by: ZERO,
        origin: this.origin(),
        objects: content.objects.map((o) => ({ before: o, after: o })),
      },
      inputs,
      now,
      reduced,
    );
  }
}

const ZERO: CellVector = Object.freeze({ x: 0, y: 0, z: 0 });

const moved = (p: { x: number; y: number }, by: CellVector) => ({
  x: p.x + by.x + 0,
  y: p.y + by.y + 0,
});

/** The pressed section's cells at their new place: its ring moves with the blocks. */
function ringOf(slabs: LevelInputs['slabs'], carry: WallCarry, by: CellVector) {
  const cells = sectionBlocks(slabs, carry.cell, carry.top).map((b) => moved(b, by));
  return cells.length === 0 ? null : { cells, top: carry.top + by.z };
}
