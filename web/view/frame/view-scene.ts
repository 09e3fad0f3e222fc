/**
 * The level view's three.js scene: every part added once, with its name,
 * draw order, render layer and shadow role, and changed by the frame steps
 * through `FrameScene`.
 */
import {
  Color,
  Group,
  Mesh,
  PlaneGeometry,
  Scene,
  Vector2,
  type Material,
  type MeshLambertMaterial,
  type MeshStandardMaterial,
  type PerspectiveCamera,
  type WebGLRenderer,
} from 'three';

import type { PathCell } from '../../editor/edits/public-api';
import type { LevelObject } from '../../levels/rules';
import { toLinear } from '../colors';
import type { LevelBounds, ViewArea } from '../level-bounds';
import {
  aimFillLight,
  aimSunLight,
  disposeLights,
  makeFillLight,
  makeSky,
  makeSunLight,
} from '../lights/lights';
import { GHOST_OPACITY, GhostSet, GHOST_PREFIX } from '../marks/ghosts';
import { GuideLines } from '../marks/guide-lines';
import { skippedBlocks, type GuideTarget } from '../marks/guide-target';
import { guideSegments } from '../marks/guides';
import { OCCLUDER_LAYER, OutlinePass, type OutlineSelection } from '../marks/outline-pass';
import {
  OverlayMeshes,
  SELECTION_GOLD,
  overlayGeometry,
  overlayLineMaterial,
  overlayMaterial,
  type OverlayMarks,
} from '../marks/overlay';
import { UndoRipple } from '../marks/undo-ripple';
import { instanceBatch, lineBatch } from '../meshes/batches';
import { beltBends, beltGeometry, beltMaterial, setBeltTime } from '../meshes/belts';
import { blockEdgeLines, blockInstances, topGridLines, type EdgeRuns } from '../meshes/blocks';
import { InstancedShapes } from '../meshes/instanced-shapes';
import { LineShapes } from '../meshes/line-shapes';
import {
  GROUND_HEIGHT,
  blockMaterial,
  carriedMaterial,
  faintMaterial,
  gridMaterial,
  groundMaterial,
  lineMaterial,
  translucentMaterial,
} from '../meshes/materials';
import { objectBatches, type ShapeBatchName } from '../meshes/object-batches';
import type { PartForm } from '../meshes/object-parts';
import { placeObjects, type PlacedObject } from '../meshes/objects';
import { WATER_HEIGHT, type SceneModel } from '../meshes/scene-model';
import { shapeFor } from '../meshes/shapes';
import { setBaseColors } from '../shaders/base';
import { setHeightFog } from '../shaders/height-fog';
import { ShoreMap } from '../shaders/shore-map';
import {
  disposeWater,
  plainWaterMaterialFor,
  setWaterTime,
  waterMaterialFor,
} from '../shaders/water';
import { fogFor, sunForHour, type Vec3 } from '../sun';
import type { FrameScene, GhostMarks, ObjectsShown } from './frame-loop';
import type { ThemeLook } from './theme-colors';

/** Each object mesh's shape. */
const BATCH_FORMS: Readonly<Record<ShapeBatchName, PartForm>> = {
  opaque: 'box',
  gates: 'box',
  pills: 'pill',
  stars: 'star',
  spikes: 'spike',
  exits: 'exit',
  cushions: 'cushion',
  crystals: 'crystal',
  rocks: 'rock',
  bushes: 'bush',
  lilies: 'lily',
  pebbles: 'pebble',
  dragons: 'dragon',
  goblins: 'goblin',
  translucent: 'box',
  faint: 'box',
};
/** Object meshes that take shadows but cast none. */
const RECEIVE_ONLY: readonly ShapeBatchName[] = ['gates', 'spikes', 'translucent', 'faint'];
const GLASS: readonly ShapeBatchName[] = ['translucent', 'faint'];
const NO_AREA: ViewArea = { x: 0, y: 0, columns: 0, rows: 0 };

/** An object as motion shows it: moved by its offset and spun by its turn's degrees. */
export function movedObject(p: PlacedObject, shown: ObjectsShown): PlacedObject {
  const offset = shown.offsets.get(p.object);
  const turn = shown.turns.get(p.object);
  if (offset === undefined && turn === undefined) return p;
  const at: Vec3 =
    offset === undefined ? p.at : [p.at[0] + offset[0], p.at[1] + offset[1], p.at[2] + offset[2]];
  const spin = (p.spin ?? 0) + ((turn ?? 0) * Math.PI) / 180;
  return { ...p, at, spin };
}

