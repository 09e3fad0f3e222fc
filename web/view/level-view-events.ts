/**
 * What the 3D level view emits: one edit request per gesture or key, with
 * the arguments of the edit operation the editor page applies for it.
 */
import type { Cell, Rect, Spot, TileId } from '../editor/document/public-api';
import type {
  Clip,
  GroupMember,
  PastePoint,
  PathCell,
  Side,
  Vector,
} from '../editor/edits/public-api';
import type { LevelObject, ObjectColor, ObjectKind } from '../levels/rules';

export interface FillAtEvent {
  readonly rect: Rect;
  readonly tile: TileId;
  readonly top: number;
}
export interface PlaceEvent {
  readonly kind: ObjectKind;
  readonly at: Spot;
  readonly color?: ObjectColor | null;
}
export interface MoveEvent {
  readonly from: Spot;
  readonly to: Spot;
}
export interface RemoveSlabEvent {
  readonly rect: Rect;
  readonly z: number;
}
export interface RaiseEvent {
  readonly rect: Rect;
  readonly z: number;
  readonly by: number;
}
export interface MoveRegionEvent {
  readonly rect: Rect;
  readonly z: number;
  readonly by: Vector;
}
export interface PasteEvent {
  readonly clip: Clip;
  readonly at: PastePoint;
}
export interface TurnEvent {
  readonly cell: Spot;
  readonly by: number;
}
export interface RecolorEvent {
  readonly cell: Spot;
  readonly color: ObjectColor;
}
/** A block section, named by one of its cells and its top. */
export interface SectionEvent {
  readonly cell: Cell;
  readonly top: number;
}
export interface MoveBlocksEvent extends SectionEvent {
  readonly by: Vector;
}
export interface ReplaceBlocksEvent extends SectionEvent {
  readonly kind: TileId;
}
export interface RecolorBlocksEvent extends SectionEvent {
  readonly color: string;
}
export interface StretchBlocksEvent extends SectionEvent {
  readonly side: Side;
  readonly by: number;
}
export interface EyedropEvent {
  readonly pick: string;
  readonly color?: string;
}
export type GroupEdit =
  | { readonly kind: 'move'; readonly by: Vector }
  | { readonly kind: 'duplicate'; readonly by: Vector }
  | { readonly kind: 'remove' }
  | { readonly kind: 'turn'; readonly by: number }
  | { readonly kind: 'recolor'; readonly color: string };
export interface GroupEditEvent {
  readonly members: readonly GroupMember[];
  readonly edit: GroupEdit;
}
export type LayCurrentsEvent = readonly PathCell[];
export type DuplicateEvent = LevelObject;
