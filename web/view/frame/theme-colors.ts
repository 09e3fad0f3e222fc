/** The page's theme colours as the 3D view paints with them. */

export type Theme = 'light' | 'dark';
export type ThemeRole = 'background' | 'dark' | 'surface' | 'error';

/** Each role's CSS custom property and its colour when the page gives none. */
const ROLES: Readonly<Record<ThemeRole, { variable: string; light: string; dark: string }>> = {
  background: { variable: '--mat-sys-surface-container', light: '#f0f4f9', dark: '#1e1f20' },
  dark: { variable: '--mat-sys-on-primary', light: '#3b2c00', dark: '#3b2c00' },
  surface: { variable: '--mat-sys-surface', light: '#ffffff', dark: '#131314' },
  error: { variable: '--mat-sys-error', light: '#b3261e', dark: '#f2b8b5' },
};

const HEX = /^#[0-9a-f]{6}$/i;

/** Reads one custom property of the page's root, as the style computes it now. */
export type ReadVariable = (name: string) => string;

export function rootVariables(doc: Document): ReadVariable {
  return (name) => {
    const view = doc.defaultView;
    return view ? view.getComputedStyle(doc.documentElement).getPropertyValue(name) : '';
  };
}

/** The role's colour as #rrggbb: the page's own when it is one, else the fallback for the theme. */
export function themeColor(role: ThemeRole, theme: Theme, read: ReadVariable): string {
  const value = read(ROLES[role].variable).trim();
  return HEX.test(value) ? value.toLowerCase() : ROLES[role][theme];
}

/** What the frame's theme step hands the scene. */
export interface ThemeLook {
  readonly background: string;
  readonly ground: string;
  readonly grid: string;
  readonly gridStrength: number;
  readonly dark: string;
  readonly surface: string;
}

export const GROUND_COLORS: Readonly<Record<Theme, string>> = { light: '#faf6ec', dark: '#545149' };
export const BASE_GRID_COLOR = '#1f1f1f';
const GRID_STRENGTH: Readonly<Record<Theme, number>> = { light: 0.16, dark: 0.2 };

export function themeLook(theme: Theme, read: ReadVariable): ThemeLook {
  return {
    background: themeColor('background', theme, read),
    ground: GROUND_COLORS[theme],
    grid: BASE_GRID_COLOR,
    gridStrength: GRID_STRENGTH[theme],
    dark: themeColor('dark', theme, read),
    surface: themeColor('surface', theme, read),
  };
}
