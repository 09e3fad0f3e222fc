import { PerspectiveCamera } from 'three';

import type { LevelBounds } from '../level-bounds';
import type { Vec3 } from '../sun';
import { CameraController, type CameraControllerOptions } from './camera-controller';
import { pointerRay, groundPoint } from './drags';
import { project } from './project';
import { frameCamera, newCameraView } from './view-camera';

const level: LevelBounds = { xMin: -0.5, xMax: 9.5, yMin: -9.5, yMax: 0.5, zMin: 0, zMax: 2 };
const SIZE = { width: 640, height: 400 };

function mount(options: CameraControllerOptions = {}, canDrag = true) {
  const host = document.createElement('div');
  host.tabIndex = 0;
  const canvas = document.createElement('canvas');
  const button = document.createElement('button');
  host.append(canvas, button);
  document.body.append(host);
  const view = newCameraView(level);
  const camera = new PerspectiveCamera();
  const ctx = { angle: 50, bounds: level, now: 0, reducedMotion: true, started: true };
  const draw = () => frameCamera(view, camera, { ...ctx, size: SIZE });
  draw();
  const log: string[] = [];
  const clicks: PointerEvent[] = [];
  const controller = new CameraController(
    canvas,
    host,
    {
      view,
      context: () => ctx,
      camera: () => camera,
      size: () => SIZE,
      canDrag: () => canDrag,
      changed: () => log.push('changed'),
      gesture: (on) => log.push(`gesture ${on}`),
      dragChanged: (kind) => log.push(`drag ${kind}`),
      contextClick: (e) => clicks.push(e),
    },
    options,
  );
  const pointer = (type: string, x: number, y: number, init: PointerEventInit = {}) => {
    const event = new PointerEvent(type, {
      clientX: x,
      clientY: y,
      pointerId: 7,
      bubbles: true,
      cancelable: true,
      ...init,
    });
    canvas.dispatchEvent(event);
    return event;
  };
  const cleanup = () => {
    controller.dispose();
    host.remove();
  };
  return { host, canvas, button, view, camera, controller, log, clicks, pointer, draw, cleanup };
}

describe('the orbit drag', () => {
  it.each([
    ['the middle button', { button: 1 }],
    ['the left button with Alt', { button: 0, altKey: true }],
  ])('should turn once round across the whole width with %s', (_, press) => {
    const m = mount();
    const down = m.pointer('pointerdown', 100, 200, press);
    expect(down.defaultPrevented).toBe(true);
    expect(m.controller.dragging).toBe('orbit');
    for (let x = 100; x <= 740; x += 20) m.pointer('pointermove', x, 200);
    m.pointer('pointerup', 740, 200);
    expect(m.view.orbit!.yaw).toBeCloseTo(-360, 9);
    expect(m.view.orbit!.pitch).toBe(50);
    expect(m.controller.dragging).toBeNull();
    expect(m.log.filter((l) => !l.startsWith('changed'))).toEqual([
      'gesture true',
      'drag orbit',
      'gesture false',
      'drag null',
    ]);
    expect(m.clicks).toEqual([]);
    m.cleanup();
  });

  it('should tilt by the height crossed, no further than 90°, and ignore the first 4 pixels', () => {
    const m = mount();
    m.pointer('pointerdown', 0, 0, { button: 1 });
    m.pointer('pointermove', 0, 3);
    expect(m.view.orbit).toBeNull();
    m.pointer('pointermove', 0, 80);
    expect(m.view.orbit!.pitch).toBeCloseTo(50 + 18, 12);
    m.pointer('pointermove', 0, 400);
    expect(m.view.orbit!.pitch).toBe(90);
    m.pointer('pointercancel', 0, 400);
    expect(m.controller.dragging).toBeNull();
    m.cleanup();
  });

  it('should not start on a plain left press, while another gesture runs or without a drawing view', () => {
    const m = mount();
    expect(m.pointer('pointerdown', 10, 10, { button: 0 }).defaultPrevented).toBe(false);
    expect(m.controller.dragging).toBeNull();
    m.cleanup();
    const blocked = mount({}, false);
    blocked.pointer('pointerdown', 10, 10, { button: 1 });
    expect(blocked.controller.dragging).toBeNull();
    blocked.cleanup();
  });

  it("should leave presses to the caller's own handler when told to", () => {
    const m = mount({ listenForPresses: false });
    m.pointer('pointerdown', 10, 10, { button: 1 });
    expect(m.controller.dragging).toBeNull();
    const press = new PointerEvent('pointerdown', {
      button: 2,
      pointerId: 7,
      clientX: 10,
      clientY: 10,
    });
    expect(m.controller.pointerDown(press)).toBe(true);
    expect(m.controller.dragging).toBe('pan');
    m.cleanup();
  });
});

