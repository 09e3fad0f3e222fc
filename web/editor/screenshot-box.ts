/** The header's screenshot box: the level's screenshot as a button that picks another, and its delete button. */
import { ChangeDetectionStrategy, Component, computed, input, output, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { MatTooltipModule } from '@angular/material/tooltip';

import type { ConfirmationData } from '../levels/confirmation-dialog';

const ADD = $localize`:@@addScreenshot:Add screenshot`;
const UPDATE = $localize`:@@updateScreenshot:Update screenshot`;
const DESKTOP_ONLY = $localize`:@@screenshotDesktopOnly:Adding a screenshot works in the desktop app`;

/** The question before a picked screenshot is deleted. */
export function deleteScreenshotQuestion(levelName: string): ConfirmationData {
  return {
    title: $localize`:@@deleteScreenshotTitle:Delete the screenshot?`,
    itemName: levelName,
    description: $localize`:@@deleteScreenshotDescription:The level gets an automatic screenshot of its view instead. You can't undo this.`,
    confirmLabel: $localize`:@@deleteScreenshotConfirm:Delete`,
  };
}

@Component({
  selector: 'app-screenshot-box',
  imports: [MatButtonModule, MatIconModule, MatTooltipModule],
  template: `
    <button
      type="button"
      class="box"
      [class.shimmer]="shimmer()"
      [attr.aria-label]="label()"
      [attr.aria-disabled]="disabled() ? 'true' : null"
      [matTooltip]="tooltip()"
      (click)="clicked()"
    >
      @if (screenshot(); as shot) {
        <img [src]="shot" alt="" (load)="loaded.set(shot)" (error)="loaded.set(shot)" />
        <span class="edit" aria-hidden="true"><mat-icon>edit</mat-icon></span>
      } @else {
        <mat-icon class="add" aria-hidden="true">add_photo_alternate</mat-icon>
      }
    </button>
    @if (picked() && screenshot() !== null && !picking()) {
      <button
        type="button"
        class="delete"
        matIconButton
        i18n-aria-label="@@deleteScreenshot"
        aria-label="Delete screenshot"
        i18n-matTooltip="@@deleteScreenshot"
        matTooltip="Delete screenshot"
        (click)="deleteAsked.emit()"
      >
        <mat-icon>delete</mat-icon>
      </button>
    }
    <span class="visually-hidden" role="status">
      @if (encoding()) {
        <ng-container i18n="@@preparingScreenshot">Preparing the screenshot…</ng-container>
      }
    </span>
  `,
  styles: `
    :host {
      position: relative;
      display: inline-block;
      inline-size: 156.44px;
      block-size: 88px;
    }
    .box {
      position: relative;
      display: flex;
      align-items: center;
      justify-content: center;
      inline-size: 100%;
      block-size: 100%;
      padding: 0;
      overflow: hidden;
      border: 1px dashed var(--mat-sys-outline);
      border-radius: 12px;
      background: var(--mat-sys-surface-container-high);
      color: var(--mat-sys-on-surface-variant);
      cursor: pointer;
    }
    .box:has(img) {
      border-style: solid;
      border-color: var(--mat-sys-outline-variant);
    }
    .box[aria-disabled='true'] {
      cursor: default;
      opacity: 0.6;
    }
    .box:focus-visible {
      outline: 2px solid var(--mat-sys-primary);
      outline-offset: 2px;
    }
    img {
      inline-size: 100%;
      block-size: 100%;
      object-fit: cover;
    }
    .edit {
      position: absolute;
      inset-block-end: 6px;
      inset-inline-end: 6px;
      display: flex;
      padding: 2px;
      border-radius: 50%;
      background: color-mix(in srgb, var(--mat-sys-surface) 85%, transparent);
      color: var(--mat-sys-on-surface);
    }
    .edit mat-icon {
      font-size: 18px;
      inline-size: 18px;
      block-size: 18px;
    }
    .add {
      font-size: 32px;
      inline-size: 32px;
      block-size: 32px;
    }
    .shimmer::after {
      content: '';
      position: absolute;
      inset: 0;
      background: linear-gradient(
        100deg,
        transparent 20%,
        color-mix(in srgb, var(--mat-sys-surface) 60%, transparent) 50%,
        transparent 80%
      );
      background-size: 200% 100%;
      animation: shimmer 1.2s linear infinite;
    }
    @media (prefers-reduced-motion: reduce) {
      .shimmer::after {
        animation: none;
        background-position: 50% 0;
      }
    }
    @keyframes shimmer {
      from {
        background-position: 150% 0;
      }
      to {
        background-position: -50% 0;
      }
    }
    .delete {
      position: absolute;
      inset-block-start: -8px;
      inset-inline-end: -8px;
      --mat-icon-button-state-layer-size: 32px;
      padding: 4px;
      background: var(--mat-sys-surface-container-highest);
      border-radius: 50%;
    }
    .visually-hidden {
      position: absolute;
      inline-size: 1px;
      block-size: 1px;
      overflow: hidden;
      clip-path: inset(50%);
      white-space: nowrap;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ScreenshotBox {
  /** The level's screenshot (a data URL) or null. */
  readonly screenshot = input<string | null>(null);
  /** The user picked it. */
  readonly picked = input(false);
  /** Screenshots can be taken and picked here (the desktop app). */
  readonly available = input(false);
  /** A pick runs. */
  readonly picking = input(false);
  /** A picked picture is being converted. */
  readonly encoding = input(false);
  /** The box was clicked to pick a picture. */
  readonly pickAsked = output<void>();
  /** The delete button was clicked. */
  readonly deleteAsked = output<void>();

  /** The screenshot whose picture has loaded (or failed to). */
  protected readonly loaded = signal<string | null>(null);
  protected readonly disabled = computed(() => !this.available() || this.picking());
  protected readonly label = computed(() => (this.screenshot() === null ? ADD : UPDATE));
  protected readonly tooltip = computed(() =>
    !this.available() ? DESKTOP_ONLY : this.screenshot() === null ? ADD : '',
  );
  protected readonly shimmer = computed(
    () => this.encoding() || (this.screenshot() !== null && this.loaded() !== this.screenshot()),
  );

  protected clicked(): void {
    if (!this.disabled()) this.pickAsked.emit();
  }
}
