/** The editor's document: the draft, its block grid, cell keys, tiles and the block index. */
export * from './draft';
export * from './grid';
export * from './standing';
export * from './area';
export { applyBlockGrid } from './apply';
export * from './tiles';
export * from './block-index';
