/**
 * See-through ghosts of what is about to be placed: the object laid out into
 * a mesh per shape, and the blocks a stroke would paint as a scene model of
 * their own. Each solid ghost mesh has a twin drawn first that writes only
 * depth, so the ghost shows its nearest surface as one even body.
 */
import {
  InstancedMesh,
  LineBasicMaterial,
  MeshLambertMaterial,
  type BufferGeometry,
  type Material,
  type Object3D,
} from 'three';

import { blockEdgeLines, blockInstances } from '../meshes/blocks';
import { instanceBatch, lineBatch } from '../meshes/batches';
import { InstancedShapes } from '../meshes/instanced-shapes';
import { LineShapes } from '../meshes/line-shapes';
import { objectBatches, type ShapeBatchName } from '../meshes/object-batches';
import type { PartForm } from '../meshes/object-parts';
import type { PlacedObject } from '../meshes/objects';
import type { SceneModel } from '../meshes/scene-model';
import { shapeFor } from '../meshes/shapes';
import { withHeightFog } from '../shaders/height-fog';
import { withInstanceColors } from '../shaders/instances';

export const GHOST_OPACITY = 0.5;
/** The prefix of every ghost's name, by which the screenshot hides them. */
export const GHOST_PREFIX = 'ghost';

const ghostLambert = (name: string, opacity: number, extra: object = {}) =>
  withInstanceColors(
    withHeightFog(
      new MeshLambertMaterial({
        name,
        vertexColors: true,
        transparent: true,
        opacity,
        depthWrite: false,
        polygonOffset: true,
        polygonOffsetFactor: 1,
        polygonOffsetUnits: 1,
        ...extra,
      }),
    ),
  );

export const ghostMaterial = () => ghostLambert('ghost', GHOST_OPACITY);
export const ghostTranslucentMaterial = () =>
  ghostLambert('ghost translucent', 0.35 * GHOST_OPACITY);
export const ghostFaintMaterial = () => ghostLambert('ghost faint', 0.08 * GHOST_OPACITY);
/** Writes depth and no colour. */
export const ghostDepthMaterial = () =>
  ghostLambert('ghost depth', GHOST_OPACITY, { colorWrite: false, depthWrite: true });
export const ghostLineMaterial = () =>
  withHeightFog(
    new LineBasicMaterial({
      name: 'ghost line',
      vertexColors: true,
      transparent: true,
      opacity: GHOST_OPACITY,
      toneMapped: false,
    }),
  );

/** The object lists a ghost draws, each with its shape; gates stay with the boxes. */
const GHOST_FORMS: readonly [Exclude<ShapeBatchName, 'gates'>, PartForm][] = [
  ['opaque', 'box'],
  ['pills', 'pill'],
  ['stars', 'star'],
  ['spikes', 'spike'],
  ['exits', 'exit'],
  ['cushions', 'cushion'],
  ['crystals', 'crystal'],
  ['rocks', 'rock'],
  ['bushes', 'bush'],
  ['lilies', 'lily'],
  ['pebbles', 'pebble'],
  ['dragons', 'dragon'],
  ['goblins', 'goblin'],
  ['translucent', 'box'],
  ['faint', 'box'],
];

const ghostName = (batch: string) =>
  batch === 'opaque' ? GHOST_PREFIX : `${GHOST_PREFIX}-${batch}`;

/** A ghost mesh and the twin that lays down its depth first, sharing its geometry and transforms. */
class GhostShapes {
  readonly shapes: InstancedShapes;
  readonly twin: InstancedMesh | null;

  constructor(shape: BufferGeometry, material: Material, depth: Material | null, name: string) {
    this.shapes = new InstancedShapes(shape, material, name);
    this.shapes.mesh.renderOrder = 1;
    if (depth === null) {
      this.twin = null;
      return;
    }
    const twin = new InstancedMesh(this.shapes.mesh.geometry, depth, 0);
    twin.name = `${name}-depth`;
    twin.renderOrder = 0.5;
    twin.frustumCulled = false;
    twin.visible = false;
    this.twin = twin;
  }

