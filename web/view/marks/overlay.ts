/**
 * Marks on cells: the hovered face, the selected cells, the blocks a stroke
 * would paint, the columns it would clear and the cells that block a move.
 * `overlayGeometry` is plain arithmetic; `OverlayMeshes` draws its answer.
 */
import {
  BufferAttribute,
  BufferGeometry,
  DoubleSide,
  LineBasicMaterial,
  LineSegments,
  Mesh,
  MeshBasicMaterial,
} from 'three';

import type { LookName } from '../../levels/rules';
import { toLinear, type Rgb } from '../colors';
import type { ViewArea } from '../level-bounds';
import { sceneLookColors } from '../meshes/scene-model';

export const SELECTION_GOLD = '#f2d16b';
export const BLOCKED_RED = '#f2b8b5';
/** How far marks stand off the faces they lie on. */
export const OVERLAY_LIFT = 0.004;
/** The selection's inner outline, inset from its edge. */
export const SELECTION_INSET = 0.03;

export type FaceName = 'top' | 'bottom' | 'north' | 'south' | 'east' | 'west';

/** An area-relative cell. */
export interface MarkCell {
  readonly x: number;
  readonly y: number;
}

export interface OverlayMarks {
  readonly hover?: {
    readonly cell: MarkCell;
    readonly top: number;
    readonly face: FaceName;
  } | null;
  readonly selection?: {
    readonly rect: {
      readonly x: number;
      readonly y: number;
      readonly columns: number;
      readonly rows: number;
    };
    /** The height of each cell's surface. */
    readonly surface: (x: number, y: number) => number;
    /** The height of the rectangle's outline. */
    readonly z: number;
  } | null;
  readonly preview?: {
    readonly blocks: readonly {
      readonly cell: MarkCell;
      readonly top: number;
      readonly look: LookName;
    }[];
    readonly clears: readonly {
      readonly cell: MarkCell;
      readonly z: number;
      readonly height: number;
    }[];
  } | null;
  readonly snap?: { readonly blocked: readonly MarkCell[]; readonly surface: number } | null;
  /** Refused places of a carry, each cell at its own top. */
  readonly refused?: readonly RefusedMark[] | null;
  /** The same for the carried blocks, drawn with them where they are carried. */
  readonly carriedRefused?: readonly RefusedMark[] | null;
}

/** A cell marked red at a top. */
export interface RefusedMark extends MarkCell {
  readonly top: number;
}

/** The theme's colours, #rrggbb. */
export interface OverlayColors {
  readonly dark: string;
  readonly surface: string;
}

export interface OverlayGeometry {
  readonly mesh: {
    readonly positions: Float32Array;
    /** RGBA per vertex, linear. */
    readonly colors: Float32Array;
    readonly indices: Uint32Array;
  };
  readonly lines: { readonly positions: Float32Array; readonly colors: Float32Array };
}

type Rgba = readonly [number, number, number, number];
type P = readonly [number, number, number];

const rgba = (c: Rgb, alpha: number): Rgba => [c[0], c[1], c[2], alpha];

class Builder {
  readonly positions: number[] = [];
  readonly colors: number[] = [];
  readonly indices: number[] = [];
  readonly linePositions: number[] = [];
  readonly lineColors: number[] = [];

  quad(a: P, b: P, c: P, d: P, color: Rgba): void {
    const n = this.positions.length / 3;
    for (const p of [a, b, c, d]) {
      this.positions.push(p[0], p[1], p[2]);
      this.colors.push(...color);
    }
    this.indices.push(n, n + 1, n + 2, n, n + 2, n + 3);
  }

  line(a: P, b: P, color: Rgba): void {
    this.linePositions.push(...a, ...b);
    this.lineColors.push(...color, ...color);
  }

  loop(points: readonly P[], color: Rgba): void {
    for (let i = 0; i < points.length; i++)
      this.line(points[i], points[(i + 1) % points.length], color);
  }

