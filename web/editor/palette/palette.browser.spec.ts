import { Component, signal } from '@angular/core';
import { TestBed, type ComponentFixture } from '@angular/core/testing';
import { MATERIAL_ANIMATIONS } from '@angular/material/core';
import { MatIconRegistry } from '@angular/material/icon';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { page, userEvent } from 'vitest/browser';

import { ICON_FONT_SET, appConfig } from '../../core/app.config';
import { clearOverlays, loadIconFont, settle } from '../../testing/dialog-page';
import { loadPaletteColors, type PaletteColors } from './colors';
import { ElementPalette, type Unavailable } from './element-palette';
import { FavoritesBar } from './favorites-bar';

const WATER_ONLY = 'Only in water levels. Set Empty space to Water to use it.';

@Component({
  imports: [ElementPalette, FavoritesBar],
  template: `
    <div style="display: flex; block-size: 560px">
      <app-element-palette
        [(pick)]="pick"
        [colors]="colors()"
        [unavailable]="unavailable()"
        (colorsChange)="colors.set($event)"
      />
      <div style="position: relative; flex: 1">
        <button id="view">View</button>
        <app-favorites-bar
          [(pick)]="pick"
          [colors]="colors()"
          [unavailable]="unavailable()"
          (colorsChange)="colors.set($event)"
          (focusLeft)="viewFocused()"
        />
      </div>
    </div>
  `,
})
class Host {
  readonly pick = signal<string | null>(null);
  readonly colors = signal<PaletteColors>(loadPaletteColors());
  readonly unavailable = signal<Unavailable>(new Map());
  viewFocused(): void {
    (document.getElementById('view') as HTMLElement).focus();
  }
}

/** The icon font's class as the app's global styles give it, which this page doesn't load. */
function iconStyle(): HTMLStyleElement {
  const style = document.createElement('style');
  style.textContent = `.${ICON_FONT_SET} { font-family: 'Material Symbols Rounded'; font-weight: normal;
    font-style: normal; line-height: 1; letter-spacing: normal; text-transform: none; white-space: nowrap;
    direction: ltr; font-feature-settings: 'liga'; -webkit-font-smoothing: antialiased; }`;
  return style;
}

beforeAll(async () => {
  await loadIconFont();
  await page.viewport(900, 700);
});

afterEach(() => {
  clearOverlays();
  TestBed.resetTestingModule();
  localStorage.clear();
  document.body.replaceChildren();
});

/** The palette in a host; `asInTheApp` keeps the animations and gives the app's own providers. */
async function setUp({ asInTheApp = false } = {}): Promise<{
  fixture: ComponentFixture<Host>;
  host: Host;
  root: HTMLElement;
}> {
  TestBed.configureTestingModule({
    providers: asInTheApp
      ? appConfig.providers
      : [{ provide: MATERIAL_ANIMATIONS, useValue: { animationsDisabled: true } }],
  });
  TestBed.inject(MatIconRegistry).setDefaultFontSetClass(ICON_FONT_SET);
  const fixture = TestBed.createComponent(Host);
  document.body.append(iconStyle(), fixture.nativeElement);
  await settle(fixture);
  return { fixture, host: fixture.componentInstance, root: fixture.nativeElement };
}

const tabs = (root: HTMLElement) => [...root.querySelectorAll<HTMLElement>('[role=tab]')];
const title = (root: HTMLElement) => root.querySelector('.title')!.textContent!.trim();
const tile = (root: HTMLElement, name: string) =>
  [...root.querySelectorAll<HTMLElement>('.tile')].find(
    (t) => t.querySelector('.name')!.textContent!.trim() === name,
  )!;
const barButtons = (root: HTMLElement) => [
  ...root.querySelectorAll<HTMLElement>('app-favorites-bar .favorite'),
];

