/**
 * A level put together from the scene's modules the way the view does, for
 * the rendering test page and the benches: lights, ground, water, blocks,
 * their lines, objects and belts, with one dispose for all of it.
 */
import {
  Color,
  Mesh,
  PerspectiveCamera,
  PlaneGeometry,
  Scene,
  type Material,
  type MeshLambertMaterial,
  type MeshStandardMaterial,
  type WebGLRenderer,
} from 'three';

import type { EmptyLook, LevelObject, Slab } from '../../levels/rules';
import { toLinear } from '../colors';
import type { ViewArea } from '../level-bounds';
import { lightCentre, lightReach } from '../lights/light-fit';
import {
  aimFillLight,
  aimSunLight,
  disposeLights,
  makeFillLight,
  makeSky,
  makeSunLight,
} from '../lights/lights';
import { beltBends, beltGeometry, beltMaterial } from '../meshes/belts';
import { blockEdgeLines, blockInstances, topGridLines } from '../meshes/blocks';
import { InstancedShapes } from '../meshes/instanced-shapes';
import { LineShapes } from '../meshes/line-shapes';
import {
  GROUND_DARK,
  GROUND_HEIGHT,
  GROUND_LIGHT,
  blockMaterial,
  faintMaterial,
  gridMaterial,
  groundMaterial,
  lineMaterial,
  translucentMaterial,
} from '../meshes/materials';
import { objectBatches, type ObjectBatches, type ShapeBatchName } from '../meshes/object-batches';
import type { PartForm } from '../meshes/object-parts';
import { placeObjects } from '../meshes/objects';
import { sceneModel, type SceneModel } from '../meshes/scene-model';
import { shapeFor } from '../meshes/shapes';
import { setBaseColors, setBaseFade } from '../shaders/base';
import { setHeightFog } from '../shaders/height-fog';
import { ShoreMap } from '../shaders/shore-map';
import {
  disposeWater,
  plainWaterMaterialFor,
  setWaterTime,
  waterMaterialFor,
} from '../shaders/water';
import { fogFor, sunForHour, type Vec3 } from '../sun';

export interface LevelSpec {
  readonly slabs: readonly Slab[];
  readonly area: ViewArea;
  readonly empty: EmptyLook;
  readonly objects?: readonly LevelObject[];
}

export type Theme = 'light' | 'dark';
export const BACKDROPS: Readonly<Record<Theme, string>> = { light: '#f0f4f9', dark: '#1e1f20' };
export const GRID_COLOR = '#1f1f1f';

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
const RECEIVE_ONLY: readonly ShapeBatchName[] = ['gates', 'spikes', 'translucent', 'faint'];

/** How long each step of a build took, in milliseconds. */
export interface BuildTimes {
  model: number;
  instances: number;
  lines: number;
}

export class LevelScene {
  readonly scene = new Scene();
  readonly camera = new PerspectiveCamera(35, 1, 0.2, 500);
  readonly sky = makeSky();
  readonly sun = makeSunLight();
  readonly fill = makeFillLight();
  readonly blocks: InstancedShapes;
  readonly edges: LineShapes;
  readonly grid: LineShapes;
  readonly objectEdges: LineShapes;
  readonly objects: Record<ShapeBatchName, InstancedShapes>;
  readonly ground: Mesh<PlaneGeometry, MeshLambertMaterial>;
  readonly water: Mesh<PlaneGeometry, MeshStandardMaterial | MeshLambertMaterial>;
  readonly animatedWater = waterMaterialFor();
  readonly plainWater = plainWaterMaterialFor();
  readonly belts: Mesh;
  readonly shore = new ShoreMap();
  private readonly materials: Material[] = [];
  private readonly shapes = new Map<PartForm, ReturnType<typeof shapeFor>>();
  model: SceneModel | null = null;
  private waterEffect = true;

  constructor() {
    const block = this.own(blockMaterial());
    const translucent = this.own(translucentMaterial());
    const faint = this.own(faintMaterial());
    this.own(this.animatedWater);
    this.own(this.plainWater);
    this.scene.add(this.sky, this.sun, this.sun.target, this.fill, this.fill.target);
    this.camera.up.set(0, 0, 1);

    this.ground = new Mesh(new PlaneGeometry(1, 1), this.own(groundMaterial()));
    this.ground.name = 'base-plane';
    this.ground.receiveShadow = true;
    this.ground.position.z = GROUND_HEIGHT;
    this.water = new Mesh(new PlaneGeometry(1, 1), this.animatedWater);
    this.water.name = 'water';
    this.water.receiveShadow = true;
    this.water.renderOrder = -2;
    this.water.visible = false;
    this.scene.add(this.ground, this.water);

    this.blocks = new InstancedShapes(this.shape('box'), block, 'blocks');
    this.blocks.mesh.castShadow = this.blocks.mesh.receiveShadow = true;
    this.edges = new LineShapes(this.own(lineMaterial()), 'block-edges');
    this.grid = new LineShapes(this.own(gridMaterial()), 'grid');
    this.grid.lines.renderOrder = -1;
    this.objectEdges = new LineShapes(this.own(lineMaterial()), 'object-edges');
    this.scene.add(this.blocks.mesh, this.edges.lines, this.grid.lines, this.objectEdges.lines);

    this.objects = {} as Record<ShapeBatchName, InstancedShapes>;
    for (const [name, form] of Object.entries(BATCH_FORMS) as [ShapeBatchName, PartForm][]) {
      const material = name === 'translucent' ? translucent : name === 'faint' ? faint : block;
      const shapes = new InstancedShapes(this.shape(form), material, name);
      shapes.mesh.receiveShadow = true;
      shapes.mesh.castShadow = !RECEIVE_ONLY.includes(name);
      if (name === 'translucent' || name === 'faint') shapes.mesh.renderOrder = 0;
      this.objects[name] = shapes;
      this.scene.add(shapes.mesh);
    }

    this.belts = new Mesh(
      beltGeometry([], { x: 0, y: 0, columns: 0, rows: 0 }),
      this.own(beltMaterial(1)),
    );
    this.belts.name = 'current-belts';
    this.belts.renderOrder = -1.5;
    this.belts.frustumCulled = false;
    this.scene.add(this.belts);
    this.setTheme('light');
  }

