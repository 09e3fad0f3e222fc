/**
 * Picking, standing and the pointer's tools for the level view.
 *
 * What the component wires:
 * - Per scene build: `pickScene(model, placed, levelArea)` from the drawn
 *   scene model (whose area is the shown area), the placed objects the
 *   meshes were built from and the level's own area, or `pickSceneOn` for
 *   another model with the same placed objects; a `ToolLevel` from the
 *   inputs with `toolLevel({slabs, area, empty, objects}, model.voxels)` so
 *   the block index is shared; `standingRules(toolLevel.standing)` is what
 *   the carrying module takes as its rules.
 * - `hitAt(scene, camera, point, size)` when the pointer moves or the camera
 *   or size changes; keep the answer and hand it out through
 *   `PointerView.hit` (it is asked for the same point several times per event).
 * - A `PointerState` (start from `POINTER_START`), replaced by what
 *   `pointerDown`, `pointerMove`, `pointerUp`, `pointerLost` ("pointercancel",
 *   "lostpointercapture"), `pointerLeave`, `applyPick` (on each change of
 *   `pick`), `dropPath` (Escape while laying) and `turnCurrentFacing` (R)
 *   return. Events come in as `pointerInput(event, canvas)`.
 * - `PointerView`: ready (started, no problem), level, pick, colours, the
 *   selection as `PointerSelection`, copyCarried and carryBlocked (from the
 *   carrying module), shift, `hit` and `ray` (`castRay` through the camera).
 * - `PointerHooks`: `capture` is the canvas's `setPointerCapture` (a
 *   `NotFoundError` is caught here and starts nothing); `gesture` emits the
 *   output; `camera` is the camera controller's orbit and pan drags; `carry`
 *   the carrying module (copies put down, carries started, moved, dropped
 *   and lost); the selection calls; `openMenu`; `clearPick`; and the three
 *   edits, each with its text, to be spoken once the editor hands back a
 *   changed level (`place` also selects the object and speaks it).
 * - "contextmenu": always `preventDefault`; open the item menu from the
 *   event only when `contextMenuOpens(state, onFocusedButton)`.
 * - Derived, after each event or frame: `pressState` → `cursorFor` for the
 *   canvas; `pointerMarks` for the hovered face, the cleared columns, the
 *   blocked cells and the tile ghost's blocks; `placingGhost`; `shownPath`
 *   for the ghost belts; `underPointer` for the hover panel.
 *
 * Every cell, spot and point these hand out is finite and never −0.
 */
export * from './ray';
export * from './part-boxes';
export * from './box-grid';
export * from './pick';
export * from './standing';
export * from './tools';
export * from './pointer';
export * from './under-pointer';
export * from './marks';