/** What drawing the scene needs of the renderer. */
export type SceneRenderer = Pick<
  WebGLRenderer,
  'render' | 'shadowMap' | 'getDrawingBufferSize' | 'getPixelRatio'
> &
  Partial<WebGLRenderer>;

export class ViewScene implements FrameScene {
  readonly scene = new Scene();
  readonly sky = makeSky();
  readonly sun = makeSunLight();
  readonly fill = makeFillLight();
  readonly ground: Mesh<PlaneGeometry, MeshLambertMaterial>;
  readonly water: Mesh<PlaneGeometry, MeshStandardMaterial | MeshLambertMaterial>;
  readonly blocks: InstancedShapes;
  readonly edges: LineShapes;
  readonly grid: LineShapes;
  readonly objects = {} as Record<ShapeBatchName, InstancedShapes>;
  readonly objectEdges: LineShapes;
  readonly belts: Mesh;
  readonly ghostBelts: Mesh;
  readonly ghosts = new GhostSet();
  readonly overlay: OverlayMeshes;
  readonly carried = new Group();
  readonly carriedBlocks: InstancedShapes;
  readonly carriedEdges: LineShapes;
  readonly carriedGrid: LineShapes;
  readonly carriedOverlay: OverlayMeshes;
  readonly guides = new GuideLines();
  readonly outline = new OutlinePass();
  readonly undoRipple = new UndoRipple();
  private readonly animated = waterMaterialFor();
  private readonly plain = plainWaterMaterialFor();
  private readonly shore = new ShoreMap();
  private readonly materials: Material[] = [];
  private readonly shapes = new Map<PartForm, ReturnType<typeof shapeFor>>();
  private look: ThemeLook | null = null;
  private lastCamera: PerspectiveCamera | null = null;

  constructor(private readonly renderer: SceneRenderer) {
    const block = this.own(blockMaterial());
    const translucent = this.own(translucentMaterial());
    const faint = this.own(faintMaterial());
    this.own(this.animated);
    this.own(this.plain);
    this.scene.add(this.sky, this.sun, this.sun.target, this.fill, this.fill.target);

    this.ground = new Mesh(new PlaneGeometry(1, 1), this.own(groundMaterial()));
    this.ground.name = 'base-plane';
    this.ground.receiveShadow = true;
    this.ground.position.z = GROUND_HEIGHT;
    this.water = new Mesh(new PlaneGeometry(1, 1), this.animated);
    this.water.name = 'water';
    this.water.receiveShadow = true;
    this.water.renderOrder = -2;
    this.water.visible = false;
    this.water.position.z = WATER_HEIGHT;

    this.blocks = new InstancedShapes(this.shape('box'), block, 'blocks');
    this.castsAndOccludes(this.blocks);
    this.edges = new LineShapes(this.own(lineMaterial()), 'block-edges');
    this.grid = new LineShapes(this.own(gridMaterial()), 'grid');
    this.grid.lines.renderOrder = -1;

    const belt = (name: string, opacity: number) => {
      const mesh = new Mesh(beltGeometry([], NO_AREA), this.own(beltMaterial(opacity)));
      mesh.name = name;
      mesh.renderOrder = -1.5;
      mesh.frustumCulled = false;
      mesh.visible = false;
      return mesh;
    };
    this.belts = belt('current-belts', 1);
    this.ghostBelts = belt(`${GHOST_PREFIX}-belts`, GHOST_OPACITY);
    this.scene.add(
      this.ground,
      this.blocks.mesh,
      this.edges.lines,
      this.grid.lines,
      this.water,
      this.belts,
      this.ghostBelts,
    );

    for (const [name, form] of Object.entries(BATCH_FORMS) as [ShapeBatchName, PartForm][]) {
      const material = name === 'translucent' ? translucent : name === 'faint' ? faint : block;
      const shapes = new InstancedShapes(this.shape(form), material, name);
      shapes.mesh.receiveShadow = true;
      shapes.mesh.castShadow = !RECEIVE_ONLY.includes(name);
      shapes.mesh.layers.enable(OCCLUDER_LAYER);
      if (GLASS.includes(name)) shapes.mesh.renderOrder = 0;
      this.objects[name] = shapes;
      this.scene.add(shapes.mesh);
    }
    this.objectEdges = new LineShapes(this.own(lineMaterial()), 'object-edges');
    this.scene.add(this.objectEdges.lines, ...this.ghosts.objects);

    this.overlay = new OverlayMeshes(this.own(overlayMaterial()), this.own(overlayLineMaterial()));
    this.scene.add(this.overlay.mesh, this.overlay.lines);

    this.carried.name = 'carried';
    this.carriedBlocks = new InstancedShapes(
      this.shape('box'),
      this.own(carriedMaterial()),
      'carried-blocks',
    );
    this.castsAndOccludes(this.carriedBlocks);
    this.carriedEdges = new LineShapes(this.own(lineMaterial()), 'carried-edges');
    this.carriedGrid = new LineShapes(this.own(gridMaterial()), 'carried-grid');
    this.carriedGrid.lines.renderOrder = -1;
    this.carriedOverlay = new OverlayMeshes(
      this.own(overlayMaterial()),
      this.own(overlayLineMaterial()),
      'carried-overlay',
    );
    this.carried.add(
      this.carriedBlocks.mesh,
      this.carriedEdges.lines,
      this.carriedGrid.lines,
      this.carriedOverlay.mesh,
      this.carriedOverlay.lines,
    );
    this.carried.visible = false;
    this.scene.add(this.carried, this.guides.mesh);
  }

