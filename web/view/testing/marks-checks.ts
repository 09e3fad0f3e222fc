/**
 * Rendering checks of the marks drawn over the level (outlines, overlays,
 * guides, ghosts, the undo ripple), loaded into the rendering test page after
 * its own checks. Each answers plain numbers for the test to judge.
 */
import {
  BoxGeometry,
  Color,
  DataTexture,
  Mesh,
  MeshBasicMaterial,
  NearestFilter,
  PerspectiveCamera,
  PlaneGeometry,
  Scene,
  Vector3,
  Vector4,
  type WebGLRenderer,
} from 'three';

import type { LevelObject, Slab } from '../../levels/rules';
import { OBJECT_KINDS, colorsOf } from '../../levels/rules';
import { rawChannels } from '../colors';
import { GhostSet } from '../marks/ghosts';
import { GuideLines, GUIDE_COLOR } from '../marks/guide-lines';
import { guideSegments, objectGuideBox } from '../marks/guides';
import { OutlinePass, OCCLUDER_LAYER, type OutlineSelection } from '../marks/outline-pass';
import type { CellsTarget } from '../marks/outline-mask';
import {
  OverlayMeshes,
  overlayGeometry,
  overlayLineMaterial,
  overlayMaterial,
} from '../marks/overlay';
import { UndoRipple } from '../marks/undo-ripple';
import { placeObjects } from '../meshes/objects';
import { sceneModel } from '../meshes/scene-model';
import type { Vec3 } from '../sun';
import { SIZE, bufferCounts, finishDrawing, startRenderer } from './harness';
import { BACKDROPS, LevelScene, type LevelSpec } from './level-scene';

export const GOLD = '#f2d16b';
export const DARK = '#3b2c00';
type Rgb3 = [number, number, number];

/** Every pixel of the drawing buffer, bottom row first, read right after drawing. */
function readAll(r: WebGLRenderer): Uint8Array {
  const gl = r.getContext();
  const w = gl.drawingBufferWidth;
  const h = gl.drawingBufferHeight;
  const out = new Uint8Array(w * h * 4);
  gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, out);
  return out;
}
const pixelOf = (all: Uint8Array, width: number, x: number, y: number): Rgb3 => {
  const o = (y * width + x) * 4;
  return [all[o], all[o + 1], all[o + 2]];
};

function withLevel<T>(level: LevelSpec, run: (s: LevelScene) => T): T {
  const s = new LevelScene();
  s.setLevel(level);
  // The view draws blocks and objects as occluders too.
  s.blocks.mesh.layers.enable(OCCLUDER_LAYER);
  for (const o of Object.values(s.objects)) o.mesh.layers.enable(OCCLUDER_LAYER);
  try {
    return run(s);
  } finally {
    s.dispose();
  }
}

/** Looking straight down at (x, y, z) from `height` above it. */
function lookDown(s: LevelScene, at: Vec3, height: number): void {
  s.camera.up.set(0, 1, 0);
  s.look([at[0], at[1], at[2] + height], at);
}

const cells = (
  model: LevelScene['model'],
  list: { x: number; y: number }[],
  top: number,
): CellsTarget => ({
  cells: list,
  area: model!.area,
  top,
  solid: (x, y, t) => model!.voxels.has(x, y, t),
});

const mix = (a: readonly number[], b: readonly number[], t: number) =>
  a.map((v, i) => v + (b[i] - v) * t);
const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

/** The band and rim the outline should draw at a distance d from the silhouette, over a plain pixel. */
function expectedOutline(
  plain: readonly number[],
  d: number,
  ratio: number,
  hover = false,
): number[] {
  const gold = rawChannels(GOLD).map((c) => c * 255);
  const dark = rawChannels(DARK).map((c) => c * 255);
  if (hover) {
    const a = 0.5 * clamp01(3 * ratio + 0.5 - d);
    return mix(plain, gold, a);
  }
  const a = clamp01(4.5 * ratio + 0.5 - d);
  const color = mix(dark, gold, clamp01(3 * ratio + 0.5 - d));
  return mix(plain, color, a);
}

