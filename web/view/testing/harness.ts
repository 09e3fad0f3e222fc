/**
 * The page for rendering checks, bundled on its own and served to headless
 * Chromium and to WebKitGTK. It starts a renderer the way the view does,
 * draws scenes made from the view's modules with a fixed camera and reads
 * pixels right after drawing. Every check answers plain numbers; the test
 * that drives the page judges them.
 */
import {
  BoxGeometry,
  Color,
  Mesh,
  MeshLambertMaterial,
  Vector3,
  WebGLRenderer,
  type Object3D,
} from 'three';

import type { LevelObject, Slab } from '../../levels/rules';
import { OBJECT_KINDS, colorsOf } from '../../levels/rules';
import { toLinear, rawChannels, toSrgb, type Rgb } from '../colors';
import { instanceBatch, pushInstance } from '../meshes/batches';
import { InstancedShapes } from '../meshes/instanced-shapes';
import { blockMaterial, carriedMaterial, groundMaterial } from '../meshes/materials';
import { sceneLookColors } from '../meshes/scene-model';
import { unitBox } from '../meshes/shapes';
import { configureRenderer } from '../render/configure-renderer';
import { setBaseColors } from '../shaders/base';
import { waterUniforms } from '../shaders/water';
import { fogFor, type Vec3 } from '../sun';
import { BACKDROPS, GRID_COLOR, LevelScene, type LevelSpec } from './level-scene';

export const SIZE = 256;
export type Pixel = [number, number, number, number];

/** Console errors and warnings since the page loaded: three reports shader failures there. */
const messages: string[] = [];
for (const kind of ['error', 'warn'] as const) {
  const original = console[kind].bind(console);
  console[kind] = (...args: unknown[]) => {
    messages.push(`${kind}: ${args.map(String).join(' ')}`);
    original(...args);
  };
}

/** GL buffers made and freed, counted on the context's own methods. */
export const bufferCounts = { created: 0, deleted: 0 };
{
  const proto = WebGL2RenderingContext.prototype;
  const create = proto.createBuffer;
  const remove = proto.deleteBuffer;
  proto.createBuffer = function (this: WebGL2RenderingContext) {
    bufferCounts.created++;
    return create.call(this);
  };
  proto.deleteBuffer = function (this: WebGL2RenderingContext, buffer: WebGLBuffer | null) {
    if (buffer !== null) bufferCounts.deleted++;
    return remove.call(this, buffer);
  };
}

let renderer: WebGLRenderer | null = null;

/** The renderer as the view makes it: antialiased, opaque, high-performance, then configured. */
export function startRenderer(): WebGLRenderer {
  if (renderer !== null) return renderer;
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = SIZE;
  document.body.appendChild(canvas);
  renderer = new WebGLRenderer({
    canvas,
    antialias: true,
    alpha: false,
    powerPreference: 'high-performance',
  });
  configureRenderer(renderer);
  renderer.setPixelRatio(1);
  renderer.setSize(SIZE, SIZE, false);
  return renderer;
}

/** Draws and reads the pixels under world points at once, while the drawing buffer still holds them. */
export function drawAndRead(
  scene: LevelScene | { scene: LevelScene['scene']; camera: LevelScene['camera'] },
  points: readonly Vec3[],
): Pixel[] {
  const r = startRenderer();
  r.render(scene.scene, scene.camera);
  const gl = r.getContext();
  const out = new Uint8Array(4);
  return points.map((p) => {
    const ndc = new Vector3(...p).project(scene.camera);
    const x = Math.min(SIZE - 1, Math.max(0, Math.floor(((ndc.x + 1) / 2) * SIZE)));
    const y = Math.min(SIZE - 1, Math.max(0, Math.floor(((ndc.y + 1) / 2) * SIZE)));
    gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
    return [out[0], out[1], out[2], out[3]];
  });
}

/** One pixel, which also waits for the drawing to finish. */
export function finishDrawing(): void {
  const gl = startRenderer().getContext();
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
}

export interface Comparison {
  label: string;
  actual: number[];
  expected: number[];
}

const rgb = (p: Pixel) => [p[0], p[1], p[2]];
const floor = (code: string, columns: number, rows: number, top: number): Slab => ({
  top,
  rows: Array.from({ length: rows }, () => code.repeat(columns)),
});

