/** Element art: colours, swatches, looks, models, outlines, projections and the thumbnail. */
export * from './colors';
export * from './swatches';
export * from './looks';
export * from './models';
export * from './outlines';
export * from './projection';
export * from './art-shapes';
export { ElementArt } from './element-art';
