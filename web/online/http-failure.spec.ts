import { HttpErrorResponse } from '@angular/common/http';
import { describe, expect, it } from 'vitest';

import { httpFailureReason } from './http-failure';

describe('httpFailureReason', () => {
  it.each([
    [
      'no answer',
      { status: 0, statusText: 'Unknown Error', url: 'http://127.0.0.1:1/api/events' },
      'no answer from http://127.0.0.1:1/api/events',
    ],
    [
      'an answer with its text',
      { status: 503, statusText: 'Service Unavailable', url: 'https://api.test/api/events' },
      'https://api.test/api/events answered 503 Service Unavailable',
    ],
    [
      'an answer whose text the fetch back end left undefined',
      { status: 500, statusText: 'undefined', url: 'https://api.test/x' },
      'https://api.test/x answered 500',
    ],
    ['no address', { status: 0 }, 'no answer from the web service'],
  ])('should tell %s in one line', (_, init, reason) => {
    expect(httpFailureReason(new HttpErrorResponse(init))).toBe(reason);
  });
});
