import { Routes, ViewTransitionsFeatureOptions } from '@angular/router';

export const routes: Routes = [
  { path: '', pathMatch: 'full', loadComponent: () => import('../splash/splash').then((m) => m.Splash) },
  { path: 'home', loadComponent: () => import('../home/home').then((m) => m.Home) },
  { path: 'editor', loadComponent: () => import('../editor/editor').then((m) => m.Editor) },
  { path: 'editor/:id', loadComponent: () => import('../editor/editor').then((m) => m.Editor) },
  { path: '**', redirectTo: '' },
];

/** Only the move away from the splash page animates; every other navigation skips its transition. */
export const viewTransitionOptions: ViewTransitionsFeatureOptions = {
  skipInitialTransition: true,
  onViewTransitionCreated: ({ transition, from }) => {
    const leavesSplash = from.firstChild?.routeConfig?.path === '';
    if (!leavesSplash) transition.skipTransition();
  },
};
