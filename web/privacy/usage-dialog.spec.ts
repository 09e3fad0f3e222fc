import { Component, inject } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MATERIAL_ANIMATIONS } from '@angular/material/core';
import { MatDialog } from '@angular/material/dialog';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { APP_LOG } from '../core/app-log';
import { openUsageDialog } from './usage-dialog';
import { SEND_USAGE_EVENT } from './usage-stats';

/** A page with the button that opens the notice. */
@Component({ template: '<button id="account">Account</button>' })
class Host {
  readonly dialog = inject(MatDialog);
}

describe('the privacy notice', () => {
  let lines: string[];

  beforeEach(() => {
    lines = [];
    TestBed.configureTestingModule({
      providers: [
        { provide: MATERIAL_ANIMATIONS, useValue: { animationsDisabled: true } },
        { provide: SEND_USAGE_EVENT, useValue: null },
        { provide: APP_LOG, useValue: { write: (_l: string, m: string) => lines.push(m), save: async () => null } },
      ],
    });
  });

  afterEach(() => {
    localStorage.clear();
    document.querySelectorAll('.cdk-overlay-container').forEach((e) => e.remove());
  });

  async function open() {
    const fixture = TestBed.createComponent(Host);
    document.body.appendChild(fixture.nativeElement);
    const account = fixture.nativeElement.querySelector('#account') as HTMLButtonElement;
    account.focus();
    const closed = openUsageDialog(fixture.componentInstance.dialog, account);
    await settle(fixture);
    const pane = () => document.querySelector('app-usage-dialog') as HTMLElement;
    return { fixture, account, closed, pane };
  }

  async function settle(fixture: { detectChanges(): void; whenStable(): Promise<unknown> }) {
    fixture.detectChanges();
    await fixture.whenStable();
    fixture.detectChanges();
  }

  it('should say what is counted, 520 pixels wide, with the focus on Done', async () => {
    const { pane } = await open();
    expect(pane().querySelector('h2')?.textContent).toBe('Privacy notice');
    expect([...pane().querySelectorAll('li')].map((li) => li.textContent?.trim())).toEqual([
      'Each download of the app, and each time it starts and checks for an update.',
      'How many levels you make, import or duplicate.',
    ]);
    expect(pane().querySelector('[role="status"]')).toBeNull();
    expect(document.activeElement?.textContent?.trim()).toBe('Done');
    const surface = document.querySelector('.cdk-overlay-pane') as HTMLElement;
    expect(surface.style.width).toBe('520px');
    expect(surface.style.maxWidth).toBe('calc(100vw - 48px)');
  });

  it('should flip the switch in place and stay open', async () => {
    const { fixture, pane } = await open();
    const flip = () => pane().querySelector('mat-dialog-actions button') as HTMLButtonElement;
    expect(flip().textContent?.trim()).toBe('Opt out');
    flip().click();
    await settle(fixture);
    expect(pane().querySelector('[role="status"]')?.textContent).toBe('You are opted out.');
    expect(flip().textContent?.trim()).toBe('Opt in');
    expect(localStorage.getItem('vqz.usageStats')).toBe('off');
    flip().click();
    await settle(fixture);
    expect(pane().querySelector('[role="status"]')).toBeNull();
    expect(lines).toEqual(['level statistics off (opted out)', 'level statistics on (opted in)']);
  });

  it('should end when Done closes it, the focus back on the account button', async () => {
    const { fixture, account, closed, pane } = await open();
    let ended = false;
    void closed.then(() => (ended = true));
    (pane().querySelector('.done') as HTMLButtonElement).click();
    await settle(fixture);
    await closed;
    expect(ended).toBe(true);
    expect(document.activeElement).toBe(account);
  });
});
