import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { By } from '@angular/platform-browser';
import { afterEach, describe, expect, it } from 'vitest';

import { ElementArt } from './element-art';
import type { ArtKind } from './looks';

@Component({
  imports: [ElementArt],
  template: `
    @if (first()) {
      <app-element-art class="first" kind="magic-mirror" />
    }
    <app-element-art class="second" [kind]="kind()" [hue]="hue()" [color]="color()" />
  `,
})
class Host {
  readonly first = signal(true);
  readonly kind = signal<ArtKind>('magic-mirror');
  readonly hue = signal(0);
  readonly color = signal<string | undefined>(undefined);
}

afterEach(() => TestBed.resetTestingModule());

function paintOf(root: Element, selector: string): string {
  const path = [...root.querySelectorAll(`${selector} path`)].find((p) =>
    p.getAttribute('fill')?.startsWith('url('),
  )!;
  return getComputedStyle(path).fill;
}

describe('app-element-art', () => {
  it('should keep the second mirror painting its own gradient when the first goes', async () => {
    const fixture = TestBed.createComponent(Host);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const ids = [...root.querySelectorAll('linearGradient')].map((g) => g.id);
    expect(new Set(ids).size).toBe(2);
    expect(root.querySelector('app-element-art')!.getAttribute('aria-hidden')).toBe('true');
    fixture.componentInstance.first.set(false);
    await fixture.whenStable();
    const fill = paintOf(root, '.second');
    const id = /url\("?#([^")]+)"?\)/.exec(fill)?.[1];
    expect(id).toBeDefined();
    const gradient = document.getElementById(id!)!;
    expect(gradient).not.toBeNull();
    expect(root.querySelector('.second')!.contains(gradient)).toBe(true);
    expect([...gradient.querySelectorAll('stop')].map((s) => s.getAttribute('stop-color'))).toEqual(
      ['#ffd92e', '#4aa3f7'],
    );
  });

  it('should recompute its shapes when an input changes and not otherwise', async () => {
    const fixture = TestBed.createComponent(Host);
    fixture.componentInstance.first.set(false);
    await fixture.whenStable();
    const art = fixture.debugElement.query(By.directive(ElementArt))
      .componentInstance as unknown as {
      shapes: () => unknown;
    };
    const before = art.shapes();
    fixture.componentInstance.hue.set(0);
    fixture.componentInstance.color.set(undefined);
    await fixture.whenStable();
    expect(art.shapes()).toBe(before);
    fixture.componentInstance.kind.set('boulder');
    fixture.componentInstance.color.set('blue');
    await fixture.whenStable();
    expect(art.shapes()).not.toBe(before);
    const root = fixture.nativeElement as HTMLElement;
    expect(root.querySelector('.second path[fill="#7cb5e6"]')).not.toBeNull();
  });
});