  /** The marks the capture leaves out: overlays, carried overlay and guides. */
  get marks() {
    return [
      this.overlay.mesh,
      this.overlay.lines,
      this.carriedOverlay.mesh,
      this.carriedOverlay.lines,
      this.guides.mesh,
    ];
  }

  private own<M extends Material>(material: M): M {
    this.materials.push(material);
    return material;
  }

  private shape(form: PartForm) {
    let shape = this.shapes.get(form);
    if (shape === undefined) this.shapes.set(form, (shape = shapeFor(form)));
    return shape;
  }

  private castsAndOccludes(shapes: InstancedShapes): void {
    shapes.mesh.castShadow = shapes.mesh.receiveShadow = true;
    shapes.mesh.layers.enable(OCCLUDER_LAYER);
  }

  setTheme(look: ThemeLook): void {
    this.look = look;
    this.scene.background = new Color(look.background);
    this.ground.material.color.set(look.ground);
    setBaseColors(look.background, look.grid, this.water.visible ? 0 : look.gridStrength);
  }

  /** The level's edge outlines by layer, for the next build to keep those an edit left alone. */
  private readonly edgeRuns: EdgeRuns = new Map();

  setBlocks(drawn: SceneModel, carried: SceneModel | null, waterEffect: boolean): void {
    const gridColor = toLinear(this.look?.grid ?? '#1f1f1f');
    this.blocks.set(blockInstances(drawn));
    this.edges.set(blockEdgeLines(drawn, this.edgeRuns));
    this.grid.set(topGridLines(drawn, gridColor));
    this.carriedBlocks.set(carried ? blockInstances(carried) : instanceBatch());
    this.carriedEdges.set(carried ? blockEdgeLines(carried) : lineBatch());
    this.carriedGrid.set(carried ? topGridLines(carried, gridColor) : lineBatch());
    this.carried.visible = carried !== null;
    const water = drawn.water !== null;
    this.water.visible = water;
    this.water.material = waterEffect ? this.animated : this.plain;
    this.water.position.z = drawn.water?.z ?? WATER_HEIGHT;
    if (water && waterEffect) this.shore.follow(drawn.voxels, drawn.area);
    if (this.look)
      setBaseColors(this.look.background, this.look.grid, water ? 0 : this.look.gridStrength);
  }

  moveCarried(offset: Vec3): void {
    this.carried.position.set(offset[0], offset[1], offset[2]);
  }

  setObjects(
    objects: readonly LevelObject[],
    model: SceneModel,
    shown: ObjectsShown | null = null,
  ): readonly PlacedObject[] {
    const extra = shown?.extra ?? [];
    const placed = placeObjects(extra.length === 0 ? objects : [...objects, ...extra], model);
    const batches = objectBatches(
      shown === null ? placed : placed.map((p) => movedObject(p, shown)),
    );
    for (const name of Object.keys(this.objects) as ShapeBatchName[])
      this.objects[name].set(batches[name]);
    this.objectEdges.set(batches.edges);
    // Picking sees the level's objects only.
    return extra.length === 0 ? placed : placed.slice(0, objects.length);
  }

