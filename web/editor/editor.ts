import { LiveAnnouncer } from '@angular/cdk/a11y';
import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  computed,
  effect,
  inject,
  signal,
  untracked,
  viewChild,
  type WritableSignal,
} from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';
import { MatSnackBar } from '@angular/material/snack-bar';
import { ActivatedRoute } from '@angular/router';

import { readSetting, writeSetting } from '../core/local-settings';
import { isHero, isObjectKind, trimName, type EmptyLook } from '../levels/rules';
import { LevelView } from '../view/level-view';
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
} from '../view/level-view-events';
import { SCREENSHOTS } from '../view/screenshots';
import { colorKindOf } from './art/swatches';
import { ASK_CONFIRMATION } from './autosave/ask-discard';
import { EditorSave, UNTITLED } from './autosave/editor-save';
import { SCREENSHOT_TIMING } from './autosave/screenshot-timing';
import { levelFromDraft, type Draft, type Spot, type TileId } from './document/public-api';
import {
  clearSlabRect,
  duplicateGroupBy,
  duplicateObjectAt,
  duplicateSectionBy,
  fillRect,
  hasBeach,
  layCurrentPath,
  moveGroupBy,
  moveObjectTo,
  moveRect,
  moveSectionBy,
  pasteClip,
  placeElement,
  raiseRect,
  recolorGroupTo,
  recolorObjectTo,
  recolorSectionTo,
  removeGroupAll,
  removeObjectAt,
  removeSectionAt,
  replaceSectionLook,
  setDraftCamera,
  setDraftFog,
  setDraftName,
  setDraftSun,
  setEmptyLook,
  stretchSectionBy,
  turnGroupBy,
  turnObjectBy,
  waterOnlyObjects,
} from './edits/public-api';
import { BEACH_NOTE_TEXT, BEACH_NOTE_TITLE, EmptyLookButton } from './empty-look';
import { HOME_ACTIVATED } from './editor-windows';
import { cutAtCaret, fittingInsert } from './name-field';
import {
  ElementPalette,
  FavoritesBar,
  loadPaletteColors,
  savePaletteColors,
  type PaletteColors,
  type Unavailable,
} from './palette/public-api';
import { ScreenshotBox, deleteScreenshotQuestion } from './screenshot-box';
import { ScreenshotRules, ScreenshotTimingRelay, drawnContent } from './screenshot-rules';
import { shortcutFor } from './shortcut';
import { CameraSlider } from './sliders/camera-slider';
import { FogSlider } from './sliders/fog-slider';
import { SunSlider } from './sliders/sun-slider';
import {
  readViewSwitches,
  viewSwitchNames,
  writeViewSwitch,
  type ViewSwitch,
} from './view-switches';

/** What the page uses of the 3D view besides its inputs and outputs. */
export interface LevelViewSurface {
  capture(): Promise<Blob | null>;
  focusSelf(): void;
}

const WATER_ONLY = $localize`:@@waterOnlyReason:Only in water levels. Set Empty space to Water to use it.`;
const NO_WATER: Unavailable = new Map([
  ['lily-pad', WATER_ONLY],
  ['current', WATER_ONLY],
]);
const IN_WATER: Unavailable = new Map();
const BEACH_NOTE_SETTING = 'beachNote';

/** The question before a switch to void takes `count` water-only objects away. */
function voidQuestion(levelName: string, count: number) {
  return {
    title: $localize`:@@switchToVoidTitle:Switch to Void?`,
    itemName: levelName,
    description: $localize`:@@switchToVoidDescription:The currents, lily pads (with what's on them), rocks, crystals and skipping stones in this level's water (${count}:count: in all) will be removed. You can undo this.`,
    confirmLabel: $localize`:@@switchToVoidConfirm:Remove and switch`,
  };
}

/**
 * The editor page: the palette, the level's header controls, the 3D view
 * with the favourites over it, and Done. Every change becomes one undo step
 * and a save at once; Z undoes and Y redoes.
 */
@Component({
  selector: 'app-editor',
  imports: [
    CameraSlider,
    ElementPalette,
    EmptyLookButton,
    FavoritesBar,
    FogSlider,
    LevelView,
    MatButtonModule,
    MatFormFieldModule,
    MatInputModule,
    ScreenshotBox,
    SunSlider,
  ],
  templateUrl: './editor.html',
  styleUrl: './editor.scss',
  changeDetection: ChangeDetectionStrategy.OnPush,
  providers: [
    { provide: ScreenshotTimingRelay, useFactory: () => new ScreenshotTimingRelay() },
    { provide: SCREENSHOT_TIMING, useExisting: ScreenshotTimingRelay },
    EditorSave,
  ],
  host: {
    '[attr.aria-busy]': "save.status() === 'loading' ? 'true' : null",
    '(document:keydown)': 'shortcut($event)',
  },
})
export class Editor {
  /** The level being edited, its history and its saving. */
  protected readonly save = inject(EditorSave);
  private readonly dialog = inject(MatDialog);
  private readonly ask = inject(ASK_CONFIRMATION);
  private readonly announcer = inject(LiveAnnouncer);
  private readonly view = viewChild<LevelViewSurface>('view');
  private readonly palette = viewChild(ElementPalette);
  /** Screenshots can be taken and picked (inside the desktop app). */
  protected readonly canScreenshot = inject(SCREENSHOTS) !== null;

