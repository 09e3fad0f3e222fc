import { ChangeDetectionStrategy, Component, inject } from '@angular/core';

import { buildSettings } from '../core/build-settings';
import { UPDATES } from '../online/updates';

/** The maker's page on the donation service. */
export const DONATION_PAGE_URL = buildSettings.donationPageUrl;
/** The button picture the donation service serves. */
export const DONATION_IMAGE_URL = buildSettings.donationImageUrl;

/** The community section: sharing levels isn't there yet. */
@Component({
  selector: 'app-community-levels',
  templateUrl: './community-levels.html',
  styleUrl: './community-levels.scss',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CommunityLevels {
  private readonly updates = inject(UPDATES);
  protected readonly donationUrl = DONATION_PAGE_URL;
  protected readonly donationImage = DONATION_IMAGE_URL;

  /** Inside the shell the donation page opens in the user's browser. */
  protected donate(event: MouseEvent): void {
    if (!this.updates || (event.button !== 0 && event.button !== 1)) return;
    event.preventDefault();
    this.updates.openPage(this.donationUrl).catch((e) => console.error("Couldn't open the page.", e));
  }
}
