/**
 * The copy carry of the level view, wired: D and the item menu's Duplicate
 * start it, every pointer move over the canvas (of any pointer) moves it, a
 * left press puts it down, Escape drops it. The editing owns one
 * `ViewCopies` and calls it from its listeners; the frame reads the copy
 * from the motion cell's `copying` to draw it beside its source.
 */
import type { Camera } from 'three';

import type { Draft } from '../editor/document/public-api';
import type { GroupMember } from '../editor/edits/public-api';
import type { LevelObject } from '../levels/rules';
import { project } from './camera';
import type { CarryContext } from './carry/carry';
import { NO_MARKS, carryMarks, type CarryMarks } from './carry/carry-marks';
import { carryState, followCarry, type CarryStep } from './carry/carry-step';
import {
  copyShown,
  copySourceOf,
  putDownCopy,
  startCopy,
  type CopyCarry,
} from './carry/copy-carry';
import { copyStartPoint, type CanvasPoint } from './carry/copy-start';
import type { Ray } from './carry/drag-plane';
import type { MotionCell } from './frame/frame-motion';
import type { Selection, Speech, ViewOutput } from './keys';
import {
  carryOffsetTo,
  dropBlocks,
  endCarry,
  holdCopies,
  liftTo,
  type LevelInputs,
} from './motion/motion';
import type { ViewSize } from './pointer';

/** What the copy carry needs of the view. */
export interface CopyParts {
  readonly canvas: HTMLCanvasElement;
  readonly camera: () => Camera;
  /** The host's size in CSS pixels, or null before it has one. */
  readonly size: () => ViewSize | null;
  /** The level as drawn, the standing rules and the camera's forward direction. */
  readonly context: () => CarryContext;
  readonly ray: (point: CanvasPoint) => Ray | null;
  readonly inputs: () => LevelInputs;
  readonly motion: MotionCell;
  readonly now: () => number;
  readonly reducedMotion: () => boolean;
  /** Records the sent edit, emits it, and holds its text until the editor answers. */
  readonly send: (output: ViewOutput, speech: Speech) => void;
  readonly select: (selection: Selection) => void;
  /** Emits `gesture`. */
  readonly gesture: (on: boolean) => void;
  readonly freezeFit: (frozen: boolean) => void;
}

export class ViewCopies {
  private carry: CopyCarry | null = null;
  private blocked = false;
  private shownMarks: CarryMarks = NO_MARKS;

  constructor(private readonly parts: CopyParts) {}

  /** A copy is being carried. */
  get carrying(): boolean {
    return this.carry !== null;
  }

  /** The copy's place is refused: the cursor shows "not-allowed". */
  get refused(): boolean {
    return this.blocked;
  }

  /** The red marks of a refused place, drawn as a plain carry's. */
  get marks(): CarryMarks {
    return this.shownMarks;
  }

  /** The object whose copy is carried, or none: the selection's outline follows the copy. */
  get copyingObject(): LevelObject | null {
    return this.carry?.kind === 'object' ? this.carry.object : null;
  }

  /** An object or section copy, which a new pick ends (a group's carries on). */
  get endsWithPick(): boolean {
    return this.carry !== null && !(this.carry.kind === 'wall' && this.carry.members !== null);
  }

  /**
   * Starts carrying a copy of the selection at a canvas point (the pointer
   * over the view, or the menu's point), else under the selection's own
   * place; `members` is the acting group. Answers whether a copy started.
   */
  start(
    draft: Draft,
    selection: Selection,
    members: readonly GroupMember[] | null,
    at: CanvasPoint | null,
  ): boolean {
    if (this.carry !== null) return false;
    const source = copySourceOf(draft, selection, members);
    const size = this.parts.size();
    if (source === null || size === null) return false;
    const camera = this.parts.camera();
    const point = copyStartPoint(at, source, draft.area, (p) => project(camera, p, size));
    if (point === null) return false;
    const box = this.parts.canvas.getBoundingClientRect();
    const page = { x: box.left + point.x, y: box.top + point.y };
    const carry = startCopy(draft, selection, source, this.parts.ray(point), page);
    if (carry === null) return false;
    this.parts.freezeFit(true);
    this.parts.gesture(true);
    this.take(carryState(carry, this.parts.context()));
    return true;
  }

  /** A pointer move over the canvas, of any pointer: the copy follows it. */
  follow(input: { readonly page: CanvasPoint; readonly point: CanvasPoint }): void {
    if (this.carry === null) return;
    this.take(
      followCarry(this.carry, input.page, this.parts.ray(input.point), this.parts.context()),
    );
  }

  /** The level changed under the copy: its place is checked again. */
  levelChanged(): void {
    if (this.carry !== null) this.take(carryState(this.carry, this.parts.context()));
  }

  private take(step: CarryStep): void {
    this.carry = step.carry as CopyCarry;
    this.blocked = step.blocked;
    this.shownMarks = carryMarks(step);
    const cell = this.parts.motion;
    cell.copying = copyShown(this.carry);
    const now = this.parts.now();
    const reduced = this.parts.reducedMotion();
    cell.current =
      this.carry.kind === 'object'
        ? liftTo(cell.current, step.shown, now, reduced, true)
        : carryOffsetTo(cell.current, step.shown, now, reduced);
  }

  /**
   * A left press: the copy is put down at its last allowed place and
   * selected, and shown there at once while the editor adds it. A copy put
   * down on its source adds nothing.
   */
  putDown(): void {
    const carry = this.carry;
    if (carry === null) return;
    const put = putDownCopy(carry, this.blocked, this.parts.context().rules);
    if (put === null) {
      this.drop();
      return;
    }
    const inputs = this.parts.inputs();
    const now = this.parts.now();
    const reduced = this.parts.reducedMotion();
    this.parts.send(put.emit, put.speech);
    const cell = this.parts.motion;
    let motion = cell.current;
    if (put.blocks.length > 0) {
      // A section copy keeps the selection's ring on its blocks while they land.
      const ring =
        carry.kind === 'wall' && carry.members === null
          ? { cells: put.blocks, top: put.blocks[0].top }
          : null;
      // Nothing is hidden: the source stays where it is.
      motion = dropBlocks(
        motion,
        { blocks: put.blocks, from: [], by: put.by, origin: inputs.area, ring },
        inputs,
        now,
        reduced,
      );
    }
    cell.current = holdCopies(motion, put.copies, inputs, now, reduced);
    this.parts.select(put.selection);
    this.end();
  }

  /** Escape, a new pick or nothing to add: the copy goes, without an edit. */
  drop(): void {
    if (this.carry === null) return;
    this.parts.motion.current = endCarry(this.parts.motion.current);
    this.end();
  }

  private end(): void {
    this.carry = null;
    this.parts.motion.copying = null;
    this.blocked = false;
    this.shownMarks = NO_MARKS;
    this.parts.freezeFit(false);
    this.parts.gesture(false);
  }
}
