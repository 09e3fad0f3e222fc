/** The legend of mouse buttons and keys in the view's bottom end corner. */
import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';

export type PickKind = 'object' | 'current' | 'block' | 'empty';

export interface MouseHelpState {
  readonly carrying: boolean;
  readonly picking: boolean;
  readonly pickKind: PickKind | null;
  readonly replace: boolean;
}

/** The texts of the left, middle and right buttons; null for a button without one. */
export function buttonTexts(state: MouseHelpState): [string, string | null, string | null] {
  if (state.carrying) return [$localize`:@@mouseConfirm:Confirm`, null, null];
  const rotate = $localize`:@@mouseRotate:Drag to rotate`;
  if (!state.picking || state.pickKind === null)
    return [
      $localize`:@@mouseSelect:Click to select`,
      rotate,
      $localize`:@@mousePanMenu:Drag to pan, click for menu`,
    ];
  const cancel = $localize`:@@mousePanCancel:Drag to pan, click to cancel`;
  switch (state.pickKind) {
    case 'current':
      return [$localize`:@@mouseLay:Click to put, drag to lay`, rotate, cancel];
    case 'block':
      return [$localize`:@@mousePaint:Click to put, drag to paint`, rotate, cancel];
    case 'empty':
      return [$localize`:@@mouseClear:Click to remove, drag to clear`, rotate, cancel];
    case 'object':
      return [
        state.replace
          ? $localize`:@@mousePutReplace:Click to put, hold Shift to force replace`
          : $localize`:@@mousePut:Click to put`,
        rotate,
        cancel,
      ];
  }
}

export interface KeyRow {
  readonly key: string;
  readonly text: string;
}

/** The key rows for the state. */
export function keyRows(
  state: Pick<MouseHelpState, 'carrying'> & {
    rotate: boolean;
    recolor: boolean;
    item: boolean;
    quickSelect: boolean;
  },
): KeyRow[] {
  if (state.carrying) return [{ key: 'Esc', text: $localize`:@@keyCancel:Cancel` }];
  const rows: KeyRow[] = [];
  if (state.rotate) rows.push({ key: 'R', text: $localize`:@@keyRotate:Rotate` });
  if (state.recolor) rows.push({ key: 'C', text: $localize`:@@keyRecolor:Change color` });
  if (state.item) {
    rows.push({ key: 'D', text: $localize`:@@keyDuplicate:Duplicate` });
    rows.push({ key: 'Backspace', text: $localize`:@@keyRemove:Remove` });
  }
  if (state.quickSelect) rows.push({ key: 'Q', text: $localize`:@@keyQuickSelect:Quick select` });
  return rows;
}

const BUTTON_PATHS = [
  'M6 2h5v9H2V6a4 4 0 0 1 4-4z',
  'M11 2h2v9h-2z',
  'M13 2h5a4 4 0 0 1 4 4v5h-9z',
];

@Component({
  selector: 'app-mouse-help',
  template: `
    <dl class="buttons">
      @for (text of buttons(); track $index) {
        @if (text !== null) {
          <div class="row">
            <dt>
              <svg viewBox="0 0 24 30" class="mouse" aria-hidden="true">
                <rect x="2" y="2" width="20" height="26" rx="8" class="body" />
                <path [attr.d]="paths[$index]" class="button" />
              </svg>
            </dt>
            <dd>{{ text }}</dd>
          </div>
        }
      }
      @for (row of keys(); track row.key) {
        <div class="row">
          <dt>
            <kbd>{{ row.key }}</kbd>
          </dt>
          <dd>{{ row.text }}</dd>
        </div>
      }
    </dl>
  `,
  styles: `
    :host {
      position: absolute;
      inset-block-end: 12px;
      inset-inline-end: 12px;
      pointer-events: none;
      font: var(--mat-sys-body-small);
      color: var(--mat-sys-on-surface-variant);
    }
    /*
     * A backing like the hover panel's, so the texts read over any picture
     * the view draws. One column for the signs, as wide as the widest key
     * cap ("Backspace"), so every text starts at the same place and no cap
     * reaches over its text or out of the backing.
     */
    .buttons {
      margin: 0;
      display: grid;
      grid-template-columns: minmax(28px, max-content) auto;
      gap: 4px 8px;
      padding: 6px 10px 6px 4px;
      border-radius: 12px;
      background: color-mix(in srgb, var(--mat-sys-surface-container) 90%, transparent);
    }
    .row {
      grid-column: 1 / -1;
      display: grid;
      grid-template-columns: subgrid;
      align-items: center;
    }
    dt {
      display: flex;
      justify-content: center;
    }
    dd {
      margin: 0;
    }
    .mouse {
      inline-size: 14px;
      block-size: 18px;
    }
    .body {
      fill: none;
      stroke: currentColor;
      stroke-width: 1.5;
    }
    .button {
      fill: var(--mat-sys-primary);
    }
    kbd {
      white-space: nowrap;
      font: var(--mat-sys-label-small);
      padding: 0 4px;
      border: 1px solid var(--mat-sys-outline-variant);
      border-radius: 4px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class MouseHelp {
  readonly rotate = input(false);
  readonly recolor = input(false);
  readonly item = input(false);
  readonly quickSelect = input(false);
  readonly carrying = input(false);
  readonly picking = input(false);
  readonly pickKind = input<PickKind | null>(null);
  readonly replace = input(false);

  protected readonly paths = BUTTON_PATHS;
  protected readonly buttons = computed(() =>
    buttonTexts({
      carrying: this.carrying(),
      picking: this.picking(),
      pickKind: this.pickKind(),
      replace: this.replace(),
    }),
  );
  protected readonly keys = computed(() =>
    keyRows({
      carrying: this.carrying(),
      rotate: this.rotate(),
      recolor: this.recolor(),
      item: this.item(),
      quickSelect: this.quickSelect(),
    }),
  );
}