  /** A box's six faces. */
  box(min: P, max: P, color: Rgba): void {
    const [x0, y0, z0] = min;
    const [x1, y1, z1] = max;
    this.quad([x0, y0, z1], [x1, y0, z1], [x1, y1, z1], [x0, y1, z1], color);
    this.quad([x0, y0, z0], [x1, y0, z0], [x1, y1, z0], [x0, y1, z0], color);
    this.quad([x0, y0, z0], [x1, y0, z0], [x1, y0, z1], [x0, y0, z1], color);
    this.quad([x0, y1, z0], [x1, y1, z0], [x1, y1, z1], [x0, y1, z1], color);
    this.quad([x0, y0, z0], [x0, y1, z0], [x0, y1, z1], [x0, y0, z1], color);
    this.quad([x1, y0, z0], [x1, y1, z0], [x1, y1, z1], [x1, y0, z1], color);
  }

  /** A box's twelve edges. */
  boxEdges(min: P, max: P, color: Rgba): void {
    const [x0, y0, z0] = min;
    const [x1, y1, z1] = max;
    for (const z of [z0, z1])
      this.loop(
        [
          [x0, y0, z],
          [x1, y0, z],
          [x1, y1, z],
          [x0, y1, z],
        ],
        color,
      );
    for (const [x, y] of [
      [x0, y0],
      [x1, y0],
      [x1, y1],
      [x0, y1],
    ])
      this.line([x, y, z0], [x, y, z1], color);
  }
}

/** The corners of one face of the block at a cell and top, in order around it. */
function faceCorners(wx: number, wy: number, top: number, face: FaceName): P[] {
  const r = OVERLAY_LIFT;
  const [x0, x1, y0, y1, z0, z1] = [wx - 0.5, wx + 0.5, wy - 0.5, wy + 0.5, top - 1, top];
  switch (face) {
    case 'top':
      return [
        [x0, y0, z1 + r],
        [x1, y0, z1 + r],
        [x1, y1, z1 + r],
        [x0, y1, z1 + r],
      ];
    case 'bottom':
      return [
        [x0, y0, z0 - r],
        [x1, y0, z0 - r],
        [x1, y1, z0 - r],
        [x0, y1, z0 - r],
      ];
    case 'north':
    case 'south': {
      const y = face === 'north' ? y1 : y0;
      return [
        [x0, y, z0],
        [x1, y, z0],
        [x1, y, z1],
        [x0, y, z1],
      ];
    }
    case 'east':
    case 'west': {
      const x = face === 'east' ? x1 : x0;
      return [
        [x, y0, z0],
        [x, y1, z0],
        [x, y1, z1],
        [x, y0, z1],
      ];
    }
  }
}

/** The marks as one list of coloured quads and one of coloured lines, in world coordinates. */
export function overlayGeometry(
  marks: OverlayMarks,
  area: ViewArea,
  colors: OverlayColors,
): OverlayGeometry {
  const out = new Builder();
  const gold = toLinear(SELECTION_GOLD);
  const dark = toLinear(colors.dark);
  const r = OVERLAY_LIFT;
  const wx = (c: MarkCell) => area.x + c.x;
  const wy = (c: MarkCell) => -(area.y + c.y);

  if (marks.hover) {
    const { cell, top, face } = marks.hover;
    out.loop(faceCorners(wx(cell), wy(cell), top, face), rgba(gold, 0.5));
  }

  if (marks.selection) {
    const { rect, surface, z } = marks.selection;
    for (let y = rect.y; y < rect.y + rect.rows; y++)
      for (let x = rect.x; x < rect.x + rect.columns; x++) {
        const cx = wx({ x, y });
        const cy = wy({ x, y });
        const h = surface(x, y) + r;
        out.quad(
          [cx - 0.5, cy - 0.5, h],
          [cx + 0.5, cy - 0.5, h],
          [cx + 0.5, cy + 0.5, h],
          [cx - 0.5, cy + 0.5, h],
          rgba(gold, 0.35),
        );
      }
    const x0 = area.x + rect.x - 0.5;
    const x1 = area.x + rect.x + rect.columns - 0.5;
    const y0 = -(area.y + rect.y + rect.rows - 1) - 0.5;
    const y1 = -(area.y + rect.y) + 0.5;
    const h = z + 2 * r;
    const square = (inset: number): P[] => [
      [x0 + inset, y0 + inset, h],
      [x1 - inset, y0 + inset, h],
      [x1 - inset, y1 - inset, h],
      [x0 + inset, y1 - inset, h],
    ];
    out.loop(square(0), rgba(dark, 1));
    out.loop(square(SELECTION_INSET), rgba(gold, 1));
  }

  if (marks.preview) {
    for (const { cell, top, look } of marks.preview.blocks) {
      const [cx, cy] = [wx(cell), wy(cell)];
      const e = 0.5 - 0.02;
      out.box(
        [cx - e, cy - e, top - 1 + 0.02],
        [cx + e, cy + e, top + 0.02],
        rgba(sceneLookColors[look].topColor, 0.6),
      );
    }
    const surface = toLinear(colors.surface);
    for (const { cell, z, height } of marks.preview.clears) {
      const [cx, cy] = [wx(cell), wy(cell)];
      const e = 0.5 + 0.02;
      const min: P = [cx - e, cy - e, z - 1 - 0.02];
      const max: P = [cx + e, cy + e, z - 1 + Math.max(1, height) + 0.02];
      out.box(min, max, rgba(surface, 0.6));
      out.boxEdges(min, max, rgba(dark, 0.6));
    }
  }

  const red = toLinear(BLOCKED_RED);
  const blocked = (cell: MarkCell, s: number) => {
    const [cx, cy] = [wx(cell), wy(cell)];
    const e = 0.5 + 0.02;
    out.box([cx - e, cy - e, s - 1 - 0.02], [cx + e, cy + e, s + 0.02], rgba(red, 0.45));
  };
  if (marks.snap) for (const cell of marks.snap.blocked) blocked(cell, marks.snap.surface);
  // `carriedRefused` is drawn by the overlay inside the carried group, which moves with it.
  for (const mark of marks.refused ?? []) blocked(mark, mark.top);

  return {
    mesh: {
      positions: new Float32Array(out.positions),
      colors: new Float32Array(out.colors),
      indices: new Uint32Array(out.indices),
    },
    lines: {
      positions: new Float32Array(out.linePositions),
      colors: new Float32Array(out.lineColors),
    },
  };
}

