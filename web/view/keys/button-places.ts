/**
 * The accessible buttons' placing pass at the speed of the page. A full
 * level has some 200,000 of them and every camera step moves them all, so
 * the pass projects every box's eight corners in one loop over typed arrays
 * through the camera's combined matrix, and writes a button's transform only
 * when its rounded place changed. It reads no layout: the buttons are 1 × 1
 * pixel at the host's top left, moved and stretched by their transform.
 */
import type { Matrix4 } from 'three';

import type { WorldBox } from './buttons';

/** Six numbers a box: min x, y, z, then max x, y, z. */
export function boxArray(buttons: readonly { readonly box: WorldBox }[]): Float64Array {
  const boxes = new Float64Array(buttons.length * 6);
  for (let i = 0; i < buttons.length; i++) {
    const { min, max } = buttons[i].box;
    boxes.set(min, i * 6);
    boxes.set(max, i * 6 + 3);
  }
  return boxes;
}

/** Marks a hidden button in the first of its four places. */
export const HIDDEN = -1e9;

/**
 * Every box's screen rectangle in CSS pixels, rounded to hundredths, into
 * `out` (left, top, width, height a box): `HIDDEN` as the left for a box
 * with a corner behind the camera, a corner that doesn't project, or wholly
 * off the canvas. `matrix` is the camera's projection times its world
 * inverse, in three's column order.
 */
export function projectBoxes(
  boxes: Float64Array,
  matrix: ArrayLike<number>,
  width: number,
  height: number,
  out: Float64Array,
): void {
  const m = matrix;
  const count = boxes.length / 6;
  for (let i = 0; i < count; i++) {
    const b = i * 6;
    let left = Infinity;
    let top = Infinity;
    let right = -Infinity;
    let bottom = -Infinity;
    let hidden = false;
    for (let c = 0; c < 8 && !hidden; c++) {
      const x = boxes[b + (c & 1 ? 3 : 0)];
      const y = boxes[b + 1 + (c & 2 ? 3 : 0)];
      const z = boxes[b + 2 + (c & 4 ? 3 : 0)];
      const w = m[3] * x + m[7] * y + m[11] * z + m[15];
      // A perspective camera's w is the distance in front of it.
      if (!(w > 0)) {
        hidden = true;
        break;
      }
      const px = ((m[0] * x + m[4] * y + m[8] * z + m[12]) / w + 1) * 0.5 * width;
      const py = (1 - (m[1] * x + m[5] * y + m[9] * z + m[13]) / w) * 0.5 * height;
      if (!Number.isFinite(px) || !Number.isFinite(py)) hidden = true;
      if (px < left) left = px;
      if (px > right) right = px;
      if (py < top) top = py;
      if (py > bottom) bottom = py;
    }
    const o = i * 4;
    if (hidden || right < 0 || bottom < 0 || left > width || top > height) {
      out[o] = HIDDEN;
      continue;
    }
    out[o] = Math.round(left * 100) / 100;
    out[o + 1] = Math.round(top * 100) / 100;
    out[o + 2] = Math.round((right - left) * 100) / 100;
    out[o + 3] = Math.round((bottom - top) * 100) / 100;
  }
}

/** A button's transform over its place. */
export function placeTransform(place: Float64Array, i: number): string {
  const o = i * 4;
  return `translate(${place[o]}px, ${place[o + 1]}px) scale(${place[o + 2]}, ${place[o + 3]})`;
}

/** The buttons as the last pass left them. */
export interface PlacedButtons {
  readonly buttons: readonly unknown[];
  readonly elements: readonly HTMLElement[];
  readonly boxes: Float64Array;
  /** What each element shows now; NaN where nothing was written yet. */
  readonly shown: Float64Array;
}

/**
 * The pass's state for a list of buttons and their elements, in the same
 * order: the boxes taken once, and what the elements kept from `before`
 * (the same element, as a list tracked by key keeps it) carried over, so a
 * button that didn't move is not written again.
 */
export function placedButtons(
  buttons: readonly { readonly box: WorldBox }[],
  elements: readonly HTMLElement[],
  before: PlacedButtons | null,
): PlacedButtons {
  const shown = new Float64Array(buttons.length * 4).fill(NaN);
  if (before !== null) {
    const at = new Map<HTMLElement, number>();
    before.elements.forEach((e, i) => at.set(e, i));
    for (let i = 0; i < elements.length; i++) {
      const j = at.get(elements[i]);
      if (j !== undefined) shown.set(before.shown.subarray(j * 4, j * 4 + 4), i * 4);
    }
  }
  return { buttons, elements, boxes: boxArray(buttons), shown };
}

/**
 * Writes the places into the elements, only where they differ from what
 * each shows; answers how many were written.
 */
export function writePlaces(placed: PlacedButtons, places: Float64Array): number {
  const { elements, shown } = placed;
  let written = 0;
  for (let i = 0; i < elements.length; i++) {
    const o = i * 4;
    const left = places[o];
    const was = shown[o];
    if (left === HIDDEN) {
      if (was === HIDDEN) continue;
      elements[i].style.display = 'none';
      shown[o] = HIDDEN;
      written++;
      continue;
    }
    if (
      left === was &&
      places[o + 1] === shown[o + 1] &&
      places[o + 2] === shown[o + 2] &&
      places[o + 3] === shown[o + 3]
    )
      continue;
    const style = elements[i].style;
    if (was === HIDDEN || Number.isNaN(was)) style.display = '';
    style.transform = placeTransform(places, i);
    shown.set(places.subarray(o, o + 4), o);
    written++;
  }
  return written;
}

/** The camera's projection times its world inverse, for `projectBoxes`. */
export function viewProjection(
  camera: { readonly projectionMatrix: Matrix4; readonly matrixWorldInverse: Matrix4 },
  into: Matrix4,
): Matrix4 {
  return into.multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse);
}
