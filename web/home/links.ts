/** The pages outside the app that the home page links to. */

/** The issue tracker's form for a bug report. */
export const BUG_REPORT_URL = 'https://github.com/tessaloom/tessaloom/issues/new?template=bug_report.yml';
/** The issue tracker's form for a feature request. */
export const FEATURE_REQUEST_URL =
  'https://github.com/tessaloom/tessaloom/issues/new?template=feature_request.yml';
/** The game's own web site. */
export const GAME_SITE_URL = 'https://www.gloamreach.com/';
