/** The editor's edits on the largest draft, against structuredClone of the same draft. */
import {
  BlockIndex,
  draftFromLevel,
  spotOf,
  type Draft,
} from "../../web/editor/document/public-api";
import {
  copyRect,
  fillRect,
  layCurrentPath,
  moveGroupBy,
  moveRect,
  moveSectionBy,
  pasteClip,
  placeElement,
  stretchSectionBy,
} from "../../web/editor/edits/public-api";
import { maximumLevel } from "../../web/testing/maximum-level";
import { compare, type Comparison } from "./timing";

export function run(): Comparison[] {
  const draft: Draft = draftFromLevel(maximumLevel(false));
  if (draft.area.columns !== 99 || draft.slabs.length !== 37)
    throw new Error("not the largest draft");
  const all = { x: 0, y: 0, columns: 99, rows: 99 };
  // One section covering the whole ground, to stretch and move whole.
  const ground = fillRect(draft, all, "marble", 0);
  const clip = copyRect(draft, { x: 10, y: 10, columns: 8, rows: 8 }, 0)!;
  const hero =
    draft.objects.find((o) => o.kind === "warrior" || o.kind === "pull") ??
    draft.objects[0];
  const path = Array.from({ length: 20 }, (_, i) => ({
    x: i,
    y: 40,
    facing: "east" as const,
  }));
  const members = draft.objects
    .slice(0, 40)
    .map((o) => ({ kind: "object" as const, spot: spotOf(o) }));
  const clone = () => structuredClone(draft);
  const reference = "structuredClone of the draft";
  const quick = { targetMs: 16 };
  const whole = { targetMs: 50 };
  return [
    compare(
      "a one-cell fill",
      () =>
        fillRect(draft, { x: 50, y: 50, columns: 1, rows: 1 }, "parquet", 36),
      reference,
      clone,
      quick,
    ),
    compare(
      "a whole-area fill",
      () => fillRect(draft, all, "marble", 0),
      reference,
      clone,
      whole,
    ),
    compare(
      "a region move",
      () =>
        moveRect(draft, { x: 20, y: 20, columns: 10, rows: 10 }, 0, {
          x: 3,
          y: 2,
        }),
      reference,
      clone,
      quick,
    ),
    compare(
      "a paste",
      () => pasteClip(draft, clip, { x: 60, y: 60, z: 0 }),
      reference,
      clone,
      quick,
    ),
    compare(
      "a placement",
      () => placeElement(draft, "goblin", { ...spotOf(hero) }),
      reference,
      clone,
      quick,
    ),
    compare(
      "a current path",
      () => layCurrentPath(draft, path),
      reference,
      clone,
      quick,
    ),
    compare(
      "a section move of the whole ground",
      () => moveSectionBy(ground, { x: 0, y: 0 }, 0, { x: 0, y: 0, z: 1 }),
      reference,
      clone,
      whole,
    ),
    compare(
      "a stretch of the whole ground",
      () => stretchSectionBy(ground, { x: 0, y: 0 }, 0, "north", -1),
      reference,
      clone,
      whole,
    ),
    compare(
      "a group move of 40 objects",
      () => moveGroupBy(draft, members, { x: 1, y: 0 }),
      reference,
      clone,
      quick,
    ),
    compare(
      "building a BlockIndex",
      () => new BlockIndex(draft.slabs),
      reference,
      clone,
      whole,
    ),
  ];
}
