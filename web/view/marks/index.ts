/** The marks drawn over the level: outlines, overlays, guides, ghosts and the undo ripple. */
export * from './guides';
export * from './guide-lines';
export * from './ghosts';
export * from './outline-mask';
export * from './outline-pass';
export * from './outline-rect';
export * from './overlay';
export * from './ripple-clock';
export * from './undo-ripple';
