/** The palette: its catalogue, colours, favourites, hover information and components. */
export * from './catalogue';
export * from './colors';
export * from './favorites';
export * from './hover-info';
export { ColorMenu, type ColorChoice } from './color-menu';
export { ElementPalette, withColor, type Unavailable } from './element-palette';
export { FavoritesBar } from './favorites-bar';
export { SwatchGrid } from './swatch-grid';
export { HoverPanel } from './hover-panel';
export { MouseHelp, buttonTexts, keyRows, type PickKind } from './mouse-help';
export { ItemMenu, type MenuPoint } from './item-menu';
export * from './item-menu-target';
