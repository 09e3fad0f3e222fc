import { ChangeDetectionStrategy, Component, DestroyRef, inject } from '@angular/core';
import { ActivatedRoute } from '@angular/router';

import { EditorSave } from './autosave/editor-save';

/** The editor page. */
@Component({
  selector: 'app-editor',
  template: '',
  changeDetection: ChangeDetectionStrategy.OnPush,
  providers: [EditorSave],
  host: { '[attr.aria-busy]': "save.status() === 'loading' ? 'true' : null" },
})
export class Editor {
  /** The level being edited, its history and its saving. */
  protected readonly save = inject(EditorSave);

  constructor() {
    const id = inject(ActivatedRoute).snapshot.paramMap.get('id');
    inject(DestroyRef).onDestroy(this.save.start(id));
  }
}
