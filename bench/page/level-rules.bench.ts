/** The page's level rules on the largest level, against reading its text. */
import { isLevel, migrateLevel } from "../../web/levels/rules";
import { maximumLevel } from "../../web/testing/maximum-level";
import { compare, type Comparison } from "./timing";

export function run(): Comparison[] {
  const text = JSON.stringify(maximumLevel());
  const level = JSON.parse(text);
  if (!isLevel(level) || migrateLevel(level) !== level)
    throw new Error("the largest level is not a level");
  const parse = () => JSON.parse(text);
  return [
    compare(
      "isLevel of the largest level",
      () => isLevel(level),
      "JSON.parse of its text",
      parse,
      { targetMs: 50 },
    ),
    compare(
      "migrateLevel of the largest level",
      () => migrateLevel(level),
      "JSON.parse of its text",
      parse,
      {
        targetMs: 50,
      },
    ),
  ];
}
