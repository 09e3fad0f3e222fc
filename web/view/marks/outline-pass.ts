/**
 * The gold outline around the selection and the fainter one around the
 * hover, drawn over the finished frame: a mask of the targets, the level's
 * occluders, a search along rows and one along columns, each limited by
 * scissor to the targets' screen rectangle.
 */
import {
  Color,
  Group,
  HalfFloatType,
  Mesh,
  NearestFilter,
  OrthographicCamera,
  PerspectiveCamera,
  PlaneGeometry,
  Scene,
  Vector2,
  Vector4,
  WebGLRenderTarget,
  type BufferGeometry,
  type Camera,
  type ShaderMaterial,
  type WebGLRenderer,
} from 'three';

import { rawChannels } from '../colors';
import type { PartForm } from '../meshes/object-parts';
import { shapeFor } from '../meshes/shapes';
import type { Vec3 } from '../sun';
import { OutlineMask, targetList, type OutlineTargets } from './outline-mask';
import { outlineReach, outlineRect, type PixelRect } from './outline-rect';
import {
  outlineBandMaterial,
  outlineMaskMaterial,
  outlineOccluderMaterial,
  outlineRowsMaterial,
} from './outline-shaders';

export interface OutlineSelection {
  readonly selected: OutlineTargets;
  readonly hover: OutlineTargets;
}

/** Render layer of everything that can cover an outline. */
export const OCCLUDER_LAYER = 1;
/** The field of view the depth slope assumes for a camera without one. */
const FALLBACK_FOV = 50;

const target = (depthBuffer: boolean) =>
  new WebGLRenderTarget(1, 1, {
    type: HalfFloatType,
    minFilter: NearestFilter,
    magFilter: NearestFilter,
    generateMipmaps: false,
    depthBuffer,
  });

export class OutlinePass {
  private readonly maskScene = new Scene();
  private readonly selectedMask: OutlineMask;
  private readonly hoverMask: OutlineMask;
  private readonly shapes = new Map<PartForm, BufferGeometry>();
  private readonly maskMaterials: ShaderMaterial[];
  private readonly occluder = outlineOccluderMaterial();
  private readonly maskTarget = target(false);
  private readonly occluderTarget = target(true);
  private readonly rowsTarget = target(false);
  private readonly rows: ShaderMaterial;
  private readonly band: ShaderMaterial;
  private readonly quadGeometry = new PlaneGeometry(2, 2);
  private readonly rowsQuad: Mesh;
  private readonly bandQuad: Mesh;
  private readonly quadCamera = new OrthographicCamera(-1, 1, 1, -1, 0, 1);
  private last: OutlineSelection = { selected: null, hover: null };
  private holds = { selected: false, hover: false };
  private warned = false;

  constructor() {
    const shape = (form: PartForm) => {
      let s = this.shapes.get(form);
      if (s === undefined) this.shapes.set(form, (s = shapeFor(form)));
      return s;
    };
    this.maskMaterials = [
      outlineMaskMaterial(new Vector2(1, 0)),
      outlineMaskMaterial(new Vector2(0, 1)),
    ];
    const selected = new Group();
    const hover = new Group();
    this.maskScene.add(selected, hover);
    this.selectedMask = new OutlineMask(selected, this.maskMaterials[0], shape, 'outline-selected');
    this.hoverMask = new OutlineMask(hover, this.maskMaterials[1], shape, 'outline-hover');
    this.rows = outlineRowsMaterial(this.maskTarget.texture);
    this.band = outlineBandMaterial(this.rowsTarget.texture, this.occluderTarget.texture);
    this.rowsQuad = new Mesh(this.quadGeometry, this.rows);
    this.bandQuad = new Mesh(this.quadGeometry, this.band);
    for (const quad of [this.rowsQuad, this.bandQuad]) quad.frustumCulled = false;
  }

  /** The targets last set. */
  get shown(): OutlineSelection {
    return this.last;
  }

  /** Builds both masks; cell faces are chosen by where the camera stands. */
  set(targets: OutlineSelection, cameraPosition: Vec3): void {
    this.last = targets;
    this.holds = {
      selected: this.selectedMask.set(targetList(targets.selected), cameraPosition),
      hover: this.hoverMask.set(targetList(targets.hover), cameraPosition),
    };
  }