  protected readonly untitled = UNTITLED;
  protected readonly status = this.save.status;
  protected readonly draft = this.save.draft;
  /** The picked palette element (a tile id or an object kind), or null. */
  protected readonly pick = signal<string | null>(null);
  /** The remembered colour of each slot. */
  protected readonly colors = signal<PaletteColors>(loadPaletteColors());
  /** The remembered colour of a picked object kind with colours. */
  protected readonly pickColor = computed(() => {
    const pick = this.pick();
    if (pick === null || !isObjectKind(pick)) return null;
    const slot = colorKindOf(pick);
    return slot === null ? null : this.colors()[slot];
  });
  /** A header slider's value while it is dragged. */
  protected readonly sunLive = signal<number | null>(null);
  protected readonly fogLive = signal<number | null>(null);
  protected readonly cameraLive = signal<number | null>(null);
  /** The view's switches, shared by every editor window through web storage. */
  private readonly switches = readViewSwitches();
  protected readonly shadows = signal(this.switches.shadows);
  protected readonly waterEffect = signal(this.switches.waterEffect);
  protected readonly guides = signal(this.switches.guides);
  protected readonly moveControls = signal(this.switches.moveControls);
  protected readonly scaleControls = signal(this.switches.scaleControls);
  /** A pointer gesture runs in the view. */
  protected readonly gesture = signal(false);
  /** Raised by each undo and redo that moved the history. */
  protected readonly historyJumps = signal(0);
  /** Picks that the level can't take now, with the reason. */
  protected readonly unavailable = computed(() =>
    this.draft().empty === 'water' ? IN_WATER : NO_WATER,
  );
  /** A beach holds the empty look at water. */
  protected readonly emptyFixed = computed(() => hasBeach(this.draft().slabs));
  /** The beach note is shown. */
  protected readonly beachNote = signal(false);
  protected readonly canUndo = computed(() => this.save.canUndo() && !this.gesture());
  protected readonly canRedo = computed(() => this.save.canRedo() && !this.gesture());
  protected readonly sunShown = computed(() => this.sunLive() ?? this.draft().sun);
  protected readonly fogShown = computed(() => this.fogLive() ?? this.draft().fog);
  protected readonly cameraShown = computed(() => this.cameraLive() ?? this.draft().camera);
  /** The user holds something the automatic screenshot waits for. */
  private readonly holding = computed(
    () =>
      this.gesture() ||
      this.sunLive() !== null ||
      this.fogLive() !== null ||
      this.cameraLive() !== null,
  );
  /** When the editor takes, puts off and replaces the level's screenshot. */
  protected readonly screenshots: ScreenshotRules;

  constructor() {
    // Read once: a new level's address changes in place after its first save.
    const id = inject(ActivatedRoute).snapshot.paramMap.get('id');
    const snackBar = inject(MatSnackBar);
    const save = this.save;

    this.screenshots = new ScreenshotRules({
      service: inject(SCREENSHOTS),
      capture: () => this.view()?.capture() ?? Promise.resolve(null),
      holding: () => this.holding(),
      ready: () => save.status() === 'ready',
      stored: () => save.stored,
      screenshot: () => save.screenshot(),
      picked: () => save.screenshotPicked(),
      setScreenshot: (shot, picked) => save.setScreenshot(shot, picked),
      snack: (text, duration) => void snackBar.open(text, undefined, { duration }),
      homeActivated: inject(HOME_ACTIVATED),
    });
    inject(ScreenshotTimingRelay).target = this.screenshots.timing;

    // Step 1: the close guard, the deletion watch and the level.
    const destroyRef = inject(DestroyRef);
    destroyRef.onDestroy(this.save.start(id));

    // Step 2: a pick the level can no longer take goes.
    effect(() => {
      const pick = this.pick();
      if (pick !== null && this.unavailable().has(pick)) this.pick.set(null);
    });

    // Step 3: the switches as they change; the first run only notes them.
    const written = { ...this.switches };
    effect(() => {
      for (const name of viewSwitchNames) {
        const on = this.switchSignal(name)();
        if (on === written[name]) continue;
        written[name] = on;
        untracked(() => writeViewSwitch(name, on));
      }
    });

    // Step 4: automatic screenshots.
    effect(() => {
      if (save.status() !== 'ready') return;
      const drawn = drawnContent(save.draft());
      untracked(() => this.screenshots.drawn(drawn));
    });
    effect(() => {
      this.holding();
      untracked(() => this.screenshots.holdingChanged());
    });
    this.screenshots.start();
    destroyRef.onDestroy(() => this.screenshots.dispose());
  }

