import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { page, userEvent } from 'vitest/browser';

import { loadIconFont, settle } from '../testing/dialog-page';
import { GameHelp, helpLayout } from './game-help';

@Component({
  imports: [GameHelp],
  template: `
    <div class="scroller" style="height: 300px; overflow: auto">
      <div style="height: 200px"></div>
      <button id="target" style="width: 40px; height: 40px">T</button>
      <button id="other">Other</button>
      <div style="height: 1200px"></div>
    </div>
    @if (shown()) {
      <app-game-help [target]="target" (dismiss)="dismissed = dismissed + 1" />
    }
  `,
})
class Host {
  readonly shown = signal(true);
  dismissed = 0;
  target!: HTMLElement;
}

beforeAll(loadIconFont);

afterEach(async () => {
  TestBed.resetTestingModule();
  document.querySelectorAll('.help-host').forEach((e) => e.remove());
  await page.viewport(1280, 800);
  vi.restoreAllMocks();
});

/** The next animation frames, in which the help measures. */
const frames = (n = 2) => new Promise<void>((resolve) => {
  const step = (left: number) => (left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1)));
  step(n);
});

async function show() {
  const fixture = TestBed.createComponent(Host);
  const el: HTMLElement = fixture.nativeElement;
  el.classList.add('help-host');
  document.body.appendChild(el);
  fixture.componentInstance.target = document.createElement('span');
  fixture.componentInstance.shown.set(false);
  fixture.detectChanges();
  fixture.componentInstance.target = el.querySelector('#target') as HTMLElement;
  fixture.componentInstance.shown.set(true);
  await settle(fixture);
  await frames();
  const target = el.querySelector('#target') as HTMLElement;
  const ring = () => {
    const c = el.querySelector('circle.ring')!;
    return { cx: Number(c.getAttribute('cx')), cy: Number(c.getAttribute('cy')), r: Number(c.getAttribute('r')) };
  };
  const centre = () => {
    const box = target.getBoundingClientRect();
    return { cx: box.x + box.width / 2, cy: box.y + box.height / 2 };
  };
  const dismissButton = () => el.querySelector('app-game-help button') as HTMLButtonElement;
  return { fixture, el, target, ring, centre, dismissButton, host: fixture.componentInstance };
}

describe('the game help layout', () => {
  it.each([
    ['in the middle', { x: 500, y: 100, width: 40, height: 40, windowWidth: 1280, windowHeight: 800 }, { hole: 28, calloutLeft: 350, calloutWidth: 340 }],
    ['at the right edge', { x: 1240, y: 100, width: 40, height: 40, windowWidth: 1280, windowHeight: 800 }, { calloutLeft: 1280 - 16 - 340 }],
    ['at the left edge', { x: 0, y: 100, width: 40, height: 20, windowWidth: 1280, windowHeight: 800 }, { calloutLeft: 16, hole: 28, blockerHole: 20 }],
    ['in a narrow window', { x: 100, y: 100, width: 40, height: 40, windowWidth: 300, windowHeight: 800 }, { calloutWidth: 268, calloutLeft: 16 }],
  ])('should place the parts %s', (_, geometry, expected) => {
    const layout = helpLayout(geometry);
    expect(layout).toMatchObject(expected);
    expect(layout.arrowTop).toBe(layout.cy + layout.hole + 11);
    expect(layout.calloutTop).toBe(layout.arrowTop + 40);
  });
});

describe('the game help', () => {
  it('should put its hole on the target and follow it through scrolling and resizing', async () => {
    const d = await show();
    const near = (a: number, b: number) => expect(Math.abs(a - b)).toBeLessThan(0.5);
    const check = () => {
      near(d.ring().cx, d.centre().cx);
      near(d.ring().cy, d.centre().cy);
    };
    check();
    expect(d.ring().r).toBe(20 + 8 + 1.5);
    await page.screenshot({ path: '__screenshots__/game-help.png' });

    const scroller = d.el.querySelector('.scroller') as HTMLElement;
    scroller.scrollTop = 120;
    await frames();
    check();

    d.target.style.width = '80px';
    await frames();
    check();
    expect(d.ring().r).toBe(40 + 8 + 1.5);

    await page.viewport(700, 600);
    await frames(4);
    check();
    const callout = d.el.querySelector('.callout') as HTMLElement;
    expect(callout.getBoundingClientRect().right).toBeLessThanOrEqual(700 - 16 + 0.5);
  });

  it('should let pointer events reach the target through the hole only', async () => {
    const d = await show();
    const { cx, cy } = d.centre();
    expect(document.elementFromPoint(cx, cy)).toBe(d.target);
    const other = d.el.querySelector('#other') as HTMLElement;
    const box = other.getBoundingClientRect();
    expect(document.elementFromPoint(box.x + box.width - 2, box.y + box.height / 2)?.closest('app-game-help')).not.toBeNull();
  });

  it('should be a labelled modal that keeps the focus on Dismiss', async () => {
    const d = await show();
    const dialog = d.el.querySelector('[role="dialog"]')!;
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(dialog.getAttribute('aria-label')).toBe('Adding a level to the game');
    expect(document.getElementById(dialog.getAttribute('aria-describedby')!)?.textContent?.replace(/\s+/g, ' ').trim()).toBe(
      "Click here to add your level to the game, then click Start game. Your level's entrance is a star below the HEARTY HEROES sign, in the area where the game starts.",
    );
    expect(document.activeElement).toBe(d.dismissButton());
    await userEvent.tab();
    expect(document.activeElement).toBe(d.dismissButton());
    await userEvent.tab({ shift: true });
    expect(document.activeElement).toBe(d.dismissButton());
    (d.el.querySelector('#other') as HTMLElement).focus();
    expect(document.activeElement).toBe(d.dismissButton());
  });

  it('should dismiss on Escape and on the button, and give the focus to the target when it goes', async () => {
    const d = await show();
    await userEvent.keyboard('{Escape}');
    expect(d.host.dismissed).toBe(1);
    d.dismissButton().click();
    expect(d.host.dismissed).toBe(2);
    d.host.shown.set(false);
    await settle(d.fixture);
    expect(document.activeElement).toBe(d.target);
  });

  it('should keep the page from scrolling by keys and wheel', async () => {
    const d = await show();
    const scroller = d.el.querySelector('.scroller') as HTMLElement;
    const before = scroller.scrollTop;
    const prevented: string[] = [];
    for (const key of ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End', 'a']) {
      const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
      d.dismissButton().dispatchEvent(event);
      if (event.defaultPrevented) prevented.push(key);
    }
    expect(prevented).toEqual(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End']);
    const wheel = new WheelEvent('wheel', { deltaY: 200, bubbles: true, cancelable: true });
    scroller.dispatchEvent(wheel);
    expect(wheel.defaultPrevented).toBe(true);
    const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    d.target.dispatchEvent(menu);
    expect(menu.defaultPrevented).toBe(true);
    expect(scroller.scrollTop).toBe(before);
  });

  it('should stop measuring once gone', async () => {
    const d = await show();
    const spy = vi.spyOn(d.target, 'getBoundingClientRect');
    d.host.shown.set(false);
    await settle(d.fixture);
    spy.mockClear();
    await frames(3);
    expect(spy).not.toHaveBeenCalled();
  });
});