export interface Row {
  label: string;
  actual: number[];
  expected: number[];
}

/**
 * A selected block seen from above at ratio 1 and 2: the pixels east of its
 * silhouette along its middle row, against the band, the rim and the plain frame.
 */
function outlineBandCheck(): Row[] {
  const r = startRenderer();
  r.shadowMap.enabled = false;
  const rows: Row[] = [];
  const level: LevelSpec = {
    slabs: [{ top: 1, rows: ['H'] }],
    area: { x: 0, y: 0, columns: 1, rows: 1 },
    empty: 'void',
  };
  for (const ratio of [1, 2]) {
    r.setPixelRatio(ratio);
    r.setSize(SIZE / ratio, SIZE / ratio, false);
    withLevel(level, (s) => {
      s.ground.visible = false;
      s.setLight(16.5, 0);
      // 20 drawing pixels per unit at the block's top, so its east edge lies on a pixel border.
      const perUnit = 20;
      const height = SIZE / 2 / (Math.tan((17.5 * Math.PI) / 180) * perUnit);
      lookDown(s, [0, 0, 1], height);
      const pass = new OutlinePass();
      try {
        r.render(s.scene, s.camera);
        const plain = readAll(r);
        pass.set(
          { selected: cells(s.model, [{ x: 0, y: 0 }], 1), hover: null },
          s.camera.position.toArray() as Vec3,
        );
        r.render(s.scene, s.camera);
        pass.render(r, s.scene, s.camera, GOLD, DARK);
        const drawn = readAll(r);
        const edge = SIZE / 2 + perUnit / 2;
        const y = SIZE / 2;
        for (let d = 0; d <= 4.5 * ratio + 3; d++) {
          const x = edge - 1 + d;
          rows.push({
            label: `ratio ${ratio}, ${d} px out`,
            actual: pixelOf(drawn, SIZE, x, y),
            expected:
              d === 0
                ? pixelOf(plain, SIZE, x, y)
                : expectedOutline(pixelOf(plain, SIZE, x, y), d, ratio),
          });
        }
      } finally {
        pass.dispose();
      }
    });
  }
  r.setPixelRatio(1);
  r.setSize(SIZE, SIZE, false);
  return rows;
}

/**
 * A block seen from the south behind a wall that covers the view's left half:
 * its west band falls on the wall and stays hidden, its east band shows.
 */
function outlineCoverCheck(): { hidden: Row[]; shown: Row[] } {
  const r = startRenderer();
  r.shadowMap.enabled = false;
  const slabs: Slab[] = [
    { top: 1, rows: ['', '', '', 'HHH'] },
    { top: 2, rows: ['', '   H', '', 'HHH'] },
  ];
  return withLevel({ slabs, area: { x: 0, y: 0, columns: 5, rows: 5 }, empty: 'void' }, (s) => {
    s.ground.visible = false;
    s.setLight(16.5, 0);
    s.look([2.5, -8, 1.5], [2.5, 0, 1.5]);
    const pass = new OutlinePass();
    try {
      r.render(s.scene, s.camera);
      const plain = readAll(r);
      pass.set(
        { selected: cells(s.model, [{ x: 3, y: 1 }], 2), hover: null },
        s.camera.position.toArray() as Vec3,
      );
      r.render(s.scene, s.camera);
      pass.render(r, s.scene, s.camera, GOLD, DARK);
      const drawn = readAll(r);
      // The block's face spans x 2.5 … 3.5 at y −1.5; project its east edge.
      const east = new Vector3(3.5, -1.5, 1.5).project(s.camera);
      const eastPixel = ((east.x + 1) / 2) * SIZE;
      const y = SIZE / 2;
      const hidden: Row[] = [];
      const shown: Row[] = [];
      for (let d = 1; d <= 4; d++) {
        const x = SIZE / 2 - d;
        hidden.push({
          label: `west ${d}`,
          actual: pixelOf(drawn, SIZE, x, y),
          expected: pixelOf(plain, SIZE, x, y),
        });
      }
      // Two pixels in, whatever the edge's fraction, is gold.
      const x = Math.floor(eastPixel + 1.5);
      shown.push({
        label: 'east band',
        actual: pixelOf(drawn, SIZE, x, y),
        expected: rawChannels(GOLD).map((c) => c * 255),
      });
      return { hidden, shown };
    } finally {
      pass.dispose();
    }
  });
}

