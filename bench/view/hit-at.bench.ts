/**
 * `hitAt` against three's `Raycaster.intersectObjects` over the instanced
 * meshes the scene draws, at 50 canvas points over the largest level, in
 * Node. Both answer the nearest thing under each point; where both hit, the
 * cells they name are compared.
 */
import {
  Matrix4,
  MeshBasicMaterial,
  PerspectiveCamera,
  Raycaster,
  Vector2,
  Vector3,
  type InstancedMesh,
  type Object3D,
} from "three";

import { maximumLevel } from "../../web/testing/maximum-level";
import { blockInstances } from "../../web/view/meshes/blocks";
import { InstancedShapes } from "../../web/view/meshes/instanced-shapes";
import {
  FORM_BATCHES,
  objectBatches,
  type ShapeBatchName,
} from "../../web/view/meshes/object-batches";
import type { PartForm } from "../../web/view/meshes/object-parts";
import { placeObjects } from "../../web/view/meshes/objects";
import { sceneModel } from "../../web/view/meshes/scene-model";
import { shapeFor } from "../../web/view/meshes/shapes";
import { hitAt, pickScene, type Hit } from "../../web/view/pointer/pick";
import type { CanvasPoint } from "../../web/view/pointer/ray";

const SIZE = { width: 1280, height: 800 };

function formOf(name: ShapeBatchName): PartForm {
  const form = (Object.keys(FORM_BATCHES) as PartForm[]).find(
    (f) => FORM_BATCHES[f] === name,
  );
  return form ?? "box";
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

export interface HitAtResult {
  readonly points: number;
  readonly ms: number;
  readonly referenceMs: number;
  readonly bothHit: number;
  readonly sameCell: number;
}

export function run(rounds = 5): HitAtResult {
  const level = maximumLevel(false);
  const area = {
    x: 0,
    y: 0,
    columns: level.size.columns,
    rows: level.size.rows,
  };
  const model = sceneModel(level.blocks, area, level.empty);
  const placed = placeObjects(level.objects, model);
  const scene = pickScene(model, placed);

  const material = new MeshBasicMaterial();
  const blocks = new InstancedShapes(shapeFor("box"), material, "blocks");
  blocks.set(blockInstances(model));
  const meshes: Object3D[] = [blocks.mesh];
  const owners = new Map<Object3D, "block" | "object">([
    [blocks.mesh, "block"],
  ]);
  const batches = objectBatches(placed);
  for (const name of Object.keys(batches) as (keyof typeof batches)[]) {
    if (name === "edges" || batches[name].count === 0) continue;
    const shapes = new InstancedShapes(shapeFor(formOf(name)), material, name);
    shapes.set(batches[name]);
    meshes.push(shapes.mesh);
    owners.set(shapes.mesh, "object");
  }
  for (const m of meshes) m.updateMatrixWorld(true);

  // The standard kind of pose: looking down on the level's middle from the south.
  const camera = new PerspectiveCamera(45, SIZE.width / SIZE.height, 0.1, 2000);
  camera.up.set(0, 0, 1);
  camera.position.set(49, -49 - 95, 110);
  camera.lookAt(49, -49, 8);
  camera.updateMatrixWorld();

  const points: CanvasPoint[] = [];
  for (let j = 0; j < 5; j++)
    for (let i = 0; i < 10; i++)
      points.push({
        x: ((i + 0.5) / 10) * SIZE.width,
        y: ((j + 0.5) / 5) * SIZE.height,
      });

  const ours: Hit[] = [];
  const oursMs: number[] = [];
  for (let r = 0; r < rounds; r++) {
    const start = performance.now();
    ours.length = 0;
    for (const point of points) ours.push(hitAt(scene, camera, point, SIZE));
    oursMs.push(performance.now() - start);
  }

  const raycaster = new Raycaster();
  const ndc = new Vector2();
  const theirs: ({ kind: "block" | "object"; x: number; y: number } | null)[] =
    [];
  const referenceMs: number[] = [];
  const at = new Vector3();
  const matrix = new Matrix4();
  for (let r = 0; r < Math.min(rounds, 2); r++) {
    theirs.length = 0;
    const start = performance.now();
    for (const point of points) {
      ndc.set((point.x / SIZE.width) * 2 - 1, -(point.y / SIZE.height) * 2 + 1);
      raycaster.setFromCamera(ndc, camera);
      const hit = raycaster.intersectObjects(meshes, false)[0];
      if (hit === undefined || hit.instanceId === undefined) {
        theirs.push(null);
      } else {
        // The cell of the instance hit: its centre, which lies over its cell.
        (hit.object as InstancedMesh).getMatrixAt(hit.instanceId, matrix);
        at.setFromMatrixPosition(matrix);
        theirs.push({
          kind: owners.get(hit.object)!,
          x: Math.round(at.x) + 0,
          y: -Math.round(at.y) + 0,
        });
      }
    }
    referenceMs.push(performance.now() - start);
  }

  let bothHit = 0;
  let sameCell = 0;
  points.forEach((_, n) => {
    const mine = ours[n];
    const ref = theirs[n];
    const cell = mine.object
      ? { x: mine.object.object.x, y: mine.object.object.y }
      : mine.block?.kind === "block"
        ? mine.block.cell
        : null;
    if (ref === null || cell === null) return;
    bothHit++;
    if (ref.x === cell.x && ref.y === cell.y) sameCell++;
  });
  for (const m of meshes) (m as InstancedMesh).dispose();
  material.dispose();
  return {
    points: points.length,
    ms: median(oursMs),
    referenceMs: median(referenceMs),
    bothHit,
    sameCell,
  };
}
