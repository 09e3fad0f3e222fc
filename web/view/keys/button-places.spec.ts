import { Matrix4, PerspectiveCamera } from 'three';
import { describe, expect, it } from 'vitest';

import { project } from '../camera';
import { HIDDEN, placedButtons, projectBoxes, viewProjection, writePlaces } from './button-places';
import { placeBox, type WorldBox } from './buttons';

const size = { width: 400, height: 300 };

/** Looking down on the origin from the south and above, as the view does. */
function camera(): PerspectiveCamera {
  const c = new PerspectiveCamera(35, size.width / size.height, 0.2, 500);
  c.up.set(0, 0, 1);
  c.position.set(0, -12, 10);
  c.lookAt(0, 0, 0);
  c.updateMatrixWorld();
  c.updateProjectionMatrix();
  return c;
}

const boxes: { name: string; box: WorldBox }[] = [
  { name: 'a block in the middle', box: { min: [-0.5, -0.5, -1], max: [0.5, 0.5, 0] } },
  { name: 'a tall object to the side', box: { min: [2.5, 1.5, 0], max: [3.5, 2.5, 1.7] } },
  { name: 'a wide section at the back', box: { min: [-6.5, 4.5, 1], max: [6.5, 7.5, 2] } },
  { name: 'a box behind the camera', box: { min: [-0.5, -14.5, 9], max: [0.5, -13.5, 10] } },
  { name: 'a box across the camera plane', box: { min: [-0.5, -13, 9], max: [0.5, -11, 10] } },
  { name: 'a box off the canvas', box: { min: [60, 0, 0], max: [61, 1, 1] } },
];

function placesOf(c: PerspectiveCamera, list: { box: WorldBox }[] = boxes): Float64Array {
  const out = new Float64Array(list.length * 4);
  const placed = placedButtons(list, [], null);
  projectBoxes(
    placed.boxes,
    viewProjection(c, new Matrix4()).elements,
    size.width,
    size.height,
    out,
  );
  return out;
}

function buttons(count: number): HTMLElement[] {
  return Array.from({ length: count }, () => {
    const b = document.createElement('button');
    b.style.display = 'none';
    return b;
  });
}

describe('the buttons placing pass', () => {
  it.each(boxes.map((b, i) => [b.name, i] as const))(
    'should place %s as the camera projects its corners',
    (_name, i) => {
      const c = camera();
      const eye = (p: readonly number[]) =>
        c.worldToLocal(c.position.clone().set(p[0], p[1], p[2])).z;
      const expected = placeBox(
        boxes[i].box,
        (p) => (eye(p) >= 0 ? null : project(c, p, size)),
        size,
      );
      const out = placesOf(c);
      if (expected === null) {
        expect(out[i * 4]).toBe(HIDDEN);
        return;
      }
      const got = [...out.subarray(i * 4, i * 4 + 4)];
      const want = [expected.left, expected.top, expected.width, expected.height];
      for (let k = 0; k < 4; k++) expect(got[k]).toBeCloseTo(want[k], 2);
    },
  );

  it('should write only the buttons that moved, showing and hiding them', () => {
    const c = camera();
    const elements = buttons(boxes.length);
    let placed = placedButtons(boxes, elements, null);
    const out = placesOf(c);
    // The first pass writes every button once, the hidden ones included.
    expect(writePlaces(placed, out)).toBe(boxes.length);
    expect(elements[0].style.display).toBe('');
    expect(elements[0].style.transform).toMatch(/^translate\(.+px, .+px\) scale\(.+, .+\)$/);
    expect(elements[3].style.display).toBe('none');
    expect(writePlaces(placed, out)).toBe(0);

    // A list made again keeps what its elements show: only a new button is written.
    const added = {
      name: 'a new box',
      box: { min: [0.5, 0.5, 0], max: [1.5, 1.5, 1] } as WorldBox,
    };
    const more = [...boxes, added];
    placed = placedButtons(more, [...elements, ...buttons(1)], placed);
    expect(writePlaces(placed, placesOf(c, more))).toBe(1);

    // Moving the camera sideways moves the shown ones; the hidden stay unwritten.
    c.position.x += 0.5;
    c.updateMatrixWorld();
    const moved = writePlaces(placed, placesOf(c, more));
    expect(moved).toBeGreaterThan(0);
    expect(moved).toBeLessThanOrEqual(more.length - 3);
  });
});

describe('the buttons placing pass at the canvas edges', () => {
  // The identity as the camera's matrix: x and y of -1 … 1 span the canvas,
  // x from its left, y from its bottom; every corner is in front (w = 1).
  const flat = new Matrix4().elements;
  const across = (x: [number, number], y: [number, number]): WorldBox => ({
    min: [x[0], y[0], 0],
    max: [x[1], y[1], 1],
  });
  it.each([
    {
      case: 'a box across the left edge',
      box: across([-1.5, -0.5], [-0.2, 0.2]),
      place: [-100, 120, 200, 60],
    },
    {
      case: 'a box across the top edge',
      box: across([-0.2, 0.2], [0.5, 1.5]),
      place: [160, -75, 80, 150],
    },
    {
      case: 'a box across the right edge',
      box: across([0.5, 1.5], [-0.2, 0.2]),
      place: [300, 120, 200, 60],
    },
    {
      case: 'a box across the bottom edge',
      box: across([-0.2, 0.2], [-1.5, -0.5]),
      place: [160, 225, 80, 150],
    },
    {
      case: 'a box over the whole canvas',
      box: across([-2, 2], [-2, 2]),
      place: [-200, -150, 800, 600],
    },
    { case: 'a box wholly left of the canvas', box: across([-3, -2], [-0.2, 0.2]), place: null },
    { case: 'a box wholly above the canvas', box: across([-0.2, 0.2], [2, 3]), place: null },
    { case: 'a box wholly right of the canvas', box: across([2, 3], [-0.2, 0.2]), place: null },
    { case: 'a box wholly below the canvas', box: across([-0.2, 0.2], [-3, -2]), place: null },
  ])('should place $case where it shows, else hide it', ({ box, place }) => {
    const out = new Float64Array(4);
    projectBoxes(placedButtons([{ box }], [], null).boxes, flat, size.width, size.height, out);
    if (place === null) expect(out[0]).toBe(HIDDEN);
    else expect([...out]).toEqual(place);
  });
});

describe('the buttons list made again', () => {
  it('should keep what each element shows wherever the element now stands', () => {
    const c = camera();
    const shown = boxes.filter((_b, i) => i < 3);
    const elements = buttons(shown.length);
    const before = placedButtons(shown, elements, null);
    expect(writePlaces(before, placesOf(c, shown))).toBe(shown.length);

    // The list turned round and its first button gone, as a keyed list keeps its elements.
    const order = [2, 1];
    const again = placedButtons(
      order.map((i) => shown[i]),
      order.map((i) => elements[i]),
      before,
    );
    order.forEach((j, i) =>
      expect([...again.shown.subarray(i * 4, i * 4 + 4)]).toEqual([
        ...before.shown.subarray(j * 4, j * 4 + 4),
      ]),
    );
    const transforms = elements.map((e) => e.style.transform);
    expect(
      writePlaces(
        again,
        placesOf(
          c,
          order.map((i) => shown[i]),
        ),
      ),
    ).toBe(0);
    expect(elements.map((e) => e.style.transform)).toEqual(transforms);
  });
});