/** Two blocks side by side seen from above: selected on the left, hovered on the right. */
function outlineHoverCheck(): { hover: Row[]; meet: Row[]; hoverAlone: number[][] } {
  const r = startRenderer();
  r.shadowMap.enabled = false;
  const level: LevelSpec = {
    slabs: [{ top: 1, rows: ['HH'] }],
    area: { x: 0, y: 0, columns: 2, rows: 1 },
    empty: 'void',
  };
  return withLevel(level, (s) => {
    s.ground.visible = false;
    s.setLight(16.5, 0);
    const perUnit = 20;
    lookDown(s, [0.5, 0, 1], SIZE / 2 / (Math.tan((17.5 * Math.PI) / 180) * perUnit));
    const camera = s.camera.position.toArray() as Vec3;
    const pass = new OutlinePass();
    const frame = (targets: OutlineSelection) => {
      pass.set(targets, camera);
      r.render(s.scene, s.camera);
      pass.render(r, s.scene, s.camera, GOLD, DARK);
      return readAll(r);
    };
    try {
      r.render(s.scene, s.camera);
      const plain = readAll(r);
      const left = cells(s.model, [{ x: 0, y: 0 }], 1);
      const right = cells(s.model, [{ x: 1, y: 0 }], 1);
      const selectedOnly = frame({ selected: left, hover: null });
      const hoverOnly = frame({ selected: null, hover: right });
      const both = frame({ selected: left, hover: right });
      // East of the hovered block (its edge at 148), along the middle row.
      const hover: Row[] = [];
      for (let d = 1; d <= 5; d++) {
        const x = 147 + d;
        hover.push({
          label: `hover ${d} px out`,
          actual: pixelOf(hoverOnly, SIZE, x, 128),
          expected: expectedOutline(pixelOf(plain, SIZE, x, 128), d, 1, true),
        });
      }
      // North of the seam, within the selection's full band: the selection alone shows.
      const meet: Row[] = [];
      const hoverAlone: number[][] = [];
      for (let d = 1; d <= 4; d++) {
        const y = 137 + d;
        meet.push({
          label: `meet ${d}`,
          actual: pixelOf(both, SIZE, 127, y),
          expected: pixelOf(selectedOnly, SIZE, 127, y),
        });
        hoverAlone.push(pixelOf(hoverOnly, SIZE, 127, y));
      }
      return { hover, meet, hoverAlone };
    } finally {
      pass.dispose();
    }
  });
}

