/**
 * A contact sheet of every element look, offered and hidden, in every colour,
 * at 64 and 26 pixels on the light and the dark surface, kept as a picture to
 * look at whenever the art changes (web/tmp/element-art-contact-sheet.png).
 */
import { Component, input } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { page } from 'vitest/browser';
import { describe, expect, it } from 'vitest';

import { ElementArt } from './element-art';
import { artKinds, type ArtKind } from './looks';
import { colorChoices, colorKinds, type ColorKind } from './swatches';

const HUES = [8, 100, 190, 220, 270, 320, 40, 160];

function entries(): { kind: ArtKind; hue: number; color?: string }[] {
  const out: { kind: ArtKind; hue: number; color?: string }[] = [];
  for (const kind of artKinds) {
    if (kind === 'hero') for (const hue of HUES) out.push({ kind, hue });
    else if ((colorKinds as readonly string[]).includes(kind))
      for (const color of colorChoices(kind as ColorKind)) out.push({ kind, hue: 0, color });
    else out.push({ kind, hue: 0 });
  }
  return out;
}

@Component({
  selector: 'app-sheet',
  imports: [ElementArt],
  styles: `
    :host {
      display: block;
      padding: 8px;
    }
    .grid {
      display: flex;
      flex-wrap: wrap;
      gap: 4px;
    }
    .big {
      width: 64px;
      height: 64px;
    }
    .small {
      width: 26px;
      height: 26px;
    }
  `,
  template: `
    @for (size of ['big', 'small']; track size) {
      <div class="grid">
        @for (e of entries; track $index) {
          <app-element-art [class]="size" [kind]="e.kind" [hue]="e.hue" [color]="e.color" />
        }
      </div>
    }
  `,
})
class Sheet {
  readonly entries = entries();
}

@Component({
  imports: [Sheet],
  template: `
    <app-sheet class="light" style="background:#ffffff;--mat-sys-on-surface-variant:#444746" />
    <app-sheet class="dark" style="background:#131314;--mat-sys-on-surface-variant:#c4c7c5" />
  `,
})
class Host {
  readonly unused = input(0);
}

describe('contact sheet', () => {
  it('should draw every element at both sizes in both themes', async () => {
    await page.viewport(1400, 900);
    const fixture = TestBed.createComponent(Host);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    expect(root.querySelectorAll('app-element-art').length).toBe(4 * entries().length);
    await page.screenshot({ element: root, path: '../../tmp/element-art-contact-sheet.png' });
  });
});
