import { tmpdir } from "node:os";
import { resolve } from "node:path";
import { defineConfig } from "vite";

// Builds the product page and the component gallery side by side, for the screenshot
// script only. The product bundle itself comes from ../vite.config.ts and never holds
// the gallery.
const uiRoot = resolve(__dirname, "..");

export default defineConfig({
  root: uiRoot,
  base: "./",
  esbuild: { jsx: "automatic" },
  build: {
    outDir: process.env.VELLUMKITE_GALLERY_OUT ?? resolve(tmpdir(), "vellumkite-gallery"),
    emptyOutDir: true,
    target: "es2022",
    rollupOptions: {
      input: { main: resolve(uiRoot, "index.html"), gallery: resolve(__dirname, "index.html") },
    },
  },
});