/** The renderer's and scene's settings before and after an outline pass, also one whose drawing throws. */
function outlineStateCheck() {
  const r = startRenderer();
  r.shadowMap.enabled = false;
  const level: LevelSpec = {
    slabs: [{ top: 1, rows: ['H'] }],
    area: { x: 0, y: 0, columns: 1, rows: 1 },
    empty: 'void',
  };
  return withLevel(level, (s) => {
    s.setLight(16.5, 0);
    s.look([0, -6, 5], [0, 0, 0.5]);
    const pass = new OutlinePass();
    const bomb = new Mesh(new BoxGeometry(0.2, 0.2, 0.2), new MeshBasicMaterial());
    bomb.layers.set(OCCLUDER_LAYER);
    bomb.frustumCulled = false;
    const settings = () => ({
      clearColor: r.getClearColor(new Color()).getHexString(),
      clearAlpha: r.getClearAlpha(),
      autoClear: r.autoClear,
      scissor: r.getScissor(new Vector4()).toArray(),
      scissorTest: r.getScissorTest(),
      background: (s.scene.background as Color).getHexString(),
      override: s.scene.overrideMaterial === null,
      layers: s.camera.layers.mask,
      target: r.getRenderTarget() === null,
    });
    try {
      r.setClearColor(0x336699, 0.25);
      r.setScissor(3, 4, 50, 60);
      r.setScissorTest(false);
      const before = settings();
      pass.set(
        { selected: cells(s.model, [{ x: 0, y: 0 }], 1), hover: null },
        s.camera.position.toArray() as Vec3,
      );
      r.render(s.scene, s.camera);
      pass.render(r, s.scene, s.camera, GOLD, DARK);
      const afterDrawing = settings();
      const clean = readAll(r);
      s.scene.add(bomb);
      bomb.onBeforeRender = () => {
        throw new Error('a draw that fails');
      };
      let threw = '';
      r.render(s.scene, s.camera);
      try {
        pass.render(r, s.scene, s.camera, GOLD, DARK);
      } catch (e) {
        threw = String(e);
      }
      const afterThrow = settings();
      bomb.removeFromParent();
      r.render(s.scene, s.camera);
      pass.render(r, s.scene, s.camera, GOLD, DARK);
      const next = readAll(r);
      let differing = 0;
      for (let i = 0; i < clean.length; i++) if (Math.abs(clean[i] - next[i]) > 2) differing++;
      r.setClearColor(0x000000, 1);
      return { before, afterDrawing, afterThrow, threw, differing };
    } finally {
      pass.dispose();
      bomb.geometry.dispose();
      bomb.material.dispose();
    }
  });
}

/** Without float render targets: no outline, one warning however many frames, and the frame left as drawn. */
function outlineWithoutFloatCheck() {
  const r = startRenderer();
  r.shadowMap.enabled = false;
  const level: LevelSpec = {
    slabs: [{ top: 1, rows: ['H'] }],
    area: { x: 0, y: 0, columns: 1, rows: 1 },
    empty: 'void',
  };
  return withLevel(level, (s) => {
    s.setLight(16.5, 0);
    s.look([0, -6, 5], [0, 0, 0.5]);
    const pass = new OutlinePass();
    const has = r.extensions.has.bind(r.extensions);
    const warn = console.warn;
    const warnings: string[] = [];
    r.extensions.has = (name: string) => name !== 'EXT_color_buffer_float' && has(name);
    console.warn = (...args: unknown[]) => warnings.push(args.map(String).join(' '));
    try {
      r.render(s.scene, s.camera);
      const plain = readAll(r);
      pass.set(
        { selected: cells(s.model, [{ x: 0, y: 0 }], 1), hover: null },
        s.camera.position.toArray() as Vec3,
      );
      let differing = 0;
      for (let frame = 0; frame < 3; frame++) {
        r.render(s.scene, s.camera);
        pass.render(r, s.scene, s.camera, GOLD, DARK);
        const drawn = readAll(r);
        for (let i = 0; i < plain.length; i++) if (Math.abs(plain[i] - drawn[i]) > 2) differing++;
      }
      return { warnings, differing };
    } finally {
      r.extensions.has = has;
      console.warn = warn;
      pass.dispose();
    }
  });
}