describe('the pan drag', () => {
  it('should answer a right press that never moved as a context click', () => {
    const m = mount();
    m.pointer('pointerdown', 300, 200, { button: 2 });
    m.pointer('pointermove', 302, 201);
    const up = m.pointer('pointerup', 302, 201);
    expect(m.clicks).toEqual([up]);
    expect(m.view.pan).toEqual([0, 0]);
    m.pointer('pointerdown', 300, 200, { button: 2 });
    m.pointer('pointermove', 340, 230);
    m.pointer('pointerup', 340, 230);
    expect(m.clicks.length).toBe(1);
    m.cleanup();
  });

  it('should keep the grabbed ground point under the pointer, also after zooming', () => {
    const m = mount();
    const rayAt = (x: number, y: number) => pointerRay(m.camera, x, y, SIZE.width, SIZE.height);
    const grabbed = groundPoint(rayAt(320, 220))!;
    const ground: Vec3 = [grabbed[0], grabbed[1], 0];
    m.pointer('pointerdown', 320, 220, { button: 2 });
    m.pointer('pointermove', 360, 250);
    m.draw();
    const wheel = new WheelEvent('wheel', { deltaY: 300, bubbles: true, cancelable: true });
    m.canvas.dispatchEvent(wheel);
    expect(m.view.zoomSteps).toBe(-3);
    m.draw();
    for (const [x, y] of [
      [400, 300],
      [250, 120],
      [500, 330],
    ]) {
      m.pointer('pointermove', x, y);
      m.draw();
      const at = project(m.camera, ground, SIZE);
      expect(at.x).toBeCloseTo(x, 6);
      expect(at.y).toBeCloseTo(y, 6);
    }
    m.pointer('pointerup', 500, 330);
    m.cleanup();
  });

  it('should carry on from the new pan when the view is unpanned under it', () => {
    const m = mount();
    m.pointer('pointerdown', 320, 220, { button: 2 });
    m.pointer('pointermove', 360, 250);
    m.draw();
    m.controller.fit();
    m.draw();
    expect(m.view.pan).toEqual([0, 0]);
    // The drag restarted at the fit: the next point found is the new grip.
    m.pointer('pointermove', 365, 250);
    expect(m.view.pan).toEqual([0, 0]);
    m.draw();
    m.pointer('pointermove', 370, 250);
    expect(Math.hypot(...m.view.pan)).toBeGreaterThan(0);
    expect(Math.hypot(...m.view.pan)).toBeLessThan(0.5);
    m.cleanup();
  });
});