  /** Draws the outlines over what the renderer's canvas holds; restores every setting it changes. */
  render(renderer: WebGLRenderer, scene: Scene, camera: Camera, gold: string, dark: string): void {
    if (!this.holds.selected && !this.holds.hover) return;
    const size = renderer.getDrawingBufferSize(new Vector2());
    const ratio = renderer.getPixelRatio();
    const reach = outlineReach(ratio);
    const rect = outlineRect(
      [...this.selectedMask.boxes, ...this.hoverMask.boxes],
      camera,
      size.x,
      size.y,
      reach,
    );
    if (rect === null) return;
    if (!renderer.extensions.has('EXT_color_buffer_float')) {
      if (!this.warned)
        console.warn('the outline needs float render targets, which this WebGL lacks');
      this.warned = true;
      return;
    }
    const width = Math.max(1, size.x);
    const height = Math.max(1, size.y);
    for (const t of [this.maskTarget, this.occluderTarget, this.rowsTarget]) {
      if (t.width !== width || t.height !== height) t.setSize(width, height);
      t.scissor.set(rect.x, rect.y, rect.width, rect.height);
      t.scissorTest = true;
    }
    this.setUniforms(rect, reach, ratio, camera, height, gold, dark);

    const clearColor = renderer.getClearColor(new Color());
    const clearAlpha = renderer.getClearAlpha();
    const autoClear = renderer.autoClear;
    const background = scene.background;
    const override = scene.overrideMaterial;
    const layers = camera.layers.mask;
    const renderTarget = renderer.getRenderTarget();
    const scissor = renderer.getScissor(new Vector4());
    const scissorTest = renderer.getScissorTest();
    try {
      renderer.autoClear = false;
      renderer.setClearColor(0x000000, 0);
      renderer.setRenderTarget(this.maskTarget);
      renderer.clear(true, false, false);
      renderer.render(this.maskScene, camera);

      scene.background = null;
      scene.overrideMaterial = this.occluder;
      camera.layers.set(OCCLUDER_LAYER);
      renderer.setRenderTarget(this.occluderTarget);
      renderer.clear(true, true, false);
      renderer.render(scene, camera);

      renderer.setClearColor(0xffffff, 1);
      renderer.setRenderTarget(this.rowsTarget);
      renderer.clear(true, false, false);
      renderer.render(this.rowsQuad, this.quadCamera);

      // Onto the canvas, whose scissor counts CSS pixels: three multiplies it by the ratio.
      renderer.setRenderTarget(null);
      renderer.setScissor(rect.x / ratio, rect.y / ratio, rect.width / ratio, rect.height / ratio);
      renderer.setScissorTest(true);
      renderer.render(this.bandQuad, this.quadCamera);
    } finally {
      scene.background = background;
      scene.overrideMaterial = override;
      camera.layers.mask = layers;
      renderer.setRenderTarget(renderTarget);
      renderer.setClearColor(clearColor, clearAlpha);
      renderer.autoClear = autoClear;
      renderer.setScissor(scissor);
      renderer.setScissorTest(scissorTest);
    }
  }

  private setUniforms(
    rect: PixelRect,
    reach: number,
    ratio: number,
    camera: Camera,
    height: number,
    gold: string,
    dark: string,
  ): void {
    const bounds = [rect.x, rect.y, rect.x + rect.width, rect.y + rect.height] as const;
    (this.rows.uniforms['outlineRect'].value as Vector4).set(...bounds);
    this.rows.uniforms['outlineReach'].value = reach;
    const u = this.band.uniforms;
    (u['outlineRect'].value as Vector4).set(...bounds);
    u['outlineReach'].value = reach;
    u['outlineRatio'].value = ratio;
    const fov = camera instanceof PerspectiveCamera ? camera.fov : FALLBACK_FOV;
    u['outlinePixelDepth'].value = (2 * Math.tan(((fov / 2) * Math.PI) / 180)) / height;
    u['outlineGold'].value.set(...rawChannels(gold));
    u['outlineDark'].value.set(...rawChannels(dark));
  }

  dispose(): void {
    this.selectedMask.dispose();
    this.hoverMask.dispose();
    for (const shape of this.shapes.values()) shape.dispose();
    for (const m of [...this.maskMaterials, this.occluder, this.rows, this.band]) m.dispose();
    for (const t of [this.maskTarget, this.occluderTarget, this.rowsTarget]) t.dispose();
    this.quadGeometry.dispose();
  }
}