/** A guide across the view from above, near and beyond the fade, against the backdrop. */
function guideCheck(): { near: Row[]; far: Row[] } {
  const r = startRenderer();
  r.shadowMap.enabled = false;
  const backdrop = rawChannels(BACKDROPS.light).map((c) => c * 255);
  const half = mix(
    backdrop,
    GUIDE_COLOR.map((c) => c * 255),
    0.5,
  );
  return withLevel({ slabs: [], area: { x: 0, y: 0, columns: 1, rows: 1 }, empty: 'void' }, (s) => {
    s.ground.visible = false;
    // A fit distance of 8: the fade runs from 12 to 32.
    s.setFade(12, 32);
    const guides = new GuideLines();
    s.scene.add(guides.mesh);
    guides.set([{ a: [-5000, 0, 0], b: [5000, 0, 0] }]);
    const rowsAt = (height: number): Row[] => {
      lookDown(s, [0, 0, 0], height);
      guides.pose(SIZE, SIZE, 1, s.camera.near, s.camera.far);
      r.render(s.scene, s.camera);
      const all = readAll(r);
      return [125, 126, 127, 128, 129, 130].flatMap((y) =>
        [10, 128, 240].map((x) => ({
          label: `${height} up, row ${y}, column ${x}`,
          actual: pixelOf(all, SIZE, x, y),
          expected: height < 12 && (y === 127 || y === 128) ? half : backdrop,
        })),
      );
    };
    try {
      return { near: rowsAt(10), far: rowsAt(40) };
    } finally {
      s.setFade(30, 80);
      guides.dispose();
    }
  });
}

/** Two ghost blocks side by side, filled after a growth: through the nearer one's front, nothing of the other shows. */
function ghostCheck(): Row[] {
  const r = startRenderer();
  r.shadowMap.enabled = false;
  const area = { x: 0, y: 0, columns: 12, rows: 12 };
  const row = (cells: string, at: number) =>
    Array.from({ length: 12 }, (_, y) => (y === at ? cells : ''));
  const one = sceneModel([{ top: 1, rows: row('      c', 6) }], area, 'void');
  // The pair, and far behind them (top 9) enough blocks that the ghost's buffers grow.
  const many = sceneModel(
    [
      { top: 1, rows: row('      cc', 6) },
      { top: 9, rows: Array.from({ length: 12 }, (_, y) => (y < 6 ? 'cccccccccccc' : '')) },
    ],
    area,
    'void',
  );
  return withLevel({ slabs: [], area, empty: 'void' }, (s) => {
    s.ground.visible = false;
    s.setLight(16.5, 0);
    // From the south-west, looking at the first block's south face.
    s.look([3, -12, 2.5], [6, -6, 0.5]);
    const ghosts = new GhostSet();
    s.scene.add(...ghosts.objects);
    try {
      const probes: Vec3[] = [
        [6.3, -6.5, 0.5],
        [6.1, -6.5, 0.3],
        [6.4, -6.5, 0.7],
      ];
      const read = () => {
        r.render(s.scene, s.camera);
        const all = readAll(r);
        return probes.map((p) => {
          const v = new Vector3(...p).project(s.camera);
          return pixelOf(
            all,
            SIZE,
            Math.floor(((v.x + 1) / 2) * SIZE),
            Math.floor(((v.y + 1) / 2) * SIZE),
          );
        });
      };
      ghosts.setBlocks(one);
      const single = read();
      ghosts.setBlocks(many);
      const pair = read();
      return probes.map((_, i) => ({ label: `probe ${i}`, actual: pair[i], expected: single[i] }));
    } finally {
      ghosts.dispose();
    }
  });
}