describe('the wheel and the keys', () => {
  const wheelOn = (target: Element, init: WheelEventInit) => {
    const event = new WheelEvent('wheel', { bubbles: true, cancelable: true, ...init });
    target.dispatchEvent(event);
    return event;
  };

  it('should zoom out for a wheel click down on the canvas or the host, and in for lines up', () => {
    const m = mount();
    expect(wheelOn(m.canvas, { deltaY: 100 }).defaultPrevented).toBe(true);
    expect(m.view.zoomSteps).toBe(-1);
    wheelOn(m.host, { deltaY: -3, deltaMode: 1 });
    expect(m.view.zoomSteps).toBe(0);
    wheelOn(m.canvas, { deltaY: 1, deltaMode: 2 });
    expect(m.view.zoomSteps).toBe(-1);
    m.cleanup();
  });

  it.each([
    [
      'over a child of the host',
      (m: ReturnType<typeof mount>) => wheelOn(m.button, { deltaY: 100 }),
    ],
    [
      'with Ctrl',
      (m: ReturnType<typeof mount>) => wheelOn(m.canvas, { deltaY: 100, ctrlKey: true }),
    ],
    ['sideways', (m: ReturnType<typeof mount>) => wheelOn(m.canvas, { deltaX: 100 })],
  ])('should leave the wheel alone %s', (_, turn) => {
    const m = mount();
    expect(turn(m).defaultPrevented).toBe(false);
    expect(m.view.zoomSteps).toBe(0);
    m.cleanup();
  });

  const key = (target: Element, k: string, init: KeyboardEventInit = {}) => {
    const event = new KeyboardEvent('keydown', {
      key: k,
      bubbles: true,
      cancelable: true,
      ...init,
    });
    target.dispatchEvent(event);
    return event;
  };

  it('should zoom a step with + = - _ on the focused host and fit with 0', () => {
    const m = mount();
    m.host.focus();
    for (const [k, steps] of [
      ['+', 1],
      ['=', 2],
      ['_', 1],
      ['-', 0],
      ['-', -1],
    ] as const) {
      expect(key(m.host, k).defaultPrevented).toBe(true);
      expect(m.view.zoomSteps).toBe(steps);
    }
    m.view.orbit = { yaw: 40, pitch: 30 };
    key(m.host, '0');
    expect([m.view.zoomSteps, m.view.orbit]).toEqual([0, null]);
    expect(key(m.host, '+', { ctrlKey: true }).defaultPrevented).toBe(false);
    expect(key(m.button, '+').defaultPrevented).toBe(false);
    expect(m.view.zoomSteps).toBe(0);
    m.cleanup();
  });

  it('should fit for Space and F on the page, but not in fields, buttons, overlays or with modifiers', () => {
    const m = mount();
    const field = document.createElement('input');
    const overlay = document.createElement('div');
    overlay.className = 'cdk-overlay-container';
    const inOverlay = document.createElement('div');
    inOverlay.tabIndex = 0;
    overlay.append(inOverlay);
    document.body.append(field, overlay);
    const fits = (focus: HTMLElement | null, k: string, init: KeyboardEventInit = {}) => {
      if (focus) focus.focus();
      else (document.activeElement as HTMLElement | null)?.blur();
      m.view.orbit = { yaw: 40, pitch: 30 };
      key(focus ?? document.body, k, init);
      return m.view.orbit === null;
    };
    expect(fits(null, 'f')).toBe(true);
    expect(fits(null, ' ')).toBe(true);
    expect(fits(m.host, 'F')).toBe(true);
    expect(fits(inOverlay, ' ')).toBe(true);
    expect(fits(inOverlay, 'f')).toBe(false);
    expect(fits(field, 'f')).toBe(false);
    expect(fits(m.button, ' ')).toBe(false);
    expect(fits(null, 'f', { repeat: true })).toBe(false);
    expect(fits(null, 'f', { shiftKey: true })).toBe(false);
    expect(fits(null, ' ', { ctrlKey: true })).toBe(false);
    field.remove();
    overlay.remove();
    m.cleanup();
  });

  it('should hear nothing once disposed', () => {
    const m = mount();
    m.cleanup();
    wheelOn(m.canvas, { deltaY: 100 });
    key(document.body, 'f');
    m.pointer('pointerdown', 10, 10, { button: 1 });
    expect([m.view.zoomSteps, m.controller.dragging, m.log]).toEqual([0, null, []]);
  });
});
