/**
 * The capture on the rendering test page: a small level on a 300 × 200
 * canvas at ratio 2, seen by an orbited and zoomed on-screen camera, with
 * ghosts, overlays and guides between the picture's camera and the level.
 * Loaded beside the harness page; every check answers plain values.
 */
import {
  BoxGeometry,
  BufferGeometry,
  DoubleSide,
  Float32BufferAttribute,
  Group,
  LineBasicMaterial,
  LineSegments,
  Mesh,
  MeshBasicMaterial,
  PerspectiveCamera,
  PlaneGeometry,
  Vector2,
  Vector3,
  WebGLRenderer,
  type Object3D,
} from 'three';

import type { Slab } from '../../levels/rules';
import { captureView, type CameraPose, type CaptureTarget, type FarRule } from '../capture';
import type { LevelBounds } from '../level-bounds';
import { configureRenderer } from '../render/configure-renderer';
import { LevelScene } from './level-scene';

const WIDTH = 300;
const HEIGHT = 200;
const RATIO = 2;
const COLUMNS = 6;
const ROWS = 6;
const RED = 0xff0000;
const BLUE = 0x0000ff;
const GREEN = 0x00ff00;
const YELLOW = 0xffff00;

const deg = Math.PI / 180;

/**
 * A plain stand-in for the view's fit: looks at the box's middle at height 0
 * along the pose's direction, from far enough to hold the box's sphere.
 */
function placeCamera(
  camera: PerspectiveCamera,
  box: LevelBounds,
  _fitAngle: number,
  pose: CameraPose,
  aspect: number,
  far: FarRule,
): void {
  const radius = 0.5 * Math.hypot(box.xMax - box.xMin, box.yMax - box.yMin, box.zMax - box.zMin);
  const distance = radius / Math.sin((camera.fov / 2) * deg) / pose.zoom;
  const p = pose.pitch * deg;
  const y = pose.yaw * deg;
  const direction = new Vector3(
    -Math.cos(p) * Math.sin(y),
    Math.cos(p) * Math.cos(y),
    -Math.sin(p),
  );
  const target = new Vector3(
    (box.xMin + box.xMax) / 2 + pose.pan[0],
    (box.yMin + box.yMax) / 2 + pose.pan[1],
    0,
  );
  camera.up.set(0, 0, 1);
  camera.position.copy(target).addScaledVector(direction, -distance);
  camera.lookAt(target);
  camera.aspect = aspect;
  camera.far = far({ far: distance + 2 * radius + 1 });
  camera.updateProjectionMatrix();
}

function box(color: number, size: [number, number, number], at: [number, number, number]): Mesh {
  const mesh = new Mesh(new BoxGeometry(...size), new MeshBasicMaterial({ color }));
  mesh.position.set(...at);
  return mesh;
}

function quad(color: number, size: number, at: [number, number, number]): Mesh {
  const mesh = new Mesh(
    new PlaneGeometry(size, size),
    new MeshBasicMaterial({ color, side: DoubleSide, transparent: true, opacity: 0.8 }),
  );
  mesh.position.set(...at);
  return mesh;
}

/** A square of lines at a height: what the overlays draw around their cells. */
function square(color: number, x: number, y: number, z: number, half: number): LineSegments {
  const corners = [
    [x - half, y - half],
    [x + half, y - half],
    [x + half, y + half],
    [x - half, y + half],
  ];
  const points: number[] = [];
  for (let i = 0; i < 4; i++) points.push(...corners[i], z, ...corners[(i + 1) % 4], z);
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new Float32BufferAttribute(points, 3));
  return new LineSegments(geometry, new LineBasicMaterial({ color }));
}

interface Stage {
  renderer: WebGLRenderer;
  level: LevelScene;
  target: CaptureTarget & { frames: number; changes: number };
  /** What the capture hides, by name, ghosts included. */
  hidden: Object3D[];
  dispose(): void;
}