/** Random greys in 4-pixel squares, drawn plain, rippled, after the ripple's end, and after a ripple whose draw throws. */
function rippleCheck() {
  const r = startRenderer();
  const scene = new Scene();
  scene.background = new Color(0.5, 0.5, 0.5);
  const side = 64;
  const texels = new Uint8Array(side * side * 4);
  let seed = 7;
  for (let i = 0; i < side * side; i++) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    const x = i % side;
    const y = Math.floor(i / side);
    // The middle stays one grey, so that only the ripple's movement could change it.
    const middle = Math.abs(x - side / 2 + 0.5) < 6 && Math.abs(y - side / 2 + 0.5) < 6;
    const grey = middle ? 128 : 24 + (seed % 208);
    texels.set([grey, grey, grey, 255], i * 4);
  }
  const picture = new DataTexture(texels, side, side);
  picture.magFilter = picture.minFilter = NearestFilter;
  picture.needsUpdate = true;
  const geometry = new PlaneGeometry(16.2, 16.2);
  const material = new MeshBasicMaterial({ map: picture, toneMapped: false });
  scene.add(new Mesh(geometry, material));
  const camera = new PerspectiveCamera(35, 1, 0.2, 500);
  camera.position.set(0, 0, 25);
  camera.lookAt(0, 0, 0);
  camera.updateProjectionMatrix();
  const ripple = new UndoRipple();
  const middle = { x: 0.5, y: 0.5 };
  const edgePixels = Array.from({ length: 32 }, (_, i) => [
    3 + ((i * 37) % 250),
    i % 2 === 0 ? 4 : 251,
  ]);
  try {
    r.render(scene, camera);
    const plain = readAll(r);
    ripple.start(false);
    r.render(scene, camera);
    const drew = ripple.render(r, camera, 1000, middle);
    const rippled = readAll(r);
    r.render(scene, camera);
    const ended = ripple.render(r, camera, 1335, middle);
    const after = readAll(r);
    const centre = (all: Uint8Array) => pixelOf(all, SIZE, SIZE / 2, SIZE / 2);
    const moved = edgePixels.filter(([x, y]) => {
      const a = pixelOf(plain, SIZE, x, y);
      const b = pixelOf(rippled, SIZE, x, y);
      return a.some((v, i) => Math.abs(v - b[i]) > 8);
    }).length;
    let afterDiffering = 0;
    for (let i = 0; i < plain.length; i++) if (Math.abs(plain[i] - after[i]) > 2) afterDiffering++;

    // A ripple whose draw fails leaves the next frame clean.
    ripple.start(false);
    const render = r.render;
    r.render = function (this: WebGLRenderer, object, cam) {
      if (object !== scene) throw new Error('a draw that fails');
      return render.call(this, object, cam);
    };
    r.render(scene, camera);
    let threw = '';
    try {
      ripple.render(r, camera, 2000, middle);
    } catch (e) {
      threw = String(e);
    }
    r.render = render;
    const autoClear = r.autoClear;
    r.render(scene, camera);
    const next = readAll(r);
    let nextDiffering = 0;
    for (let i = 0; i < plain.length; i++) if (Math.abs(plain[i] - next[i]) > 2) nextDiffering++;
    return {
      drew,
      ended,
      middle: { plain: centre(plain), rippled: centre(rippled) },
      moved,
      of: edgePixels.length,
      afterDiffering,
      threw,
      autoClear,
      nextDiffering,
    };
  } finally {
    ripple.dispose();
    geometry.dispose();
    material.dispose();
    picture.dispose();
  }
}

/** Every object kind, as placed objects on a floor. */
function everyKind(): { level: LevelSpec; objects: LevelObject[] } {
  const objects: LevelObject[] = OBJECT_KINDS.map((kind, i) => {
    const colors = colorsOf(kind);
    return {
      kind,
      x: i % 9,
      y: Math.floor(i / 9),
      z: 0,
      facing: 'east',
      ...(colors.length > 0 ? { color: colors[0] } : {}),
    } as LevelObject;
  });
  const rows = Array.from({ length: 4 }, () => 'ccccccccc');
  return {
    level: {
      slabs: [
        { top: 0, rows },
        { top: 1, rows: ['T  H  C  '] },
      ],
      area: { x: 0, y: 0, columns: 9, rows: 4 },
      empty: 'void',
      objects,
    },
    objects,
  };
}