/** A stock Lambert box per face colour (three's face order: +x, −x, +y, −y, +z, −z). */
function stockBox(center: Vec3, top: Color, side: Color): Mesh {
  const materials = [side, side, side, side, top, side].map(
    (color) => new MeshLambertMaterial({ color }),
  );
  const mesh = new Mesh(new BoxGeometry(1, 1, 1), materials);
  mesh.position.set(...center);
  return mesh;
}
const linearColor = (c: Rgb, factor = 1) =>
  new Color().setRGB(c[0] * factor, c[1] * factor, c[2] * factor);

function disposeObject(object: Object3D): void {
  object.removeFromParent();
  if (object instanceof Mesh) {
    object.geometry.dispose();
    for (const m of [object.material].flat()) m.dispose();
  }
}

function withScene<T>(level: LevelSpec, run: (s: LevelScene) => T): T {
  const scene = new LevelScene();
  scene.setLevel(level);
  try {
    return run(scene);
  } finally {
    scene.dispose();
  }
}

const emptyLevel = (columns = 1, rows = 1): LevelSpec => ({
  slabs: [],
  area: { x: 0, y: 0, columns, rows },
  empty: 'void',
});

/** An instanced box with a top and side colour against three's stock Lambert box in those colours. */
function stockBoxCheck(): Comparison[] {
  const r = startRenderer();
  return withScene(emptyLevel(), (s) => {
    r.shadowMap.enabled = false;
    s.setLight(16.5, 0);
    s.ground.visible = false;
    s.look([2.6, -3.4, 3.2], [0, 0, 0.2]);
    const top = '#c05a4f';
    const side = '#58904a';
    const shapes = new InstancedShapes(unitBox(), blockMaterial(), 'probe');
    const batch = instanceBatch();
    pushInstance(batch, {
      center: [0, 0, 0],
      size: [1, 1, 1],
      yaw: 0,
      top: toLinear(top),
      side: toLinear(side),
    });
    shapes.set(batch);
    s.scene.add(shapes.mesh);
    const probes: [string, Vec3][] = [
      ['top', [0, 0, 0.5]],
      ['south', [0.1, -0.5, 0]],
      ['east', [0.5, 0.1, -0.1]],
    ];
    const actual = drawAndRead(
      s,
      probes.map((p) => p[1]),
    );
    shapes.mesh.visible = false;
    const reference = stockBox([0, 0, 0], new Color(top), new Color(side));
    s.scene.add(reference);
    const expected = drawAndRead(
      s,
      probes.map((p) => p[1]),
    );
    disposeObject(reference);
    shapes.dispose();
    (shapes.mesh.material as MeshLambertMaterial).dispose();
    return probes.map(([label], i) => ({
      label,
      actual: rgb(actual[i]),
      expected: rgb(expected[i]),
    }));
  });
}

/** Surfaces 40 units and more away in the highest fog at 12: one at height 1.5 and one above the fog. */
function fogCheck(): Comparison[] {
  const r = startRenderer();
  return withScene(emptyLevel(), (s) => {
    r.shadowMap.enabled = false;
    s.ground.visible = false;
    s.look([0, -10, 8], [0, 45, 1.5]);
    const shapes = new InstancedShapes(unitBox(), blockMaterial(), 'probe');
    const batch = instanceBatch();
    const color = toLinear('#a08a5a');
    pushInstance(batch, {
      center: [-6, 45, 1],
      size: [10, 20, 1],
      yaw: 0,
      top: color,
      side: color,
    });
    pushInstance(batch, {
      center: [6, 45, 3.5],
      size: [10, 20, 1],
      yaw: 0,
      top: color,
      side: color,
    });
    shapes.set(batch);
    s.scene.add(shapes.mesh);
    const points: Vec3[] = [
      [-6, 45, 1.5],
      [6, 45, 4],
    ];
    s.setLight(12, 0);
    const clear = drawAndRead(s, points);
    s.setLight(12, 100);
    const foggy = drawAndRead(s, points);
    const fog = toSrgb(fogFor(100, 12)!.color).map((c) => c * 255);
    const f = 0.5 * (1 - Math.exp(-3.2));
    shapes.dispose();
    (shapes.mesh.material as MeshLambertMaterial).dispose();
    return [
      {
        label: 'at 1.5',
        actual: rgb(foggy[0]),
        expected: rgb(clear[0]).map((c, i) => c + (fog[i] - c) * f),
      },
      { label: 'above 3', actual: rgb(foggy[1]), expected: rgb(clear[1]) },
    ];
  });
}

