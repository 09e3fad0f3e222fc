/** The undo history, the change a save carries, and reading a stored history back. */
export * from './edit-history';
export * from './readers';
