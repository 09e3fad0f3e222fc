/**
 * Keys, selection, the accessible buttons and the spoken texts of the 3D
 * level view, as plain functions over plain records. The component
 * (`LevelView`) wires them in; everything here is pure but `LiveViewSpeaker`
 * and the two DOM helpers of focus.ts.
 *
 * What the component keeps: `selection: Selection` (start `NO_SELECTION`),
 * `clip: Clip | null`, `currentFacing` (start "east"), `refocus:
 * FocusTarget | null`, `held: HeldSpeech[]`, the remembered focused button
 * (`targetOfFocus(focusOf(…))` on host focusin), and the buttons of the last
 * pass with the versions they were placed for.
 *
 * What it calls:
 * - document keydown: `editKey(keyPress(event), context)` with a
 *   `KeyContext` (the inputs as `viewDraft(slabs, area, empty, objects)`,
 *   `focusOf(document.activeElement, host)`, the hit as a `PointerSubject`,
 *   the camera's unwrapped yaw, `gesture`, motion's `catchingUp`, `drawn`,
 *   `isMac`, and the pointer's standing rules bound to the level:
 *   `(cell, o) => landingOn(level, cell, o)`, `(spot, o) => canStand(level,
 *   spot, o)`). Null: leave the event alone. Otherwise `preventDefault()`
 *   and apply the `KeyOutcome`: record
 *   `sending` (for every output but an eyedrop: `editsLevel`) and emit `emit` on the output named `emit.name`; push
 *   `holdSpeech(sayAfterEdit, {slabs, objects})` onto `held`; say `say` at
 *   once; take `selection`, `clip`, `currentFacing`, `refocus`; on
 *   `startCopy` start carrying a copy (duplicateKey).
 * - document keydown/keyup: `holdsRipple(event.key, isMac)` holds the undo
 *   ripple while down. Z and Y are never handled here.
 * - capturing keydown: `escapeKey(press, EscapeContext)` → drop the path,
 *   drop the carry, clear the selection or clear the pick; null keeps the
 *   default.
 * - item menu: opens when `menuOpens(selection, gesture)`, at the pointer
 *   or, for the context-menu key on a button (selecting it first), at
 *   `menuPointOf(place)`; `menuTarget(draft, selection)` is its target; its events
 *   `menuTurn`, `menuRecolor`, `menuReplace`, `menuRemove` (outcomes as
 *   above); duplicate starts a copy; closed: `menuClosedFocus(…)`.
 * - a button's focus or click: `selectByButton(draft, selection, member)`;
 *   Shift+click: `toggleMember(…)` (say its text at once).
 * - on `slabs`/`area`/`objects` change: `followArea(selection, oldArea,
 *   newArea)`, `shiftHeld(held, dx, dy)`, `shiftTarget(refocus, dx, dy)`
 *   with dx, dy = old origin − new; `tidyGroup(draft, selection, catchingUp)`.
 * - the buttons: `placedObjects(draft)` and `placedSections(draft)` (they
 *   depend on the level only: compute them when `slabs`, `area` or
 *   `objects` change), rendered with `@for … track key`,
 *   each with `data-key`, object buttons `data-spot` = `spotKey(spot)`,
 *   section buttons `data-top` and `data-cells`, `aria-label` = label,
 *   marked selected when `selectedButtons(draft, selection)` holds the key;
 *   transparent, `pointer-events: none`.
 *   After a frame, when `placementDue(last, {viewVersion, drawnVersion},
 *   listChanged)`: `projectBoxes` over `placedButtons(…).boxes` through the camera's
 *   `viewProjection`, then `writePlaces`, which writes the transform of
 *   each button that moved (a box with a corner behind the camera is hidden).
 * - the pointer's view of the selection: `pointerSelection(draft, selection)`;
 *   its hooks `toggleMember`, `selectObject` (`objectSelection`),
 *   `selectSection` and `clearSelection` (`NO_SELECTION`) set it; the texts
 *   its edits ask for go through `holdSpeech` like the keys'.
 * - after every render: `releaseHeld(held, draft, motion.sent !== null)`
 *   (say each text through a `ViewSpeaker`, normally `LiveViewSpeaker`, keep `held`);
 *   then `focusAfterRender({refocus, rememberedGone, focusOnBody, selection,
 *   catchingUp}, objectButtons, sectionButtons)` → `focusInView(host, focus)`
 *   when focus is not null; `refocus = keep`.
 * - derived for the mouse help and menu: `canRecolor`, `canTurn`,
 *   `itemSelected`, `groupInfo`, `actingGroup`, `selectedObject`,
 *   `selectedSection`, `selectedCells`.
 */
export * from './arrows';
export * from './button-places';
export * from './buttons';
export * from './focus';
export * from './key-table';
export * from './menu-actions';
export * from './outputs';
export * from './sections';
export * from './selection';
export * from './speech';
export * from './texts';
