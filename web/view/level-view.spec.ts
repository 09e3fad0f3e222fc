import { TestBed, type ComponentFixture } from '@angular/core/testing';
import { BufferGeometry, Material, Mesh, WebGLRenderTarget, type Object3D } from 'three';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { NATIVE_THEME } from '../core/appearance';
import type { Slab } from '../levels/rules';
import { By } from '@angular/platform-browser';
import { ItemMenu } from '../editor/palette/public-api';
import { spotOf } from '../editor/document/public-api';
import { FrameLoop } from './frame/frame-loop';
import { ViewScene } from './frame/view-scene';
import { LevelView } from './level-view';
import { LEVEL_RENDERER } from './render/level-renderer';
import { blankRenderer } from './testing/blank-renderer';

const slabs: Slab[] = [{ top: 1, rows: ['cc', 'cc'] }];

function mount(options: { renderer?: 'none' | 'fake' } = {}) {
  const log: string[] = [];
  TestBed.configureTestingModule({
    providers: [
      { provide: NATIVE_THEME, useValue: async () => {} },
      {
        provide: LEVEL_RENDERER,
        useValue: (canvas: HTMLCanvasElement) => {
          if (options.renderer === 'none') return null;
          const original = canvas.removeEventListener.bind(canvas);
          canvas.removeEventListener = ((type: string, listener: EventListener) => {
            log.push(`remove ${type}`);
            original(type, listener);
          }) as never;
          return blankRenderer(log);
        },
      },
    ],
  });
  const fixture: ComponentFixture<LevelView> = TestBed.createComponent(LevelView);
  fixture.componentRef.setInput('slabs', slabs);
  fixture.componentRef.setInput('area', { x: 0, y: 0, columns: 2, rows: 2 });
  fixture.componentRef.setInput('sun', 12);
  fixture.componentRef.setInput('fog', 0);
  fixture.componentRef.setInput('angle', 50);
  fixture.detectChanges();
  const host = fixture.nativeElement as HTMLElement;
  const button = (name: string) =>
    host.querySelector<HTMLButtonElement>(`.toolbar button[aria-label="${name}"]`)!;
  return { fixture, view: fixture.componentInstance, host, log, button };
}

/** Lets the first frame (a 16 ms timer without animation frames) run. */
async function frames(fixture: ComponentFixture<LevelView>) {
  await new Promise((resolve) => setTimeout(resolve, 40));
  fixture.detectChanges();
}

afterEach(() => {
  TestBed.resetTestingModule();
  vi.restoreAllMocks();
});