describe('the element palette', () => {
  it('should move through the categories with the rail keys, wrapping, and focus the tab', async () => {
    const { fixture, root } = await setUp();
    expect(root.querySelector('[role=tablist]')!.getAttribute('aria-label')).toBe(
      'Element categories',
    );
    tabs(root)[0].focus();
    const steps: [string, string][] = [
      ['{ArrowDown}', 'Heroes (7)'],
      ['{ArrowDown}', 'Game objects (15)'],
      ['{ArrowDown}', 'Blocks (10)'],
      ['{ArrowUp}', 'Game objects (15)'],
      ['{Home}', 'Blocks (10)'],
      ['{End}', 'Game objects (15)'],
    ];
    for (const [key, shown] of steps) {
      await userEvent.keyboard(key);
      await settle(fixture);
      expect(title(root), key).toBe(shown);
      expect(document.activeElement).toBe(
        tabs(root).find((t) => t.getAttribute('aria-selected') === 'true'),
      );
    }
    expect(root.querySelectorAll('.group').length).toBe(0);
    tabs(root)[0].click();
    await settle(fixture);
    expect([...root.querySelectorAll('.group')].map((g) => g.textContent!.trim())).toEqual([
      'Empty',
      'Floors',
      'Walls',
    ]);
  });

  it('should change the columns by one per 82 pixels of a captured drag, and by the arrow keys, from 1 to 5', async () => {
    const { fixture, root } = await setUp();
    const splitter = root.querySelector<HTMLElement>('[role=separator]')!;
    expect(splitter.getAttribute('aria-label')).toBe('Element columns');
    const columns = () => Number(splitter.getAttribute('aria-valuenow'));
    expect(columns()).toBe(2);
    const box = splitter.getBoundingClientRect();
    const at = (x: number, type: string) =>
      splitter.dispatchEvent(
        new PointerEvent(type, {
          pointerId: 1,
          button: 0,
          clientX: x,
          clientY: box.top + 10,
          bubbles: true,
        }),
      );
    const x0 = box.left + 2;
    // A made-up pointer can't be captured for real; the press must ask for it.
    const capture = vi.spyOn(splitter, 'setPointerCapture').mockImplementation(() => {});
    at(x0, 'pointerdown');
    expect(capture).toHaveBeenCalledWith(1);
    for (const [dx, expected] of [
      [81, 2],
      [82, 3],
      [400, 5],
      [900, 5],
      [-83, 1],
      [-500, 1],
    ]) {
      at(x0 + dx, 'pointermove');
      await settle(fixture);
      expect(columns(), `travel ${dx}`).toBe(expected);
    }
    at(x0 - 500, 'pointerup');
    splitter.focus();
    await userEvent.keyboard('{ArrowLeft}');
    await settle(fixture);
    expect(columns()).toBe(1);
    for (let i = 0; i < 6; i++) await userEvent.keyboard('{ArrowRight}');
    await settle(fixture);
    expect(columns()).toBe(5);
    expect(
      getComputedStyle(root.querySelector('.tiles')!).gridTemplateColumns.split(' ').length,
    ).toBe(5);
  });

  it('should pick and clear a tile, and refuse an unavailable one with its reason', async () => {
    const { fixture, host, root } = await setUp();
    tabs(root)[2].click();
    host.unavailable.set(
      new Map([
        ['lily-pad', WATER_ONLY],
        ['current', WATER_ONLY],
      ]),
    );
    await settle(fixture);
    const lily = tile(root, 'Lily pad');
    expect(lily.classList).toContain('unavailable');
    expect(getComputedStyle(lily).opacity).toBe('0.38');
    (lily.querySelector('.pick') as HTMLElement).click();
    await settle(fixture);
    expect(host.pick()).toBeNull();
    await userEvent.hover(lily.querySelector('.pick')!);
    await expect
      .poll(() => document.querySelector('.mat-mdc-tooltip')?.textContent?.trim())
      .toBe(WATER_ONLY);
    const goblin = tile(root, 'Goblin').querySelector('.pick') as HTMLElement;
    goblin.click();
    await settle(fixture);
    expect(host.pick()).toBe('goblin');
    goblin.click();
    await settle(fixture);
    expect(host.pick()).toBeNull();
  });
});

describe("the rail's tooltips", () => {
  it("should let a tile clicked just after its tab's click be picked, though the tab's tooltip shows over it", async () => {
    const { fixture, host, root } = await setUp({ asInTheApp: true });
    await userEvent.click(tabs(root)[1]);
    await settle(fixture);
    await expect
      .poll(() => document.querySelector('.mat-mdc-tooltip')?.textContent?.trim())
      .toBe('Heroes');
    // Forced: a player's click goes where the pointer is, over whatever shows there.
    await userEvent.click(tile(root, 'Warrior').querySelector('.pick')!, { force: true } as never);
    await settle(fixture);
    expect(host.pick()).toBe('warrior');
  });
});

describe('the colour menu', () => {
  it('should focus the present colour, move with the arrows and choose for all gates with Shift', async () => {
    const { fixture, host, root } = await setUp();
    tabs(root)[2].click();
    await settle(fixture);
    const badge = tile(root, 'Gate').querySelector<HTMLElement>('app-color-menu button')!;
    expect(badge.getAttribute('aria-label')).toBe('Gate color: Green');
    badge.click();
    await settle(fixture);
    const swatches = () => [...document.querySelectorAll<HTMLElement>('app-swatch-grid .swatch')];
    await expect.poll(() => document.activeElement).toBe(swatches()[0]);
    expect(document.querySelector('app-swatch-grid .hint')?.textContent).toContain(
      'Shift-click a color',
    );
    const moves: [string, number][] = [
      ['{ArrowLeft}', 3],
      ['{ArrowRight}', 0],
      ['{ArrowDown}', 0],
      ['{ArrowRight}', 1],
      ['{Shift>}{ArrowRight}{/Shift}', 1],
    ];
    for (const [key, index] of moves) {
      await userEvent.keyboard(key);
      await settle(fixture);
      expect(document.activeElement, key).toBe(swatches()[index]);
    }
    expect(document.querySelector('.mat-mdc-menu-panel')).not.toBeNull();
    await userEvent.keyboard('{Shift>}{Enter}{/Shift}');
    await settle(fixture);
    expect([host.colors().gate, host.colors()['inverted-gate'], host.colors().switch]).toEqual([
      'blue',
      'blue',
      'blue',
    ]);
    expect(host.pick()).toBe('gate');
    await expect.poll(() => document.querySelector('.mat-mdc-menu-panel')).toBeNull();

    tile(root, 'Switch').querySelector<HTMLElement>('app-color-menu button')!.click();
    await settle(fixture);
    await userEvent.click(swatches()[3], { modifiers: ['Shift'] } as never);
    await settle(fixture);
    expect([host.colors().gate, host.colors().switch]).toEqual(['orange', 'orange']);

    tile(root, 'Crystal').querySelector<HTMLElement>('app-color-menu button')!.click();
    await settle(fixture);
    swatches()[1].click();
    await settle(fixture);
    expect([host.colors().crystal, host.pick()]).toEqual(['red', 'crystal']);
  });
});

