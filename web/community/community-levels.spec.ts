import { TestBed } from '@angular/core/testing';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { UPDATES, UpdatesService } from '../online/updates';
import { CommunityLevels, DONATION_PAGE_URL } from './community-levels';

describe('the community page', () => {
  afterEach(() => vi.restoreAllMocks());

  function render(updates: Partial<UpdatesService> | null) {
    TestBed.configureTestingModule({ providers: [{ provide: UPDATES, useValue: updates }] });
    const fixture = TestBed.createComponent(CommunityLevels);
    fixture.detectChanges();
    const el: HTMLElement = fixture.nativeElement;
    return el.querySelector('a.donate') as HTMLAnchorElement;
  }

  /** Activates the link with a mouse button; answers whether the page kept the link's own behaviour. */
  function press(link: HTMLAnchorElement, button: number): boolean {
    let kept = false;
    const type = button === 0 ? 'click' : 'auxclick';
    // Seen after the page's handler; then stopped, since the test environment can't navigate.
    const after = (e: Event) => {
      kept = !e.defaultPrevented;
      e.preventDefault();
    };
    link.parentElement!.addEventListener(type, after, { once: true });
    link.dispatchEvent(new MouseEvent(type, { button, bubbles: true, cancelable: true }));
    return kept;
  }

  it('should say that sharing is coming and link to the donation page without opener or referrer', () => {
    const link = render(null);
    const el = link.parentElement!;
    expect(el.querySelector('h2')?.textContent).toBe('Share & play community created custom levels');
    expect(el.querySelector('p')?.textContent).toBe('Coming soon');
    expect(link.href).toBe(DONATION_PAGE_URL);
    expect(link.target).toBe('_blank');
    expect(link.rel.split(' ').sort()).toEqual(['noopener', 'noreferrer']);
  });

  it("should open the donation page in the user's browser for the main and middle buttons only", () => {
    const openPage = vi.fn(async () => {});
    const link = render({ openPage });
    expect(press(link, 0)).toBe(false);
    expect(press(link, 1)).toBe(false);
    expect(press(link, 2)).toBe(true);
    expect(openPage.mock.calls).toEqual([[DONATION_PAGE_URL], [DONATION_PAGE_URL]]);
  });

  it("should keep the link's own behaviour in a plain browser", () => {
    const link = render(null);
    expect(press(link, 0)).toBe(true);
    expect(press(link, 1)).toBe(true);
  });

  it('should log a page that could not be opened', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const failure = 'open_failed';
    const link = render({ openPage: () => Promise.reject(failure) });
    press(link, 0);
    await Promise.resolve();
    await Promise.resolve();
    expect(error).toHaveBeenCalledWith("Couldn't open the page.", failure);
  });
});