/** The level's north half red and its south half blue, on a floor; then the marks in front of it. */
function stage(withMarks: boolean): Stage {
  const canvas = document.createElement('canvas');
  canvas.style.width = `${WIDTH}px`;
  canvas.style.height = `${HEIGHT}px`;
  document.body.appendChild(canvas);
  const renderer = new WebGLRenderer({
    canvas,
    antialias: true,
    alpha: false,
    powerPreference: 'high-performance',
  });
  configureRenderer(renderer);
  renderer.setPixelRatio(RATIO);
  renderer.setSize(WIDTH, HEIGHT, false);

  const level = new LevelScene();
  const floor: Slab = { top: 0, rows: Array.from({ length: ROWS }, () => 'c'.repeat(COLUMNS)) };
  level.setLevel({
    slabs: [floor],
    area: { x: 0, y: 0, columns: COLUMNS, rows: ROWS },
    empty: 'void',
  });
  level.setLight(12, 0);
  const middle: [number, number] = [(COLUMNS - 1) / 2, -(ROWS - 1) / 2];
  const north = box(RED, [COLUMNS, ROWS / 2, 0.2], [middle[0], middle[1] + ROWS / 4, 0.1]);
  const south = box(BLUE, [COLUMNS, ROWS / 2, 0.2], [middle[0], middle[1] - ROWS / 4, 0.1]);
  level.scene.add(north, south);

  // One mark per quarter of the level, each above it, so each one shows on its own.
  const [west, east] = [middle[0] - 1.5, middle[0] + 1.5];
  const [top, bottom] = [middle[1] + 1.5, middle[1] - 1.5];
  const overlay = quad(YELLOW, 2, [west, top, 0.6]);
  const overlayLines = square(YELLOW, west, top, 0.65, 1.2);
  const carried = quad(YELLOW, 2, [east, bottom, 0.6]);
  const carriedLines = square(YELLOW, east, bottom, 0.65, 1.2);
  carried.visible = false;
  carriedLines.visible = false;
  const guides = quad(YELLOW, 1.5, [east, top, 1]);
  guides.name = 'guides';
  const ghost = box(GREEN, [1.5, 1.5, 1], [west, bottom, 1]);
  ghost.name = 'ghost';
  const pills = box(GREEN, [1, 1, 1], [east, bottom, 1.2]);
  pills.name = 'ghost-pills';
  // Ghosts may sit inside groups of the view's own.
  const marksGroup = new Group();
  marksGroup.add(pills);
  const marks: Object3D[] = [overlay, overlayLines, carried, carriedLines, guides];
  if (withMarks) level.scene.add(...marks, ghost, marksGroup);

  const screen = new PerspectiveCamera(35, WIDTH / HEIGHT, 0.2, 500);
  const bounds = level.model!.bounds;
  // The user's own orbit, zoom and pan, which the picture ignores.
  placeCamera(
    screen,
    { ...bounds, zMin: -1 },
    50,
    { yaw: 70, pitch: 30, zoom: 2, pan: [1, 1] },
    WIDTH / HEIGHT,
    (fit) => fit.far,
  );

  const target = {
    renderer,
    scene: level.scene,
    started: true,
    destroying: false,
    problem: false,
    gestureUnderway: false,
    stillMoving: false,
    catchingUp: false,
    marks: withMarks ? marks : [],
    bounds,
    angle: 50,
    frames: 0,
    changes: 0,
    drawFrame() {
      target.frames++;
      renderer.render(level.scene, screen);
    },
    placeCamera,
    viewChanged() {
      target.changes++;
    },
  };
  const all = [north, south, ...marks, ghost, pills];
  return {
    renderer,
    level,
    target,
    hidden: withMarks ? [...marks, ghost, pills] : [],
    dispose() {
      for (const o of all) {
        o.removeFromParent();
        (o as Mesh).geometry.dispose();
        ((o as Mesh).material as MeshBasicMaterial).dispose();
      }
      level.dispose();
      renderer.dispose();
      renderer.forceContextLoss();
      canvas.remove();
    },
  };
}

/** The renderer's ratio and sizes and each hidden object's visibility. */
function stateOf(s: Stage) {
  const size = s.renderer.getSize(new Vector2());
  const canvas = s.renderer.domElement;
  return {
    ratio: s.renderer.getPixelRatio(),
    size: [size.x, size.y],
    buffer: [canvas.width, canvas.height],
    visible: s.hidden.map((o) => o.visible),
  };
}

/** The state as it is when the first PNG from now reaches the page. */
function watchBlob(s: Stage): { atBlob: ReturnType<typeof stateOf> | null } {
  const watched = { atBlob: null as ReturnType<typeof stateOf> | null };
  const canvas = s.renderer.domElement;
  const toBlob = canvas.toBlob.bind(canvas);
  canvas.toBlob = (done, type, quality) =>
    toBlob(
      (blob) => {
        watched.atBlob ??= stateOf(s);
        done(blob);
      },
      type,
      quality,
    );
  return watched;
}