describe('the favourites bar', () => {
  it('should show a favourite of the remembered colour that sets that colour when clicked', async () => {
    const { fixture, host, root } = await setUp();
    expect(root.querySelector('app-favorites-bar .bar')).toBeNull();
    tabs(root)[2].click();
    host.colors.set({ ...host.colors(), crystal: 'red' });
    await settle(fixture);
    tile(root, 'Crystal').querySelector<HTMLElement>('.favorite')!.click();
    await settle(fixture);
    expect(JSON.parse(localStorage.getItem('vqz.favorites')!)).toEqual(['crystal:red']);
    host.colors.set({ ...host.colors(), crystal: 'rose' });
    await settle(fixture);
    const [red] = barButtons(root);
    expect(red.getAttribute('aria-label')).toBe('Red crystal');
    red.click();
    await settle(fixture);
    expect([host.colors().crystal, host.pick(), red.getAttribute('aria-pressed')]).toEqual([
      'red',
      'crystal',
      'true',
    ]);
    red.click();
    await settle(fixture);
    expect(host.pick()).toBeNull();
  });

  it('should move the focus after a removal to the button at its place, the last one, then the view', async () => {
    localStorage.setItem('vqz.favorites', JSON.stringify(['goblin', 'dragon', 'bush']));
    const { fixture, root } = await setUp();
    const keys = () => barButtons(root).map((b) => b.dataset['key']);
    expect(keys()).toEqual(['bush:green', 'goblin', 'dragon']);
    for (const [index, left, focused] of [
      [1, ['bush:green', 'dragon'], 'dragon'],
      [1, ['bush:green'], 'bush:green'],
      [0, [], 'view'],
    ] as const) {
      const button = barButtons(root)[index];
      button.focus();
      button.dispatchEvent(
        new MouseEvent('contextmenu', {
          bubbles: true,
          cancelable: true,
          clientX: 100,
          clientY: 100,
        }),
      );
      await settle(fixture);
      const remove = document.querySelector<HTMLElement>('.mat-mdc-menu-item')!;
      expect(remove.textContent).toContain('Remove from favorites');
      remove.click();
      await settle(fixture);
      expect(keys()).toEqual(left);
      const active = document.activeElement as HTMLElement;
      expect(active.id === 'view' ? 'view' : active.dataset['key']).toBe(focused);
    }
  });

  it('should follow a change of the favourites made in another frame', async () => {
    const { fixture, root } = await setUp();
    const frame = document.createElement('iframe');
    document.body.appendChild(frame);
    frame.contentWindow!.localStorage.setItem('vqz.favorites', JSON.stringify(['door:blue']));
    await expect
      .poll(async () => {
        await settle(fixture);
        return barButtons(root).map((b) => b.getAttribute('aria-label'));
      })
      .toEqual(['Blue exit']);
  });
});

describe('the palette as it looks', () => {
  it('should be photographed for a person to look at: themes, columns, the colour menu and the favourites', async () => {
    localStorage.setItem(
      'vqz.favorites',
      JSON.stringify(['cobblestone', 'tech:sky', 'warrior', 'crystal:red', 'gate']),
    );
    const { fixture, host, root } = await setUp();
    host.pick.set('tech');
    const palette = root.querySelector<HTMLElement>('app-element-palette')!;
    const shoot = async (element: Element, name: string) => {
      await settle(fixture);
      await page.screenshot({ element, path: `__screenshots__/palette-${name}.png` });
    };
    for (const theme of ['light', 'dark']) {
      document.documentElement.dataset['theme'] = theme;
      await shoot(palette, `blocks-${theme}`);
    }
    delete document.documentElement.dataset['theme'];
    const splitter = root.querySelector<HTMLElement>('[role=separator]')!;
    splitter.focus();
    await userEvent.keyboard('{ArrowLeft}');
    tabs(root)[1].click();
    await shoot(palette, 'heroes-1-column');
    for (let i = 0; i < 4; i++) await userEvent.keyboard('{ArrowRight}');
    tabs(root)[2].click();
    await shoot(palette, 'objects-5-columns');
    await shoot(root.querySelector('app-favorites-bar')!, 'favorites-bar');
    tile(root, 'Gate').querySelector<HTMLElement>('app-color-menu button')!.click();
    await settle(fixture);
    await shoot(document.querySelector('.mat-mdc-menu-panel')!, 'gate-color-menu');
  });
});
