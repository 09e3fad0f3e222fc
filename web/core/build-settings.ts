/**
 * The implementer's settings, set once in CMake and handed to this build with
 * `ng build --define` (the back end gets the same values), so a store link on
 * a page and the store page the back end opens can't disagree. A build that
 * CMake didn't make (the unit tests) gets the stand-ins below, on hosts that
 * never resolve.
 */
declare const TESSALOOM_API_URL: string | undefined;
declare const TESSALOOM_STORE_PAGE_URL: string | undefined;
declare const TESSALOOM_DONATION_PAGE_URL: string | undefined;
declare const TESSALOOM_DONATION_IMAGE_URL: string | undefined;
declare const TESSALOOM_TEST_SEAMS: boolean | undefined;

/** The settings of this build. */
export const buildSettings = {
  /** The web service's base address, without a trailing slash. */
  apiUrl: (typeof TESSALOOM_API_URL === 'string'
    ? TESSALOOM_API_URL
    : 'https://api.tessaloom.invalid'
  ).replace(/\/+$/, ''),
  /** The game's store page. */
  storePageUrl:
    typeof TESSALOOM_STORE_PAGE_URL === 'string'
      ? TESSALOOM_STORE_PAGE_URL
      : 'https://store.invalid/app/731950/Gloamreach/',
  /** The maker's page on the donation service. */
  donationPageUrl:
    typeof TESSALOOM_DONATION_PAGE_URL === 'string'
      ? TESSALOOM_DONATION_PAGE_URL
      : 'https://donate.invalid/',
  /** The button picture the donation service serves. */
  donationImageUrl:
    typeof TESSALOOM_DONATION_IMAGE_URL === 'string'
      ? TESSALOOM_DONATION_IMAGE_URL
      : 'https://donate.invalid/button.png',
  /** Whether this is the test build, whose seams tests drive the app through. */
  testSeams: typeof TESSALOOM_TEST_SEAMS === 'boolean' && TESSALOOM_TEST_SEAMS,
} as const;
