/**
 * What dialog tests in a real page share: a host that opens dialogs, the
 * page settling between steps, both themes, and a screenshot of the pane.
 */
import { Component, inject } from '@angular/core';
import { type ComponentFixture, TestBed } from '@angular/core/testing';
import { MatDialog } from '@angular/material/dialog';
import { page } from 'vitest/browser';

import { flushPromises } from './fake-shell';

/** A page with a button that opens a dialog and gets the focus back. */
@Component({ template: '<button id="opener">Open</button>' })
export class DialogHost {
  readonly dialog = inject(MatDialog);
}

/** Creates the host, puts it into the document and focuses its button. */
export function dialogHost(): { fixture: ComponentFixture<DialogHost>; opener: HTMLButtonElement } {
  const fixture = TestBed.createComponent(DialogHost);
  document.body.appendChild(fixture.nativeElement);
  const opener = fixture.nativeElement.querySelector('#opener') as HTMLButtonElement;
  opener.focus();
  return { fixture, opener };
}

/** Lets promises, change detection and rendering catch up. */
export async function settle(fixture: ComponentFixture<unknown>): Promise<void> {
  for (let i = 0; i < 3; i++) {
    await flushPromises();
    fixture.detectChanges();
    await fixture.whenStable();
  }
}

/** Removes what the dialogs left in the document. */
export function clearOverlays(): void {
  document.querySelectorAll('.cdk-overlay-container').forEach((e) => e.remove());
  delete document.documentElement.dataset['theme'];
}

/** The icon font as the app serves it isn't served here; load it from the package. */
export async function loadIconFont(): Promise<void> {
  const font = new FontFace(
    'Material Symbols Rounded',
    'url(/node_modules/material-symbols/material-symbols-rounded.woff2)',
    { weight: '300 400' },
  );
  try {
    document.fonts.add(await font.load());
  } catch {
    // Without it icons show as their names; the tests don't depend on them.
  }
}

/** Takes a screenshot of the dialog pane in the light and the dark theme, for a person to look at. */
export async function screenshotBothThemes(
  fixture: ComponentFixture<unknown>,
  name: string,
): Promise<void> {
  const pane = document.querySelector('.cdk-overlay-pane');
  if (!pane) throw new Error('dialog-page: no dialog pane to take');
  for (const theme of ['light', 'dark']) {
    document.documentElement.dataset['theme'] = theme;
    await settle(fixture);
    await page.screenshot({ element: pane, path: `__screenshots__/${name}-${theme}.png` });
  }
  delete document.documentElement.dataset['theme'];
}