/** Far ground and water against the backdrop; the grid at a cell border and on water. */
function groundCheck(): {
  far: Comparison[];
  grid: { border: number[]; centre: number[]; waterBorder: number[]; waterCentre: number[] };
} {
  const r = startRenderer();
  r.shadowMap.enabled = false;
  const backdrop = rawChannels(BACKDROPS.light).map((c) => c * 255);
  const farPoints: Vec3[] = [
    [0, 60, -1],
    [10, 50, -1],
    [-12, 70, -1],
  ];
  const far: Comparison[] = [];
  for (const empty of ['void', 'water'] as const)
    withScene({ ...emptyLevel(3, 3), slabs: [floor('c', 3, 3, 0)], empty }, (s) => {
      s.setLight(16.5, 0);
      // A fit distance of 8: the fade runs from 12 to 32.
      s.setFade(12, 32);
      s.look([0, -8, 3], [0, 20, -1]);
      drawAndRead(s, farPoints).forEach((p, i) =>
        far.push({ label: `${empty} ${i}`, actual: rgb(p), expected: backdrop }),
      );
    });
  const row = (points: Vec3[], s: LevelScene) =>
    drawAndRead(s, points).map((p) => p[0] + p[1] + p[2]);
  // Around the border pixel, the darkest; the line is one pixel wide.
  const borderPoints: Vec3[] = [-0.02, -0.01, 0, 0.01, 0.02].map((d) => [0.5 + d, 0.1, -1]);
  const centrePoints: Vec3[] = [
    [0, 0.1, -1],
    [1, 0.1, -1],
  ];
  const grid = withScene(emptyLevel(5, 5), (s) => {
    s.setLight(12, 0);
    s.setFade(30, 80);
    s.look([0.5, -0.6, 5], [0.5, 0.1, -1]);
    const border = row(borderPoints, s);
    const centre = row(centrePoints, s);
    return { border, centre };
  });
  const water = withScene({ ...emptyLevel(5, 5), empty: 'water' }, (s) => {
    s.setLight(12, 0);
    s.setFade(30, 80);
    s.setWaterEffect(false);
    // The view hides the grid while the level shows water.
    setBaseColors(BACKDROPS.light, GRID_COLOR, 0);
    s.look([0.5, -0.6, 5], [0.5, 0.1, -1]);
    const result = { waterBorder: row(borderPoints, s), waterCentre: row(centrePoints, s) };
    setBaseColors(BACKDROPS.light, GRID_COLOR, 0.16);
    return result;
  });
  return { far, grid: { ...grid, ...water } };
}

