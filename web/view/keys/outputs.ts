/** The view's output events as plain values, so key handlers can answer them. */
import type { Spot } from '../../editor/document/public-api';
import type {
  DuplicateEvent,
  EyedropEvent,
  FillAtEvent,
  GroupEditEvent,
  LayCurrentsEvent,
  MoveBlocksEvent,
  MoveEvent,
  MoveRegionEvent,
  PasteEvent,
  PlaceEvent,
  RaiseEvent,
  RecolorBlocksEvent,
  RecolorEvent,
  RemoveSlabEvent,
  ReplaceBlocksEvent,
  SectionEvent,
  StretchBlocksEvent,
  TurnEvent,
} from '../level-view-events';

/** Each output's name with the payload it carries. */
export interface ViewEvents {
  fillAt: FillAtEvent;
  place: PlaceEvent;
  layCurrents: LayCurrentsEvent;
  move: MoveEvent;
  removeSlab: RemoveSlabEvent;
  raise: RaiseEvent;
  moveRegion: MoveRegionEvent;
  pasteCells: PasteEvent;
  turn: TurnEvent;
  recolor: RecolorEvent;
  remove: Spot;
  moveBlocks: MoveBlocksEvent;
  replaceBlocks: ReplaceBlocksEvent;
  recolorBlocks: RecolorBlocksEvent;
  removeBlocks: SectionEvent;
  stretchBlocks: StretchBlocksEvent;
  eyedrop: EyedropEvent;
  duplicate: DuplicateEvent;
  duplicateBlocks: MoveBlocksEvent;
  groupEdit: GroupEditEvent;
}

/** One edit request: the component emits `event` on the output named `name`. */
export type ViewOutput = {
  [K in keyof ViewEvents]: { readonly name: K; readonly event: ViewEvents[K] };
}[keyof ViewEvents];

/** Whether the output changes the level (and so waits for the editor's answer). */
export function editsLevel(output: ViewOutput): boolean {
  return output.name !== 'eyedrop';
}