  private switchSignal(name: ViewSwitch): WritableSignal<boolean> {
    return this[name];
  }

  /**
   * Before the name field takes a text in: what would pass the level rule's
   * length is cut to fit at the caret, or refused when nothing fits, so the
   * rest of the name and the caret stay where they were.
   */
  protected nameBeforeInput(event: InputEvent): void {
    if (!event.inputType.startsWith('insert') || event.isComposing) return;
    const typed = event.data ?? event.dataTransfer?.getData('text/plain') ?? null;
    if (typed === null) return;
    const field = event.target as HTMLInputElement;
    // A one-line field drops line breaks from what it takes in.
    const text = typed.replace(/[\r\n]/g, '');
    const start = field.selectionStart ?? field.value.length;
    const end = field.selectionEnd ?? start;
    const fit = fittingInsert(field.value, start, end, text);
    if (fit === text) return;
    event.preventDefault();
    if (fit === '') return;
    field.setRangeText(fit, start, end, 'end');
    this.nameTyped(field);
  }

  /** Each input of the name field: the name as typed, over the limit only after a composition, then cut at the caret. */
  protected rename(event: Event): void {
    this.nameTyped(event.target as HTMLInputElement);
  }

  private nameTyped(field: HTMLInputElement): void {
    const caret = field.selectionEnd ?? field.value.length;
    const cut = cutAtCaret(field.value, caret);
    if (cut.value !== field.value) {
      field.value = cut.value;
      field.setSelectionRange(cut.caret, cut.caret);
    }
    this.save.change(setDraftName(this.draft(), cut.value), 'name');
  }

  /** Leaving the name field: an empty name becomes "Untitled level", and the typing ends as one step. */
  protected nameDone(): void {
    if (trimName(this.draft().name) === '')
      this.save.change(setDraftName(this.draft(), UNTITLED), 'name');
    this.save.endGroup();
  }

  protected setSun(value: number): void {
    this.save.change(setDraftSun(this.draft(), value));
  }

  protected setFog(value: number): void {
    this.save.change(setDraftFog(this.draft(), value));
  }

  protected setCamera(value: number): void {
    this.save.change(setDraftCamera(this.draft(), value));
  }

  /** Changes the empty look; a switch to void that removes water-only objects asks first. */
  protected async setEmpty(look: EmptyLook): Promise<void> {
    const asked = this.draft();
    if (look === 'void' && asked.empty !== 'void') {
      const count = waterOnlyObjects(asked).length;
      if (count > 0) {
        const name = levelFromDraft(asked, this.save.id, UNTITLED).name;
        if (!(await this.ask(voidQuestion(name, count)))) return;
      }
    }
    // The draft may have changed while the question was open.
    this.save.change(setEmptyLook(this.draft(), look));
  }

  /** Takes an edit's result: a changed draft is one undo step and a save. */
  protected edit(next: Draft): void {
    const before = this.draft();
    if (next === before) return;
    this.save.change(next);
    if (!hasBeach(before.slabs) && hasBeach(next.slabs)) this.noteBeach();
  }

  private tileColor(tile: TileId): string | null {
    if (tile === 'tech') return this.colors().tech;
    if (tile === 'beach') return this.colors().beach;
    return null;
  }

  protected fillAt(e: FillAtEvent): void {
    this.edit(fillRect(this.draft(), e.rect, e.tile, e.top, this.tileColor(e.tile)));
  }

  protected removeSlab(e: RemoveSlabEvent): void {
    this.edit(clearSlabRect(this.draft(), e.rect, e.z));
  }

  protected raise(e: RaiseEvent): void {
    this.edit(raiseRect(this.draft(), e.rect, e.z, e.by));
  }

  protected moveRegion(e: MoveRegionEvent): void {
    this.edit(moveRect(this.draft(), e.rect, e.z, e.by));
  }

  /** The view's copied cells put down; an event without them (nothing was copied) is no edit. */
  protected pasteCells(e: PasteEvent | undefined): void {
    if (e?.clip == null || e.at == null) return;
    this.edit(pasteClip(this.draft(), e.clip, e.at));
  }

  /** Places an object; a placed hero is put down from the hand, a refused one stays picked. */
  protected place(e: PlaceEvent): void {
    const before = this.draft();
    const next = placeElement(before, e.kind, e.at, e.color);
    this.edit(next);
    if (next !== before && isHero(e.kind)) this.pick.set(null);
  }