/** Water at two times, with and without foam; an L-shaped island's foam on each side and a cell away. */
function waterCheck() {
  const r = startRenderer();
  r.shadowMap.enabled = false;
  const open: Vec3[] = [
    [1.3, -1.7, -0.02],
    [3.1, -3.4, -0.02],
    [4.6, -2.2, -0.02],
    [2.2, -4.9, -0.02],
  ];
  const level = (slabs: Slab[]): LevelSpec => ({
    slabs,
    area: { x: 0, y: 0, columns: 7, rows: 7 },
    empty: 'water',
  });
  const sums = (ps: Pixel[]) => ps.map((p) => p[0] + p[1] + p[2]);
  const times = withScene(level([]), (s) => {
    s.setLight(12, 0);
    s.look([3, -6.5, 9], [3, -3, -0.02]);
    s.setWaterEffect(false);
    s.setWaterTime(0);
    const plain0 = drawAndRead(s, open).map(rgb);
    s.setWaterTime(7);
    const plain7 = drawAndRead(s, open).map(rgb);
    s.setWaterEffect(true);
    s.setWaterTime(0);
    const animated0 = drawAndRead(s, open).map(rgb);
    s.setWaterTime(7);
    const animated7 = drawAndRead(s, open).map(rgb);
    waterUniforms.waterFoamOpacity.value = 0;
    const noFoam = drawAndRead(s, open).map(rgb);
    waterUniforms.waterFoamOpacity.value = 0.5;
    return { plain0, plain7, animated0, animated7, foamless: noFoam };
  });
  // The L: column 2 from row 2 to row 4, and its foot at (3, 4). World y is −row.
  const island = level([
    { top: 0, rows: ['       ', '       ', '  c    ', '  c    ', '  cc   ', '       ', '       '] },
  ]);
  const along = (a: Vec3, b: Vec3, n = 5): Vec3[] =>
    Array.from({ length: n }, (_, i) => {
      const t = (i + 0.5) / n;
      return [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, -0.02];
    });
  const out = 0.06;
  const sides: Record<string, Vec3[]> = {
    west: along([1.5 - out, -1.5, 0], [1.5 - out, -4.5, 0]),
    north: along([1.5, -1.5 + out, 0], [2.5, -1.5 + out, 0]),
    'east of the bar': along([2.5 + out, -1.5, 0], [2.5 + out, -3.5, 0]),
    'north of the foot': along([2.5, -3.5 + out, 0], [3.5, -3.5 + out, 0]),
    'east of the foot': along([3.5 + out, -3.5, 0], [3.5 + out, -4.5, 0]),
    south: along([1.5, -4.5 - out, 0], [3.5, -4.5 - out, 0]),
  };
  const away: Vec3[] = [
    [0.3, -3, -0.02],
    [2, -0.3, -0.02],
    [3.7, -2, -0.02],
    [4.7, -4, -0.02],
    [2.5, -5.7, -0.02],
  ];
  const foam = withScene(island, (s) => {
    s.setLight(12, 0);
    s.look([3, -6.5, 9], [3, -3, -0.02]);
    s.setWaterEffect(true);
    s.setWaterTime(3);
    const measure = () => ({
      sides: Object.fromEntries(
        Object.entries(sides).map(([k, v]) => [k, sums(drawAndRead(s, v))]),
      ),
      away: drawAndRead(s, away).map(rgb),
    });
    const withFoam = measure();
    waterUniforms.waterFoamOpacity.value = 0;
    const without = measure();
    waterUniforms.waterFoamOpacity.value = 0.5;
    return { withFoam, without };
  });
  return { times, foam };
}

/** The brightness west and east of a wall at 6 and at 18. */
function shadowCheck(): Record<string, { west: number; east: number }> {
  const r = startRenderer();
  const slabs: Slab[] = [floor('c', 9, 9, 0)];
  for (const top of [1, 2, 3])
    slabs.push({
      top,
      rows: Array.from({ length: 9 }, (_, y) => (y === 4 ? '    T    ' : '         ')),
    });
  const result: Record<string, { west: number; east: number }> = {};
  withScene({ slabs, area: { x: 0, y: 0, columns: 9, rows: 9 }, empty: 'void' }, (s) => {
    s.setShadows(r, true);
    s.look([4, -10, 14], [4, -4, 0]);
    for (const hour of [6, 18]) {
      s.setLight(hour, 0);
      const [west, east] = drawAndRead(s, [
        [2, -4, 0],
        [6, -4, 0],
      ]).map((p) => p[0] + p[1] + p[2]);
      result[hour] = { west, east };
    }
    s.setShadows(r, false);
  });
  return result;
}

