import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  effect,
  inject,
  untracked,
} from '@angular/core';
import { MatSnackBar } from '@angular/material/snack-bar';
import { ActivatedRoute } from '@angular/router';

import { SCREENSHOTS } from '../view/screenshots';
import { EditorSave } from './autosave/editor-save';
import { SCREENSHOT_TIMING } from './autosave/screenshot-timing';
import { HOME_ACTIVATED } from './editor-windows';
import { ScreenshotRules, ScreenshotTimingRelay, drawnContent } from './screenshot-rules';

/** What the screenshot rules need of the 3D view. */
export interface CaptureTarget {
  capture(): Promise<Blob | null>;
}

/** The editor page. */
@Component({
  selector: 'app-editor',
  template: '',
  changeDetection: ChangeDetectionStrategy.OnPush,
  providers: [
    { provide: ScreenshotTimingRelay, useFactory: () => new ScreenshotTimingRelay() },
    { provide: SCREENSHOT_TIMING, useExisting: ScreenshotTimingRelay },
    EditorSave,
  ],
  host: { '[attr.aria-busy]': "save.status() === 'loading' ? 'true' : null" },
})
export class Editor {
  /** The level being edited, its history and its saving. */
  protected readonly save = inject(EditorSave);
  /** The 3D view once it is there; without one no automatic screenshot is taken. */
  protected view: CaptureTarget | null = null;
  /** Whether the user holds a gesture in the view or drags a slider. */
  protected holding = (): boolean => false;
  /** When the editor takes, puts off and replaces the level's screenshot. */
  protected readonly screenshots: ScreenshotRules;

  constructor() {
    const id = inject(ActivatedRoute).snapshot.paramMap.get('id');
    const snackBar = inject(MatSnackBar);
    const save = this.save;
    this.screenshots = new ScreenshotRules({
      service: inject(SCREENSHOTS),
      capture: () => this.view?.capture() ?? Promise.resolve(null),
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
    effect(() => {
      if (save.status() !== 'ready') return;
      const drawn = drawnContent(save.draft());
      untracked(() => this.screenshots.drawn(drawn));
    });
    this.screenshots.start();
    const destroyRef = inject(DestroyRef);
    destroyRef.onDestroy(this.save.start(id));
    destroyRef.onDestroy(() => this.screenshots.dispose());
  }
}