/** The quads' material: unlit, vertex colours with alpha, seen from both sides, pulled toward the camera. */
export const overlayMaterial = () =>
  new MeshBasicMaterial({
    name: 'overlay',
    vertexColors: true,
    transparent: true,
    depthWrite: false,
    toneMapped: false,
    side: DoubleSide,
    polygonOffset: true,
    polygonOffsetFactor: -2,
    polygonOffsetUnits: -2,
  });

export const overlayLineMaterial = () =>
  new LineBasicMaterial({
    name: 'overlay-lines',
    vertexColors: true,
    transparent: true,
    depthWrite: false,
    toneMapped: false,
  });

/** The overlay's mesh and lines, filled from `overlayGeometry`; the materials are the caller's. */
export class OverlayMeshes {
  readonly mesh: Mesh;
  readonly lines: LineSegments;

  constructor(meshMaterial: MeshBasicMaterial, lineMaterial: LineBasicMaterial, name = 'overlay') {
    this.mesh = new Mesh(new BufferGeometry(), meshMaterial);
    this.mesh.name = name;
    this.mesh.renderOrder = 10;
    this.mesh.frustumCulled = false;
    this.mesh.visible = false;
    this.lines = new LineSegments(new BufferGeometry(), lineMaterial);
    this.lines.name = `${name}-lines`;
    this.lines.renderOrder = 11;
    this.lines.frustumCulled = false;
    this.lines.visible = false;
  }

  set(geometry: OverlayGeometry): void {
    const mesh = new BufferGeometry();
    mesh.setAttribute('position', new BufferAttribute(geometry.mesh.positions, 3));
    mesh.setAttribute('color', new BufferAttribute(geometry.mesh.colors, 4));
    mesh.setIndex(new BufferAttribute(geometry.mesh.indices, 1));
    this.mesh.geometry.dispose();
    this.mesh.geometry = mesh;
    this.mesh.visible = geometry.mesh.indices.length > 0;
    const lines = new BufferGeometry();
    lines.setAttribute('position', new BufferAttribute(geometry.lines.positions, 3));
    lines.setAttribute('color', new BufferAttribute(geometry.lines.colors, 4));
    this.lines.geometry.dispose();
    this.lines.geometry = lines;
    this.lines.visible = geometry.lines.positions.length > 0;
  }

  dispose(): void {
    this.mesh.geometry.dispose();
    this.lines.geometry.dispose();
    this.mesh.removeFromParent();
    this.lines.removeFromParent();
  }
}