  setGhost(ghost: GhostMarks | null): void {
    this.ghosts.setObjects(ghost?.objects ?? []);
    this.ghosts.setBlocks(ghost?.blocks ?? null);
  }

  setBelts(objects: readonly LevelObject[], path: readonly PathCell[], area: ViewArea): boolean {
    const currents = objects.filter((o) => o.kind === 'current');
    this.belts.geometry.dispose();
    this.belts.geometry = beltGeometry(beltBends(currents), area);
    this.belts.visible = currents.length > 0;
    this.ghostBelts.geometry.dispose();
    this.ghostBelts.geometry = beltGeometry(beltBends(path), area);
    this.ghostBelts.visible = path.length > 0;
    return this.belts.visible || this.ghostBelts.visible;
  }

  setOverlays(marks: OverlayMarks | null, area: ViewArea, look: ThemeLook): void {
    const colors = { dark: look.dark, surface: look.surface };
    const { carriedRefused, ...level } = marks ?? {};
    this.overlay.set(overlayGeometry(level, area, colors));
    // Inside the carried group: these marks move with the carried blocks.
    this.carriedOverlay.set(overlayGeometry({ refused: carriedRefused ?? null }, area, colors));
  }

  setLights(hour: number, fog: number, bounds: LevelBounds): void {
    const sun = sunForHour(hour);
    aimSunLight(this.sun, sun, bounds);
    aimFillLight(this.fill, sun, bounds);
    const f = fogFor(fog, hour);
    setHeightFog(f?.density ?? 0, f?.color ?? null);
  }

  setShadows(on: boolean): void {
    this.renderer.shadowMap.enabled = on;
    for (const material of this.materials) material.needsUpdate = true;
    this.ghosts.recompile();
  }

  /** The planes the camera lays under the view. */
  get planes() {
    return { base: this.ground, water: this.water };
  }

  setOutlines(targets: OutlineSelection, camera: PerspectiveCamera): void {
    const shown = this.outline.shown;
    if (shown.selected === targets.selected && shown.hover === targets.hover) return;
    this.outline.set(targets, [camera.position.x, camera.position.y, camera.position.z]);
  }

  setGuides(target: GuideTarget | null, model: SceneModel): void {
    this.guides.set(
      target === null
        ? []
        : guideSegments(target.box, {
            voxels: model.voxels,
            area: model.area,
            base: GROUND_HEIGHT,
            water: model.water?.z ?? null,
            skip: skippedBlocks(target),
          }),
    );
  }

  poseGuides(camera: PerspectiveCamera): void {
    const size = this.renderer.getDrawingBufferSize(new Vector2());
    this.guides.pose(size.x, size.y, this.renderer.getPixelRatio(), camera.near, camera.far);
  }

  setAnimationTime(seconds: number): void {
    setWaterTime(seconds);
    setBeltTime(seconds);
  }

  get animatedWater(): boolean {
    return this.water.visible && this.water.material === this.animated;
  }

  render(camera: PerspectiveCamera, dark: string): void {
    this.lastCamera = camera;
    this.renderer.render(this.scene, camera);
    this.outline.render(this.renderer as WebGLRenderer, this.scene, camera, SELECTION_GOLD, dark);
  }

  ripple(now: number, middle: { x: number; y: number }): boolean {
    if (!this.undoRipple.running) return false;
    return this.undoRipple.render(this.renderer as WebGLRenderer, this.lastCamera!, now, middle);
  }

  startRipple(held: boolean): void {
    this.undoRipple.start(held);
  }

  releaseRipple(): boolean {
    return this.undoRipple.release();
  }

  dispose(): void {
    this.blocks.dispose();
    this.edges.dispose();
    this.grid.dispose();
    this.objectEdges.dispose();
    for (const shapes of Object.values(this.objects)) shapes.dispose();
    this.carriedBlocks.dispose();
    this.carriedEdges.dispose();
    this.carriedGrid.dispose();
    this.carriedOverlay.dispose();
    this.overlay.dispose();
    this.ghosts.dispose();
    this.guides.dispose();
    this.outline.dispose();
    this.undoRipple.dispose();
    for (const shape of this.shapes.values()) shape.dispose();
    this.ground.geometry.dispose();
    this.water.geometry.dispose();
    this.belts.geometry.dispose();
    this.ghostBelts.geometry.dispose();
    for (const material of this.materials) material.dispose();
    this.shore.dispose();
    disposeWater();
    disposeLights(this.sun);
  }
}
