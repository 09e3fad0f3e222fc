/**
 * The level view's camera: the fit, the pose and its easing, and every way
 * the user moves it. One way in for the component, the capture and the
 * pointer code.
 *
 * What the component does with it:
 * - Keeps one `CameraView` (`newCameraView(bounds)` when it is made) and one
 *   `PerspectiveCamera`.
 * - Makes a `CameraController(canvas, host, hooks, options)` once it has
 *   started and `dispose()`s it on destruction. The hooks: `view`,
 *   `context()` (angle, the level's current bounds, the frame clock in ms,
 *   reduced motion, started), `camera()`, `size()` (CSS pixels), `canDrag()`
 *   (drawing, no other gesture), `changed()` (mark the camera dirty and
 *   redraw), and optionally `gesture(on)`, `dragChanged(kind)` (the cursor:
 *   "move" while orbiting, "all-scroll" while panning) and
 *   `contextClick(event)` (a right press that ended without moving).
 *   With `listenForPresses: false` the pointer code calls
 *   `controller.pointerDown(event)` as step 3 of its own press and reads
 *   `controller.dragging`; with `pageKeys: false` Space and F are left to the
 *   caller (`isFitKey`, then `controller.fit()`).
 * - The toolbar: `controller.zoomIn()`, `zoomOut()`, `fit()`; the buttons are
 *   disabled when `!canZoomIn(view)` / `!canZoomOut(view)`.
 * - Input changes: `angle` → `angleChanged(view, ctx)`; `slabs`, `area`,
 *   `empty` → mark `view.dirty` (edits never move the camera); a carry's
 *   start and end → `freezeFit(view, bounds)` / `thawFit(view)`.
 * - Frame step 11, while `view.dirty` or `view.ease`: `frameCamera(view,
 *   camera, {...ctx, size, planes: {base, water}})` places the camera, lays
 *   the base and water planes and sets the grid's fade; another frame is
 *   wanted while it answers `easing`.
 * - The capture's `placeCamera` is `placeCamera(camera, box, fitAngle, pose,
 *   aspect, far, planes)`; the ripple's middle and the buttons over cells
 *   use `project(camera, point, size)` (CSS pixels of the host).
 */
export * from './fit';
export * from './place-camera';
export * from './pose-ease';
export * from './view-camera';
export * from './wheel';
export * from './drags';
export * from './project';
export * from './camera-controller';