/** Tech dots, a beach's wave and a planter's band against stock boxes in the colours they should show. */
function looksCheck(): Comparison[] {
  const r = startRenderer();
  r.shadowMap.enabled = false;
  const slabs: Slab[] = [{ top: 1, rows: ['T s H'] }];
  const level: LevelSpec = { slabs, area: { x: 0, y: 0, columns: 5, rows: 1 }, empty: 'void' };
  const top = (x: number, u: number, v: number): Vec3 => [x - 0.5 + u, -0.5 + v, 1];
  const south = (x: number, up: number, across: number): Vec3 => [x - 0.5 + across, -0.5, up];
  const sixth = [1 / 6, 1 / 2, 5 / 6];
  const dots = sixth.flatMap((u) => sixth.map((v) => top(0, u, v)));
  const sideDots = sixth.flatMap((u) => sixth.map((v) => south(0, u, v)));
  const probes: { label: string; point: Vec3; reference: [Color, Color]; close?: boolean }[] = [];
  const tech = sceneLookColors.tech;
  const beach = sceneLookColors.beach;
  const planter = sceneLookColors.planter;
  dots.forEach((p, i) =>
    probes.push({
      label: `tech top dot ${i}`,
      point: p,
      reference: [linearColor(tech.topColor, 0.78), linearColor(tech.sideColor, 0.78)],
    }),
  );
  sideDots.forEach((p, i) =>
    probes.push({
      label: `tech south dot ${i}`,
      point: p,
      reference: [linearColor(tech.topColor, 0.78), linearColor(tech.sideColor, 0.78)],
    }),
  );
  probes.push({
    label: 'tech between dots',
    point: top(0, 1 / 3, 1 / 3),
    reference: [linearColor(tech.topColor), linearColor(tech.sideColor)],
  });
  // The wave line is 0.045 wide: seen close, so that a pixel lies on its middle.
  probes.push({
    label: 'beach wave',
    point: top(2, 0.5, 0.44),
    reference: [linearColor(beach.topColor, 0.82), linearColor(beach.sideColor)],
    close: true,
  });
  probes.push({
    label: 'beach off the wave',
    point: top(2, 0.5, 0.75),
    reference: [linearColor(beach.topColor), linearColor(beach.sideColor)],
    close: true,
  });
  probes.push({
    label: 'beach side',
    point: south(2, 0.44, 0.5),
    reference: [linearColor(beach.topColor), linearColor(beach.sideColor)],
  });
  probes.push({
    label: 'planter top fifth',
    point: south(4, 0.9, 0.5),
    reference: [linearColor(planter.topColor), linearColor(planter.band!.color)],
  });
  probes.push({
    label: 'planter side',
    point: south(4, 0.5, 0.5),
    reference: [linearColor(planter.topColor), linearColor(planter.sideColor)],
  });
  probes.push({
    label: 'planter top',
    point: top(4, 0.5, 0.5),
    reference: [linearColor(planter.topColor), linearColor(planter.sideColor)],
  });
  return withScene(level, (s) => {
    s.setLight(16.5, 0);
    s.ground.visible = false;
    s.edges.lines.visible = false;
    s.grid.lines.visible = false;
    const pose = (close: boolean) =>
      close ? s.look([2, -1.2, 2.6], [2, -0.06, 1]) : s.look([2, -7, 6], [2, 0, 0.5]);
    const actual = probes.map((p) => {
      pose(p.close ?? false);
      return rgb(drawAndRead(s, [p.point])[0]);
    });
    s.blocks.mesh.visible = false;
    const expected = probes.map((p) => {
      pose(p.close ?? false);
      const box = stockBox([Math.round(p.point[0]), 0, 0.5], p.reference[0], p.reference[1]);
      s.scene.add(box);
      const [pixel] = drawAndRead(s, [p.point]);
      disposeObject(box);
      return rgb(pixel);
    });
    return probes.map((p, i) => ({ label: p.label, actual: actual[i], expected: expected[i] }));
  });
}

/** A level holding every object kind on floors and water, with currents. */
function everyKindLevel(): LevelSpec {
  const objects: LevelObject[] = [];
  OBJECT_KINDS.forEach((kind, i) => {
    const colors = colorsOf(kind);
    const x = i % 9;
    const y = Math.floor(i / 9);
    const onWater = kind === 'lily-pad' || kind === 'current';
    objects.push({
      kind,
      x,
      y: onWater ? 5 : y,
      z: 0,
      facing: 'east',
      ...(colors.length > 0 ? { color: colors[0] } : {}),
    } as LevelObject);
  });
  objects.push({ kind: 'current', x: 2, y: 5, z: 0, facing: 'east' } as LevelObject);
  const rows = Array.from({ length: 7 }, (_, y) => (y < 4 ? 'ccccccccc' : '         '));
  return {
    slabs: [
      { top: 0, rows },
      { top: 1, rows: ['T  H  C  ', ...rows.slice(1).map(() => '         ')] },
    ],
    area: { x: 0, y: 0, columns: 9, rows: 7 },
    empty: 'water',
    objects,
  };
}

