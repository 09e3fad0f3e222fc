/** Loading a full history of the largest level, and the page's share of one save of it. */
import {
  draftFromLevel,
  levelFromDraft,
  sameDraft,
  type Draft,
} from "../../web/editor/document/draft";
import {
  EditHistory,
  historyDelta,
} from "../../web/editor/history/edit-history";
import { historyFromStored } from "../../web/editor/history/readers";
import type { LevelHistory } from "../../web/levels/rules";
import { maximumLevel } from "../../web/testing/maximum-level";
import { compare, type Comparison } from "./timing";

export function run(): Comparison[] {
  const level = maximumLevel(false);
  const present = draftFromLevel(level);
  // 100 drafts of the largest level, each a step of sun from the one before, the last the level itself.
  const drafts: Draft[] = Array.from({ length: 100 }, (_, i) => ({
    ...present,
    sun: i === 99 ? present.sun : 6 + (i % 48) * 0.25,
  }));
  const text = JSON.stringify({
    steps: drafts.map((state, step) => ({ step, state })),
    cursor: 99,
  });
  const stored = JSON.parse(text) as LevelHistory;
  const load = () => historyFromStored(stored, level);
  if (load()?.steps.length !== 100)
    throw new Error("the stored history is not usable");

  // 100 held steps, the store holding all but the newest.
  const history = new EditHistory<Draft>(drafts[0], sameDraft);
  for (const d of drafts.slice(1)) history.change(d);
  const kept = history.snapshot;
  history.change({ ...present, fog: 5 });
  const withShot = maximumLevel(true);
  const save = () =>
    JSON.stringify({
      content: {
        ...levelFromDraft(history.present, level.id, "Untitled level"),
        screenshot: withShot.screenshot,
      },
      history: historyDelta(kept, history.snapshot),
    });
  const content = {
    ...levelFromDraft(history.present, level.id, "Untitled level"),
    screenshot: withShot.screenshot,
  };

  return [
    compare(
      "historyFromStored of 100 largest drafts",
      load,
      "JSON.parse of the same text",
      () => JSON.parse(text),
      {
        runs: 5,
        targetMs: 1000,
      },
    ),
    compare(
      "the page's share of one save (levelFromDraft, historyDelta, the request's text)",
      save,
      "JSON.stringify of the content alone",
      () => JSON.stringify(content),
    ),
  ];
}
