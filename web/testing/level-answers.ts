/**
 * What the level commands answer, as the back end's command test checks them:
 * the desktop store's tests are answered from these files.
 */
import levelGet from './level-answers/level-get.json';
import levelHistory from './level-answers/level-history.json';
import levelListKnown from './level-answers/level-list-known.json';
import levelList from './level-answers/level-list.json';
import refusals from './level-answers/refusals.json';

import type { LevelHistory, LevelListItem, LevelRecord } from '../levels/rules';

export interface LevelSummaryAnswer extends LevelListItem {
  screenshotKey: string | null;
}

export interface RefusalAnswer {
  command: string;
  args: Record<string, unknown>;
  error: string;
}

/** A fresh copy each time, so no test changes another's answers. */
export const answers = {
  get: () => structuredClone(levelGet) as LevelRecord,
  list: () => structuredClone(levelList) as LevelSummaryAnswer[],
  listKnown: () => structuredClone(levelListKnown) as LevelSummaryAnswer[],
  history: () => structuredClone(levelHistory) as LevelHistory,
  refusals: () => structuredClone(refusals) as RefusalAnswer[],
};
