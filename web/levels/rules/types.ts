/** The level records as the page holds them: the JSON of the back end's records. */
import type { EmptyLook, Facing, FloorKind, LevelStyle, ObjectColor, ObjectKind } from './tables';

export interface Size {
  columns: number;
  rows: number;
}

/** One layer of blocks: its top height and one row of look codes per level row. */
export interface Slab {
  top: number;
  rows: string[];
}

/** A hero or game object; `color` is left out when it has none. */
export interface LevelObject {
  kind: ObjectKind;
  x: number;
  y: number;
  z: number;
  facing: Facing;
  color?: ObjectColor;
}

/** A level in format 2, the one the page edits and stores. */
export interface LevelContent {
  format: 2;
  id: string;
  name: string;
  size: Size;
  empty: EmptyLook;
  sun?: number;
  fog?: number;
  camera?: number;
  fill?: FloorKind;
  blocks: Slab[];
  objects: LevelObject[];
  screenshotAuto?: true;
  screenshot?: string;
}

export interface LevelObjectV1 {
  kind: ObjectKind;
  x: number;
  y: number;
  facing: Facing;
  color?: ObjectColor;
}

/** A level in format 1, read and upgraded, never written. */
export interface LevelContentV1 {
  format: 1;
  id: string;
  name: string;
  size: Size;
  empty: EmptyLook;
  style?: LevelStyle;
  sun?: number;
  fog?: number;
  camera?: number;
  fill?: FloorKind;
  base: string[];
  floors?: string[];
  walls?: string[];
  objects: LevelObjectV1[];
  screenshot?: string;
}

/** One stored undo step: its number and the editor's opaque state. */
export interface HistoryStep {
  step: number;
  state: unknown;
}

/** A level's stored undo history as read back. */
export interface LevelHistory {
  steps: HistoryStep[];
  cursor: number;
}

/** How a save changes the stored history: afterwards exactly `first`..`last` are kept. */
export interface HistoryChanges {
  write: HistoryStep[];
  first: number;
  last: number;
  cursor: number;
}

/** A stored level with its times (UTC, YYYY-MM-DDTHH:MM:SS.SSSZ). */
export interface LevelRecord {
  id: string;
  content: LevelContent;
  createdAt: string;
  updatedAt: string;
}

/** A row of the level list. */
export interface LevelListItem {
  id: string;
  name: string;
  columns: number;
  rows: number;
  createdAt: string;
  updatedAt: string;
  slot: number | null;
  screenshot: string | null;
}
