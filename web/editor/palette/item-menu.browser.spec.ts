import { Component, signal, viewChild } from '@angular/core';
import { TestBed, type ComponentFixture } from '@angular/core/testing';
import { MATERIAL_ANIMATIONS } from '@angular/material/core';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { page, userEvent } from 'vitest/browser';

import { clearOverlays, settle } from '../../testing/dialog-page';
import { ItemMenu, type MenuPoint } from './item-menu';
import type { ItemMenuTarget } from './item-menu-target';

@Component({
  imports: [ItemMenu],
  template: `
    <button id="view">View</button>
    <app-item-menu
      [target]="target()"
      techColor="rust"
      beachColor="snow"
      (turn)="events.push('turn ' + $event)"
      (recolor)="events.push('recolor ' + $event)"
      (replace)="events.push('replace ' + $event)"
      (duplicate)="duplicated = $event"
      (remove)="events.push('remove')"
      (closed)="events.push('closed')"
    />
  `,
})
class Host {
  readonly target = signal<ItemMenuTarget | null>(null);
  readonly menu = viewChild.required(ItemMenu);
  readonly events: string[] = [];
  duplicated: MenuPoint | null = null;
}

beforeAll(async () => {
  await page.viewport(900, 700);
});

afterEach(() => {
  clearOverlays();
  TestBed.resetTestingModule();
  document.body.replaceChildren();
});

async function setUp(
  target: ItemMenuTarget | null,
): Promise<{ fixture: ComponentFixture<Host>; host: Host }> {
  TestBed.configureTestingModule({
    providers: [{ provide: MATERIAL_ANIMATIONS, useValue: { animationsDisabled: true } }],
  });
  const fixture = TestBed.createComponent(Host);
  document.body.append(fixture.nativeElement);
  fixture.componentInstance.target.set(target);
  await settle(fixture);
  return { fixture, host: fixture.componentInstance };
}

const panels = () => [...document.querySelectorAll<HTMLElement>('.mat-mdc-menu-panel')];
const items = (panel: HTMLElement) =>
  [...panel.querySelectorAll<HTMLElement>('[mat-menu-item]')].map((i) =>
    i.querySelector('.text')!.textContent!.trim(),
  );
const item = (panel: HTMLElement, text: string) =>
  [...panel.querySelectorAll<HTMLElement>('[mat-menu-item]')].find(
    (i) => i.querySelector('.text')!.textContent!.trim() === text,
  )!;

describe('the item menu', () => {
  it('should open at the point with the items the target takes, in order', async () => {
    const { fixture, host } = await setUp({
      kind: 'object',
      label: 'Gold exit',
      object: 'door',
      color: 'gold',
    });
    host.menu().open(300, 200);
    await settle(fixture);
    expect(host.menu().isOpen()).toBe(true);
    const [panel] = panels();
    const box = panel.getBoundingClientRect();
    expect(Math.abs(box.left - 300)).toBeLessThan(2);
    expect(Math.abs(box.top - 200)).toBeLessThan(10);
    expect(items(panel)).toEqual(['Color: Gold', 'Duplicate', 'Remove']);

    host.target.set({ kind: 'object', label: 'Goblin', object: 'goblin' });
    await settle(fixture);
    expect(items(panels()[0])).toEqual(['Turn left', 'Turn right', 'Duplicate', 'Remove']);
    item(panels()[0], 'Turn left').click();
    await settle(fixture);
    expect(host.events).toEqual(['turn -1', 'closed']);
    expect(host.menu().isOpen()).toBe(false);
  });

  it('should open nothing without a target', async () => {
    const { fixture, host } = await setUp(null);
    host.menu().open(100, 100);
    await settle(fixture);
    expect(host.menu().isOpen()).toBe(false);
    expect(panels()).toEqual([]);
  });

  it('should offer a section the other blocks of its family, in the remembered colours', async () => {
    const { fixture, host } = await setUp({
      kind: 'section',
      label: 'Planter wall',
      block: 'planter',
    });
    host.menu().open(120, 80);
    await settle(fixture);
    expect(items(panels()[0])).toEqual(['Replace', 'Duplicate', 'Remove']);
    item(panels()[0], 'Replace').click();
    await settle(fixture);
    const sub = panels()[1];
    expect(sub.getAttribute('aria-label')).toBe('Replace with another block');
    expect(items(sub)).toEqual(['Cathedral', 'Tech', 'Temple', 'Quarry']);
    item(sub, 'Temple').click();
    await settle(fixture);
    expect(host.events).toEqual(['replace temple', 'closed']);
  });

  it('should move through the swatches with the arrow keys and recolour with Enter', async () => {
    const { fixture, host } = await setUp({
      kind: 'section',
      label: 'Rust tech wall',
      block: 'tech',
      color: 'rust',
    });
    host.menu().open(120, 80);
    await settle(fixture);
    expect(items(panels()[0])).toEqual(['Replace', 'Color: Rust', 'Duplicate', 'Remove']);
    item(panels()[0], 'Color: Rust').focus();
    await userEvent.keyboard('{ArrowRight}');
    await settle(fixture);
    await settle(fixture);
    const label = () => document.activeElement?.getAttribute('aria-label');
    expect(label()).toBe('Rust');
    // Right and Down stay in the grid (Material would close or move the menu); Down wraps by a row.
    const steps: [string, string][] = [
      ['{ArrowRight}', 'Red'],
      ['{ArrowDown}', 'Cyan'],
      ['{ArrowDown}', 'Red'],
      ['{ArrowLeft}', 'Rust'],
    ];
    for (const [key, shown] of steps) {
      await userEvent.keyboard(key);
      await settle(fixture);
      expect(label(), key).toBe(shown);
    }
    expect(panels().length).toBe(2);
    await userEvent.keyboard('{ArrowRight}{Enter}');
    await settle(fixture);
    expect(host.events).toEqual(['recolor red', 'closed']);
    expect(panels()).toEqual([]);
  });

  it('should start a copy at the click, or at the menu point when chosen by key', async () => {
    const { fixture, host } = await setUp({ kind: 'object', label: 'Goblin', object: 'goblin' });
    host.menu().open(150, 90);
    await settle(fixture);
    item(panels()[0], 'Duplicate').focus();
    await userEvent.keyboard('{Enter}');
    await settle(fixture);
    expect(host.duplicated).toEqual({ x: 150, y: 90 });

    host.menu().open(150, 90);
    await settle(fixture);
    const button = item(panels()[0], 'Duplicate');
    const box = button.getBoundingClientRect();
    await userEvent.click(button);
    await settle(fixture);
    expect(Math.abs(host.duplicated!.x - (box.left + box.width / 2))).toBeLessThan(2);
    expect(Math.abs(host.duplicated!.y - (box.top + box.height / 2))).toBeLessThan(2);
  });
});
