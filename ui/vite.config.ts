/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import { webAddressOf } from "./shared/webAddress";

// The bundle is compiled into the host executable, so its file names are fixed
// (no content hashes) and everything lands in one script and one style sheet.
export default defineConfig({
  base: "./",
  esbuild: { jsx: "automatic" },
  // The product's web address, given to the build as VELLUMKITE_WEB_ADDRESS (empty: none).
  define: { __VELLUMKITE_WEB_ADDRESS__: JSON.stringify(webAddressOf(process.env.VELLUMKITE_WEB_ADDRESS)) },
  build: {
    outDir: process.env.VELLUMKITE_UI_OUT ?? "dist",
    emptyOutDir: true,
    target: "es2022",
    assetsInlineLimit: 0,
    modulePreload: false,
    rollupOptions: {
      output: {
        entryFileNames: "assets/main.js",
        chunkFileNames: "assets/[name].js",
        assetFileNames: "assets/[name][extname]",
      },
    },
  },
  // The PDF library's worker, a module worker with a fixed name like every other file.
  worker: {
    format: "es",
    rollupOptions: { output: { entryFileNames: "assets/[name].js", chunkFileNames: "assets/[name].js" } },
  },
  test: {
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "dist/**"],
  },
});
