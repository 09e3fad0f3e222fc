import { defineConfig } from 'vitest/config';

// The first test of a spec file also pays for compiling its components; on a
// loaded two-core machine that alone can pass Vitest's default five seconds.
export default defineConfig({ test: { testTimeout: 20000 } });
