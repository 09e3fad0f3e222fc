import { ChangeDetectionStrategy, Component } from '@angular/core';

/** The editor page. */
@Component({
  selector: 'app-editor',
  template: '',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class Editor {}
