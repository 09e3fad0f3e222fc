/** The palette's catalogue, colours, favourites and hover information. */
export * from './catalogue';
export * from './colors';
export * from './favorites';
export * from './hover-info';