  private own<M extends Material>(material: M): M {
    this.materials.push(material);
    return material;
  }

  private shape(form: PartForm) {
    let shape = this.shapes.get(form);
    if (shape === undefined) {
      shape = shapeFor(form);
      this.shapes.set(form, shape);
    }
    return shape;
  }

  /** Builds the level's meshes and answers how long the model, the instances and the lines took. */
  setLevel(level: LevelSpec): BuildTimes {
    const t0 = performance.now();
    const model = sceneModel(level.slabs, level.area, level.empty);
    this.model = model;
    const t1 = performance.now();
    this.blocks.set(blockInstances(model));
    const placed = placeObjects(level.objects ?? [], model);
    const batches: ObjectBatches = objectBatches(placed);
    for (const name of Object.keys(this.objects) as ShapeBatchName[])
      this.objects[name].set(batches[name]);
    const t2 = performance.now();
    this.edges.set(blockEdgeLines(model));
    this.grid.set(topGridLines(model, toLinear(GRID_COLOR)));
    this.objectEdges.set(batches.edges);
    const currents = (level.objects ?? []).filter((o) => o.kind === 'current');
    this.belts.geometry.dispose();
    this.belts.geometry = beltGeometry(beltBends(currents), level.area);
    this.belts.visible = currents.length > 0;
    const t3 = performance.now();
    this.water.visible = model.water !== null;
    if (model.water !== null && this.waterEffect) this.shore.follow(model.voxels, level.area);
    this.placePlanes();
    return { model: t1 - t0, instances: t2 - t1, lines: t3 - t2 };
  }

  /** The ground and water under the whole level and far beyond it. */
  private placePlanes(): void {
    const bounds = this.model!.bounds;
    const [cx, cy] = lightCentre(bounds);
    const side = 2 * (4 * lightReach(bounds) + 200);
    this.ground.scale.set(side, side, 1);
    this.ground.position.set(cx, cy, GROUND_HEIGHT);
    this.water.scale.set(1.5 * side, 1.5 * side, 1);
    this.water.position.set(cx, cy, this.model!.water?.z ?? 0);
  }

  /** The sun and fill for the hour, fitted to the level; the fog for the fog value. */
  setLight(hour: number, fog: number): void {
    const sun = sunForHour(hour);
    const bounds = this.model?.bounds ?? {
      xMin: -0.5,
      xMax: 0.5,
      yMin: -0.5,
      yMax: 0.5,
      zMin: 0,
      zMax: 0,
    };
    aimSunLight(this.sun, sun, bounds);
    aimFillLight(this.fill, sun, bounds);
    const f = fogFor(fog, hour);
    setHeightFog(f?.density ?? 0, f?.color ?? null);
  }

  setTheme(theme: Theme): void {
    const backdrop = BACKDROPS[theme];
    this.scene.background = new Color(backdrop);
    this.ground.material.color.set(theme === 'light' ? GROUND_LIGHT : GROUND_DARK);
    setBaseColors(backdrop, GRID_COLOR, theme === 'light' ? 0.16 : 0.2);
  }

  setWaterEffect(on: boolean): void {
    this.waterEffect = on;
    this.water.material = on ? this.animatedWater : this.plainWater;
    if (on && this.model?.water) this.shore.follow(this.model.voxels, this.model.area);
  }

  setWaterTime(seconds: number): void {
    setWaterTime(seconds);
  }

  setFade(start: number, end: number): void {
    setBaseFade(start, end);
  }

  /** Shadows on or off; the materials compile again for it. */
  setShadows(renderer: WebGLRenderer, on: boolean): void {
    renderer.shadowMap.enabled = on;
    for (const material of this.materials) material.needsUpdate = true;
  }

  look(position: Vec3, target: Vec3, aspect = 1): void {
    this.camera.position.set(...position);
    this.camera.lookAt(...target);
    this.camera.aspect = aspect;
    this.camera.updateProjectionMatrix();
  }

  dispose(): void {
    this.blocks.dispose();
    this.edges.dispose();
    this.grid.dispose();
    this.objectEdges.dispose();
    for (const shapes of Object.values(this.objects)) shapes.dispose();
    for (const shape of this.shapes.values()) shape.dispose();
    this.ground.geometry.dispose();
    this.water.geometry.dispose();
    this.belts.geometry.dispose();
    for (const material of this.materials) material.dispose();
    this.shore.dispose();
    disposeWater();
    disposeLights(this.sun);
  }
}