  protected layCurrents(path: LayCurrentsEvent): void {
    this.edit(layCurrentPath(this.draft(), path));
  }

  protected move(e: MoveEvent): void {
    this.edit(moveObjectTo(this.draft(), e.from, e.to));
  }

  protected duplicate(object: DuplicateEvent): void {
    this.edit(duplicateObjectAt(this.draft(), object));
  }

  protected turn(e: TurnEvent): void {
    this.edit(turnObjectBy(this.draft(), e.cell, e.by));
  }

  protected recolor(e: RecolorEvent): void {
    this.edit(recolorObjectTo(this.draft(), e.cell, e.color));
  }

  protected remove(spot: Spot): void {
    this.edit(removeObjectAt(this.draft(), spot));
  }

  protected moveBlocks(e: MoveBlocksEvent): void {
    this.edit(moveSectionBy(this.draft(), e.cell, e.top, e.by));
  }

  protected duplicateBlocks(e: MoveBlocksEvent): void {
    this.edit(duplicateSectionBy(this.draft(), e.cell, e.top, e.by));
  }

  protected replaceBlocks(e: ReplaceBlocksEvent): void {
    this.edit(replaceSectionLook(this.draft(), e.cell, e.top, e.kind, this.tileColor(e.kind)));
  }

  protected recolorBlocks(e: RecolorBlocksEvent): void {
    this.edit(recolorSectionTo(this.draft(), e.cell, e.top, e.color));
  }

  protected removeBlocks(e: SectionEvent): void {
    this.edit(removeSectionAt(this.draft(), e.cell, e.top));
  }

  protected stretchBlocks(e: StretchBlocksEvent): void {
    this.edit(stretchSectionBy(this.draft(), e.cell, e.top, e.side, e.by));
  }

  protected groupEdit({ members, edit }: GroupEditEvent): void {
    const draft = this.draft();
    switch (edit.kind) {
      case 'move':
        return this.edit(moveGroupBy(draft, members, edit.by));
      case 'duplicate':
        return this.edit(duplicateGroupBy(draft, members, edit.by));
      case 'remove':
        return this.edit(removeGroupAll(draft, members));
      case 'turn':
        return this.edit(turnGroupBy(draft, members, edit.by));
      case 'recolor':
        return this.edit(recolorGroupTo(draft, members, edit.color));
    }
  }

  /** Takes the element (and colour) under the pointer into the hand. */
  protected eyedrop({ pick, color }: EyedropEvent): void {
    if (this.unavailable().has(pick)) return;
    const slot = colorKindOf(pick);
    if (color !== undefined && slot !== null && this.colors()[slot] !== color)
      this.setColors({ ...this.colors(), [slot]: color });
    this.pick.set(pick);
    this.palette()?.reveal(pick);
  }

  /** Takes new remembered colours, storing only the slots that changed. */
  protected setColors(next: PaletteColors): void {
    const present = this.colors();
    const changed = Object.fromEntries(
      Object.entries(next).filter(
        ([slot, color]) => present[slot as keyof PaletteColors] !== color,
      ),
    );
    if (Object.keys(changed).length === 0) return;
    savePaletteColors(changed);
    this.colors.set(next);
  }

  protected undo(): void {
    if (this.gesture()) return;
    if (this.save.undo()) this.historyJumps.update((n) => n + 1);
  }

  protected redo(): void {
    if (this.gesture()) return;
    if (this.save.redo()) this.historyJumps.update((n) => n + 1);
  }

  /** The page's undo and redo keys, wherever the focus rests. */
  protected shortcut(event: KeyboardEvent): void {
    const { action, prevent } = shortcutFor(event, {
      ready: this.status() === 'ready',
      dialogOpen: this.dialog.openDialogs.length > 0,
    });
    if (prevent) event.preventDefault();
    if (action === 'undo') this.undo();
    else if (action === 'redo') this.redo();
  }

  /** Shows the beach note, once per browser profile. */
  private noteBeach(): void {
    if (readSetting(BEACH_NOTE_SETTING) === 'done') return;
    writeSetting(BEACH_NOTE_SETTING, 'done');
    this.beachNote.set(true);
    void this.announcer.announce(`${BEACH_NOTE_TITLE}. ${BEACH_NOTE_TEXT}`, 'polite');
  }

  protected pickScreenshot(): void {
    void this.screenshots.pickScreenshot();
  }

  protected deleteScreenshot(): void {
    const name = levelFromDraft(this.draft(), this.save.id, UNTITLED).name;
    void this.screenshots.deleteScreenshot(() => this.ask(deleteScreenshotQuestion(name)));
  }

  protected done(): void {
    void this.save.done();
  }

  protected retry(): void {
    void this.save.retry();
  }
}
