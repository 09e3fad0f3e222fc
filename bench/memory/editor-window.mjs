// The editor window the memory scripts open: a level (the small one unless
// told) saved through the bridge, then an editor window on it, waited for
// until its document has loaded and its 3D view has drawn.
import { waitFor } from "../../e2e/webdriver.mjs";

export const smallLevel = {
  format: 2,
  id: "0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0e",
  name: "Small yard",
  size: { columns: 3, rows: 2 },
  empty: "void",
  blocks: [
    { top: 0, rows: ["ccc", "ccc"] },
    { top: 1, rows: ["  H", "   "] },
  ],
  objects: [
    { kind: "warrior", x: 0, y: 0, z: 0, facing: "south" },
    { kind: "door", x: 1, y: 1, z: 0, facing: "north", color: "gold" },
  ],
};

async function answerOf(call) {
  const answer = await call;
  if (answer && "err" in answer) throw new Error(answer.err);
  return answer.ok;
}

/** Opens the editor window on the level and leaves the session in it. */
export async function openEditor(app, level = smallLevel) {
  await answerOf(app.invoke("level_save", { content: level }));
  await answerOf(
    app.invoke("open_level_editor", {
      levelId: level.id,
      newLevelName: "New level",
      background: [24, 28, 36],
      theme: null,
    }),
  );
  await waitFor(
    async () => (await app.switchToLabel("level-editor-1")) !== null,
    {
      timeout: 60000,
      interval: 250,
    },
  );
  const drawn = `const e = document.querySelector('app-editor');
    const view = document.querySelector('app-level-view');
    return !!e && !e.hasAttribute('aria-busy') && !!view && !view.classList.contains('waiting')`;
  await waitFor(async () => (await app.exec(drawn)) === true, {
    timeout: 180000,
    interval: 250,
  });
}
