import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

export default defineConfig({
  plugins: [react()],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The native half embeds every file of dist/; keep fonts as files rather than inlined data.
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 2048,
  },
});
