import { HttpErrorResponse } from '@angular/common/http';

/**
 * Why a request to the web service failed, in a few words for the log:
 * status 0 means no answer came at all (offline, refused or blocked).
 */
export function httpFailureReason(failure: HttpErrorResponse): string {
  const where = failure.url ?? 'the web service';
  if (failure.status === 0) return `no answer from ${where}`;
  const text =
    failure.statusText && failure.statusText !== 'undefined' ? ` ${failure.statusText}` : '';
  return `${where} answered ${failure.status}${text}`;
}