describe('LevelView', () => {
  it('shows the problem text and no base colour wait when WebGL is missing', async () => {
    const { fixture, host, view } = mount({ renderer: 'none' });
    await frames(fixture);
    const status = host.querySelector('[role="status"]')!;
    expect(status.textContent!.trim()).toBe('The 3D view needs WebGL.');
    expect(view.problem()).toBe('unavailable');
    expect(host.classList.contains('waiting')).toBe(false);
    expect(await view.capture()).toBe(null);
  });

  it('waits in the base colour until the first frame, without a resize observer', async () => {
    expect(window.ResizeObserver).toBeUndefined();
    const { fixture, host, log } = mount();
    expect(host.classList.contains('waiting')).toBe(true);
    await frames(fixture);
    expect(log).toContain('render');
    expect(log).toContain('size 0 0 false');
    expect(host.classList.contains('waiting')).toBe(false);
    expect(host.querySelector('[role="status"]')!.textContent!.trim()).toBe('');
  });

  it('names itself and tells its keys with the Ctrl+ label', () => {
    const { host, button } = mount();
    expect(host.getAttribute('role')).toBe('application');
    expect(host.getAttribute('tabindex')).toBe('0');
    expect(host.getAttribute('aria-label')).toBe('Level');
    const hint = document.getElementById(host.getAttribute('aria-describedby')!)!;
    expect(hint.id).toMatch(/^level-view-hint-\d+$/);
    expect(hint.textContent).toContain(
      'Page Up and Page Down raises and lowers them, Delete removes, Ctrl+C, X and V copy, cut and paste.',
    );
    expect(button('Undo').getAttribute('aria-keyshortcuts')).toBe('Z Control+Z');
    expect(button('Redo').getAttribute('aria-keyshortcuts')).toBe('Y Control+Y');
    expect(button('Fit to view').getAttribute('aria-keyshortcuts')).toBe('F Space');
    const canvas = host.querySelector(':scope > canvas')!;
    expect(canvas.getAttribute('aria-hidden')).toBe('true');
    // Under the canvas: a browser looking for what a pointer hit meets the canvas
    // and never goes through the many buttons.
    for (const group of host.querySelectorAll('.sections'))
      expect(canvas.compareDocumentPosition(group) & Node.DOCUMENT_POSITION_PRECEDING).toBeTruthy();
  });

  it.each([
    ['Undo', 'canUndo', 'undo'],
    ['Redo', 'canRedo', 'redo'],
  ] as const)('%s emits only while it may', async (name, input, event) => {
    const { fixture, view, button } = mount();
    const emitted = vi.fn();
    view[event].subscribe(emitted);
    await frames(fixture);
    expect(button(name).getAttribute('aria-disabled')).toBe('true');
    button(name).click();
    expect(emitted).not.toHaveBeenCalled();
    fixture.componentRef.setInput(input, true);
    await frames(fixture);
    expect(button(name).getAttribute('aria-disabled')).toBe(null);
    button(name).click();
    expect(emitted).toHaveBeenCalledTimes(1);
  });

  it('disables Zoom in at 30 steps and Zoom out at −14', async () => {
    const { fixture, button } = mount();
    await frames(fixture);
    for (let i = 0; i < 7; i++) button('Zoom in').click();
    await frames(fixture);
    expect(button('Zoom in').getAttribute('aria-disabled')).toBe(null);
    button('Zoom in').click();
    await frames(fixture);
    expect(button('Zoom in').getAttribute('aria-disabled')).toBe('true');
    for (let i = 0; i < 11; i++) button('Zoom out').click();
    await frames(fixture);
    expect(button('Zoom out').getAttribute('aria-disabled')).toBe('true');
    expect(button('Zoom in').getAttribute('aria-disabled')).toBe(null);
  });

  it.each([
    ['Shadows', 'shadows', true],
    ['Water effect', 'waterEffect', true],
    ['Alignment guides', 'guides', true],
    ['Move controls', 'moveControls', false],
    ['Scale controls', 'scaleControls', true],
  ] as const)('%s flips its model', async (name, key, start) => {
    const { fixture, view, button } = mount();
    const changes: boolean[] = [];
    view[key].subscribe((on) => changes.push(on));
    await frames(fixture);
    expect(button(name).getAttribute('aria-pressed')).toBe(String(start));
    button(name).click();
    await frames(fixture);
    expect(view[key]()).toBe(!start);
    expect(button(name).getAttribute('aria-pressed')).toBe(String(!start));
    button(name).click();
    expect(changes).toEqual([!start, start]);
  });

  it('writes no web storage', async () => {
    localStorage.clear();
    const { fixture, button } = mount();
    await frames(fixture);
    for (const name of ['Shadows', 'Water effect', 'Alignment guides', 'Move controls'])
      button(name).click();
    expect(localStorage.length).toBe(0);
  });

  it('shows the lost text while the context is lost and draws again on its return', async () => {
    const { fixture, host, log } = mount();
    await frames(fixture);
    const canvas = host.querySelector('canvas')!;
    const lost = new Event('webglcontextlost', { cancelable: true });
    canvas.dispatchEvent(lost);
    expect(lost.defaultPrevented).toBe(true);
    fixture.detectChanges();
    expect(host.querySelector('[role="status"]')!.textContent!.trim()).toBe(
      'The 3D view stopped drawing. It comes back once WebGL does.',
    );
    log.length = 0;
    fixture.componentRef.setInput('sun', 8);
    await frames(fixture);
    expect(log).not.toContain('render');
    canvas.dispatchEvent(new Event('webglcontextrestored'));
    await frames(fixture);
    expect(log).toContain('render');
    expect(host.querySelector('[role="status"]')!.textContent!.trim()).toBe('');
  });

  it('frees every geometry, material and target, then forces the context loss', async () => {
    const { fixture, view, log } = mount();
    await frames(fixture);
    const scene = (view as unknown as { viewScene: { scene: Object3D } }).viewScene.scene;
    const owned = new Set<BufferGeometry | Material>();
    scene.traverse((o) => {
      if (o instanceof Mesh || 'geometry' in o) {
        const mesh = o as Mesh;
        owned.add(mesh.geometry);
        for (const m of [mesh.material].flat()) owned.add(m);
      }
    });
    expect(owned.size).toBeGreaterThan(30);
    const freed = new Set<unknown>();
    for (const thing of owned) thing.addEventListener('dispose', () => freed.add(thing));
    const targets = vi.spyOn(WebGLRenderTarget.prototype, 'dispose');
    log.length = 0;
    fixture.destroy();
    expect([...owned].filter((t) => !freed.has(t)).map((t) => t.name || t.type)).toEqual([]);
    expect(targets.mock.calls.length).toBeGreaterThanOrEqual(3);
    expect(log.slice(0, 2)).toEqual(['remove webglcontextlost', 'remove webglcontextrestored']);
    expect(log.slice(-2)).toEqual(['renderer dispose', 'force context loss']);
  });
});

describe('LevelView editing wiring', () => {
  const key = (type: string, k: string) =>
    document.dispatchEvent(new KeyboardEvent(type, { key: k, bubbles: true }));

  it('holds the ripple of an undo that came while Z is down, and lets it go on keyup', async () => {
    const started = vi.spyOn(ViewScene.prototype, 'startRipple');
    const released = vi.spyOn(FrameLoop.prototype, 'releaseRipple');
    const { fixture } = mount();
    await frames(fixture);
    fixture.componentRef.setInput('jumped', 1);
    fixture.detectChanges();
    expect(started.mock.calls).toEqual([[false]]);
    key('keydown', 'z');
    fixture.componentRef.setInput('jumped', 2);
    fixture.detectChanges();
    expect(started.mock.calls).toEqual([[false], [false], [true]]);
    expect(released).not.toHaveBeenCalled();
    key('keyup', 'z');
    expect(released).toHaveBeenCalledTimes(1);
  });

  it("sends the item menu's Remove on the object selected by its button", async () => {
    const hero = { kind: 'warrior', x: 0, y: 0, z: 1, facing: 'west' } as const;
    const { fixture, host, view } = mount();
    fixture.componentRef.setInput('objects', [hero]);
    await frames(fixture);
    const removed: unknown[] = [];
    view.remove.subscribe((spot) => removed.push(spot));
    host.querySelector<HTMLButtonElement>('.sections[aria-label="Objects"] button')!.focus();
    fixture.detectChanges();
    const menu = fixture.debugElement.query(By.directive(ItemMenu)).componentInstance as ItemMenu;
    expect(menu.target()).not.toBeNull();
    menu.remove.emit();
    expect(removed).toEqual([spotOf(hero)]);
  });
});
