import { Directive, ElementRef, afterRenderEffect, booleanAttribute, inject, input } from '@angular/core';

/**
 * Marks a control disabled for assistive technology while it stays focusable
 * and shows its tooltip; its action checks for itself. Menu items set their
 * own aria-disabled from their disabled flag, once, when they are first
 * drawn; this writes after that, so it holds.
 */
@Directive({ selector: '[appAriaDisabled]' })
export class AriaDisabled {
  /** Whether the control counts as disabled. */
  readonly appAriaDisabled = input(false, { transform: booleanAttribute });

  constructor() {
    const element: HTMLElement = inject(ElementRef).nativeElement;
    afterRenderEffect({
      write: () => {
        if (this.appAriaDisabled()) element.setAttribute('aria-disabled', 'true');
        else element.removeAttribute('aria-disabled');
      },
    });
  }
}
