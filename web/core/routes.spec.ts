import { ActivatedRouteSnapshot, ViewTransitionInfo } from '@angular/router';
import { describe, expect, it, vi } from 'vitest';

import { viewTransitionOptions } from './routes';

/** A transition leaving the page whose first route has `path`. */
function leaving(path: string) {
  const skipTransition = vi.fn();
  const from = { firstChild: { routeConfig: { path } } } as unknown as ActivatedRouteSnapshot;
  const info = { transition: { skipTransition }, from, to: from } as unknown as ViewTransitionInfo;
  viewTransitionOptions.onViewTransitionCreated?.(info);
  return skipTransition;
}

describe('view transitions', () => {
  it('should animate only the move away from the splash', () => {
    expect(leaving('')).not.toHaveBeenCalled();
    expect(leaving('home')).toHaveBeenCalledTimes(1);
    expect(leaving('editor/:id')).toHaveBeenCalledTimes(1);
  });
});