  set(batch: Parameters<InstancedShapes['set']>[0]): void {
    this.shapes.set(batch);
    const twin = this.twin;
    if (twin === null) return;
    // A growth gives the ghost new buffers: the twin follows, or it would draw at the origin.
    const mesh = this.shapes.mesh;
    twin.geometry = mesh.geometry;
    twin.instanceMatrix = mesh.instanceMatrix;
    twin.count = mesh.count;
    twin.visible = mesh.visible;
  }

  objects(): Object3D[] {
    return this.twin === null ? [this.shapes.mesh] : [this.twin, this.shapes.mesh];
  }

  dispose(): void {
    // The twin's instanceMatrix is the ghost's, freed with it.
    this.twin?.removeFromParent();
    this.shapes.dispose();
  }
}

export class GhostSet {
  private readonly materials = {
    ghost: ghostMaterial(),
    translucent: ghostTranslucentMaterial(),
    faint: ghostFaintMaterial(),
    depth: ghostDepthMaterial(),
    line: ghostLineMaterial(),
  };
  private readonly shapes = new Map<PartForm, BufferGeometry>();
  private readonly meshes = new Map<string, GhostShapes>();
  private readonly edges: LineShapes;
  private readonly blocks: GhostShapes;
  private readonly blockEdges: LineShapes;

  constructor() {
    const m = this.materials;
    for (const [batch, form] of GHOST_FORMS) {
      const glass = batch === 'translucent' || batch === 'faint';
      const material =
        batch === 'translucent' ? m.translucent : batch === 'faint' ? m.faint : m.ghost;
      this.meshes.set(
        batch,
        new GhostShapes(this.shape(form), material, glass ? null : m.depth, ghostName(batch)),
      );
    }
    this.edges = new LineShapes(m.line, `${GHOST_PREFIX}-edges`);
    this.edges.lines.renderOrder = 1;
    this.blocks = new GhostShapes(this.shape('box'), m.ghost, m.depth, `${GHOST_PREFIX}-blocks`);
    this.blockEdges = new LineShapes(m.line, `${GHOST_PREFIX}-block-edges`);
    this.blockEdges.lines.renderOrder = 1;
  }

  private shape(form: PartForm): BufferGeometry {
    let s = this.shapes.get(form);
    if (s === undefined) this.shapes.set(form, (s = shapeFor(form)));
    return s;
  }

  /** Every mesh and line set, each twin before its ghost; the caller adds them to the scene. */
  get objects(): Object3D[] {
    return [
      ...[...this.meshes.values()].flatMap((g) => g.objects()),
      this.edges.lines,
      ...this.blocks.objects(),
      this.blockEdges.lines,
    ];
  }

  /** The object about to be placed, or none. */
  setObjects(placed: readonly PlacedObject[]): void {
    const batches = objectBatches(placed, false);
    for (const [batch] of GHOST_FORMS) this.meshes.get(batch)!.set(batches[batch]);
    this.edges.set(batches.edges);
  }

  /** The blocks a stroke would paint, as a model of their own, or none. */
  setBlocks(model: SceneModel | null): void {
    this.blocks.set(model === null ? instanceBatch() : blockInstances(model));
    this.blockEdges.set(model === null ? lineBatch() : blockEdgeLines(model));
  }

  /** Shadows on or off: the lit materials compile again. */
  recompile(): void {
    for (const m of Object.values(this.materials)) m.needsUpdate = true;
  }

  dispose(): void {
    for (const g of this.meshes.values()) g.dispose();
    this.blocks.dispose();
    this.edges.dispose();
    this.blockEdges.dispose();
    for (const s of this.shapes.values()) s.dispose();
    for (const m of Object.values(this.materials)) m.dispose();
  }
}