/** Every material, shadows on and off, instanced and plain: the console's messages and the programs made. */
function compileCheck() {
  const r = startRenderer();
  const before = messages.length;
  const counts: Record<string, number> = {};
  withScene(everyKindLevel(), (s) => {
    const carried = new InstancedShapes(unitBox(), carriedMaterial(), 'carried');
    const batch = instanceBatch();
    pushInstance(batch, {
      center: [1, -1, 2],
      size: [1, 1, 1],
      yaw: 0,
      top: [1, 0, 0],
      side: [0, 1, 0],
    });
    carried.set(batch);
    const plainBlock = new Mesh(unitBox(), blockMaterial());
    const plainGround = new Mesh(unitBox(), groundMaterial());
    plainBlock.position.set(3, -2, 3);
    plainGround.position.set(5, -2, 3);
    s.scene.add(carried.mesh, plainBlock, plainGround);
    s.look([4, -12, 10], [4, -3, 0]);
    s.setLight(16.5, 40);
    for (const shadows of [true, false]) {
      s.setShadows(r, shadows);
      for (const effect of [true, false]) {
        s.setWaterEffect(effect);
        drawAndRead(s, [[4, -3, 0]]);
      }
    }
    s.setShadows(r, true);
    s.setWaterEffect(true);
    drawAndRead(s, [[4, -3, 0]]);
    counts['settled'] = r.info.programs!.length;
    s.setLight(7.25, 85);
    drawAndRead(s, [[4, -3, 0]]);
    counts['hour and fog'] = r.info.programs!.length;
    s.setTheme('dark');
    drawAndRead(s, [[4, -3, 0]]);
    counts['theme'] = r.info.programs!.length;
    s.setWaterTime(12.5);
    drawAndRead(s, [[4, -3, 0]]);
    counts['water time'] = r.info.programs!.length;
    s.setTheme('light');
    carried.dispose();
    (carried.mesh.material as MeshLambertMaterial).dispose();
    disposeObject(plainBlock);
    disposeObject(plainGround);
  });
  return { messages: messages.slice(before), counts };
}

/** GPU memory and live buffers before, after ten growths and every dispose. */
function memoryCheck() {
  const r = startRenderer();
  r.shadowMap.enabled = true;
  const empty = new LevelScene();
  const measure = () => {
    r.render(empty.scene, empty.camera);
    finishDrawing();
    return {
      geometries: r.info.memory.geometries,
      textures: r.info.memory.textures,
      buffers: bufferCounts.created - bufferCounts.deleted,
    };
  };
  const start = measure();
  withScene(everyKindLevel(), (s) => {
    s.setShadows(r, true);
    s.setLight(12, 30);
    s.look([4, -12, 10], [4, -3, 0]);
    drawAndRead(s, [[4, -3, 0]]);
    const shapes = new InstancedShapes(unitBox(), blockMaterial(), 'growing');
    s.scene.add(shapes.mesh);
    let growths = 0;
    for (let count = 1; growths < 10; count = shapes.capacity + 1) {
      const batch = instanceBatch(count);
      for (let i = 0; i < count; i++)
        pushInstance(batch, {
          center: [i % 50, -Math.floor(i / 50), 3],
          size: [0.5, 0.5, 0.5],
          yaw: 0,
          top: [1, 1, 1],
          side: [0.5, 0.5, 0.5],
        });
      const room = shapes.capacity;
      shapes.set(batch);
      if (shapes.capacity !== room) growths++;
      drawAndRead(s, [[4, -3, 0]]);
    }
    shapes.dispose();
    (shapes.mesh.material as MeshLambertMaterial).dispose();
  });
  const end = measure();
  empty.dispose();
  return { start, end };
}

const harness = {
  messages: () => [...messages],
  webgl2: () => startRenderer().capabilities.isWebGL2,
  stockBoxCheck,
  fogCheck,
  groundCheck,
  waterCheck,
  shadowCheck,
  looksCheck,
  compileCheck,
  memoryCheck,
};

declare global {
  interface Window {
    __harness__: typeof harness;
  }
}
window.__harness__ = harness;