/** Every mark at once: the outline of objects of every kind and of cells, overlays, guides, ghosts and a ripple. */
function drawEveryMark(s: LevelScene, r: WebGLRenderer) {
  const { objects } = everyKind();
  const placed = placeObjects(objects, s.model!);
  const pass = new OutlinePass();
  const overlay = new OverlayMeshes(overlayMaterial(), overlayLineMaterial());
  const guides = new GuideLines();
  const ghosts = new GhostSet();
  const ripple = new UndoRipple();
  s.scene.add(overlay.mesh, overlay.lines, guides.mesh, ...ghosts.objects);
  overlay.set(
    overlayGeometry(
      {
        hover: { cell: { x: 1, y: 1 }, top: 0, face: 'top' },
        selection: { rect: { x: 0, y: 0, columns: 3, rows: 2 }, surface: () => 0, z: 0 },
        preview: {
          blocks: [{ cell: { x: 4, y: 2 }, top: 1, look: 'tech' }],
          clears: [{ cell: { x: 5, y: 2 }, z: 1, height: 2 }],
        },
        snap: { blocked: [{ x: 6, y: 3 }], surface: 1 },
      },
      s.model!.area,
      { dark: DARK, surface: '#ffffff' },
    ),
  );
  const model = s.model!;
  guides.set(
    guideSegments(objectGuideBox(placed[0]), {
      voxels: model.voxels,
      area: model.area,
      base: -1,
      water: null,
    }),
  );
  ghosts.setObjects(
    placeObjects(
      objects.map((o) => ({ ...o, y: o.y + 4 })),
      model,
    ),
  );
  ghosts.setBlocks(sceneModel([{ top: 2, rows: ['', '', 'TTcs'] }], model.area, 'void'));
  const cameraAt = s.camera.position.toArray() as Vec3;
  pass.set(
    {
      selected: [
        ...placed,
        cells(
          model,
          [
            { x: 0, y: 0 },
            { x: 1, y: 0 },
          ],
          0,
        ),
      ],
      hover: placed[3],
    },
    cameraAt,
  );
  const frame = (now: number) => {
    guides.pose(SIZE, SIZE, 1, s.camera.near, s.camera.far);
    r.render(s.scene, s.camera);
    pass.render(r, s.scene, s.camera, GOLD, DARK);
    ripple.render(r, s.camera, now, { x: 0.5, y: 0.5 });
    finishDrawing();
  };
  ripple.start(false);
  return {
    frame,
    recompile: () => ghosts.recompile(),
    dispose: () => {
      pass.dispose();
      overlay.dispose();
      (overlay.mesh.material as MeshBasicMaterial).dispose();
      (overlay.lines.material as MeshBasicMaterial).dispose();
      guides.dispose();
      ghosts.dispose();
      ripple.dispose();
    },
  };
}

/** The marks' materials, shadows on and off: the console's messages while they compile and draw. */
function marksCompileCheck(): string[] {
  const r = startRenderer();
  const before = (window.__harness__.messages() as string[]).length;
  withLevel(everyKind().level, (s) => {
    s.look([4, -12, 10], [4, -3, 0]);
    s.setLight(16.5, 30);
    const marks = drawEveryMark(s, r);
    try {
      for (const shadows of [true, false]) {
        s.setShadows(r, shadows);
        marks.recompile();
        marks.frame(1000);
      }
    } finally {
      marks.dispose();
    }
  });
  r.shadowMap.enabled = false;
  return (window.__harness__.messages() as string[]).slice(before);
}

/** GPU memory and live buffers before the marks are made and after they are drawn and disposed. */
function marksMemoryCheck() {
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
  withLevel(everyKind().level, (s) => {
    s.look([4, -12, 10], [4, -3, 0]);
    s.setLight(12, 0);
    const marks = drawEveryMark(s, r);
    try {
      marks.frame(1000);
      marks.frame(1050);
    } finally {
      marks.dispose();
    }
  });
  const end = measure();
  empty.dispose();
  r.shadowMap.enabled = false;
  return { start, end };
}

const marks = {
  outlineBandCheck,
  outlineCoverCheck,
  outlineHoverCheck,
  outlineStateCheck,
  outlineWithoutFloatCheck,
  guideCheck,
  ghostCheck,
  rippleCheck,
  marksCompileCheck,
  marksMemoryCheck,
};

declare global {
  interface Window {
    __marks__: typeof marks;
  }
}
window.__marks__ = marks;