export interface Picture {
  width: number;
  height: number;
  data: Uint8ClampedArray;
}

export async function decode(blob: Blob | null): Promise<Picture | null> {
  if (blob === null) return null;
  const bitmap = await createImageBitmap(blob);
  const canvas = document.createElement('canvas');
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  const context = canvas.getContext('2d')!;
  context.drawImage(bitmap, 0, 0);
  const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
  return { width: bitmap.width, height: bitmap.height, data };
}

/** Pixels that differ by more than 2/255 in some channel, per quarter of the picture. */
function differences(a: Picture, b: Picture): number[] {
  const quarters = [0, 0, 0, 0];
  for (let y = 0; y < a.height; y++)
    for (let x = 0; x < a.width; x++) {
      const i = 4 * (y * a.width + x);
      if (
        Math.abs(a.data[i] - b.data[i]) > 2 ||
        Math.abs(a.data[i + 1] - b.data[i + 1]) > 2 ||
        Math.abs(a.data[i + 2] - b.data[i + 2]) > 2
      )
        quarters[(y < a.height / 2 ? 0 : 2) + (x < a.width / 2 ? 0 : 1)]++;
    }
  return quarters;
}

/** The mean colour of a small box around a point given as fractions of the picture. */
export function meanAt(p: Picture, fx: number, fy: number): number[] {
  const sum = [0, 0, 0];
  let n = 0;
  const [cx, cy] = [Math.round(fx * p.width), Math.round(fy * p.height)];
  for (let y = cy - 8; y <= cy + 8; y++)
    for (let x = cx - 8; x <= cx + 8; x++) {
      const i = 4 * (y * p.width + x);
      for (let k = 0; k < 3; k++) sum[k] += p.data[i + k];
      n++;
    }
  return sum.map((v) => Math.round(v / n));
}

/**
 * The picture with the marks against the one without them: its size, the
 * differing pixels, the state when the PNG arrived, and the colour north
 * and south of the level's middle. A control capture that hides nothing
 * shows that every mark stands in front of the level.
 */
async function captureCheck() {
  const plain = stage(false);
  const marked = stage(true);
  try {
    const reference = await decode(await captureView(plain.target));
    const before = stateOf(marked);
    const watched = watchBlob(marked);
    const blob = await captureView(marked.target);
    const picture = await decode(blob);
    const after = stateOf(marked);

    // The same scene with nothing named for the capture to hide.
    const names = marked.hidden.map((o) => o.name);
    for (const o of marked.hidden) {
      o.name = 'shown';
      o.visible = true;
    }
    const control = await decode(
      await captureView({ ...marked.target, marks: [], viewChanged() {} }),
    );
    marked.hidden.forEach((o, i) => (o.name = names[i]));

    if (!reference || !picture || !control) return { failed: 'a capture answered null' };
    return {
      type: blob!.type,
      width: picture.width,
      height: picture.height,
      withMarks: differences(picture, reference),
      control: differences(control, reference),
      before,
      atBlob: watched.atBlob,
      after,
      changes: marked.target.changes,
      north: meanAt(reference, 0.5, 0.4),
      south: meanAt(reference, 0.5, 0.6),
    };
  } finally {
    plain.dispose();
    marked.dispose();
  }
}

/** A capture whose own draw throws: its answer and the state right after the call and later. */
async function throwingCheck() {
  const s = stage(true);
  try {
    // Only the picture's draw fails; the frames before it draw as usual.
    const render = s.renderer.render.bind(s.renderer);
    s.renderer.render = (scene, camera) => {
      if ((camera as PerspectiveCamera).aspect === 1280 / 720) throw new Error('the draw failed');
      render(scene, camera);
    };
    const before = stateOf(s);
    const answer = captureView(s.target);
    const atOnce = stateOf(s);
    const png = await answer;
    return { answer: png, before, atOnce, after: stateOf(s), changes: s.target.changes };
  } finally {
    s.dispose();
  }
}

const capture = { captureCheck, throwingCheck };

declare global {
  interface Window {
    __capture__: typeof capture;
  }
}
window.__capture__ = capture;
