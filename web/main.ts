import { startUp } from './core/start-up';

// Before the root component exists nothing reaches the log: the console is all there is.
startUp().catch((err) => console.error(err));
