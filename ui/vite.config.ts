/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from "vite";
import { webAddressOf } from "./shared/webAddress";

/**
 * One line of the PDF library's worker changed as it is bundled. Its text state copies
 * itself for every saved graphics state ("q") with the saved state as the copy's
 * prototype, so a page of thousands of nested saves builds a prototype chain as long, and
 * every lookup walks it: reading the page costs the square of its depth. The copy takes
 * the state's own prototype instead; it already copies every field, so nothing else
 * changes. The build fails when the line is not found, so an update of the library is
 * checked again rather than silently left slow.
 */
function flatPdfTextState(): Plugin {
  const chained = /Object\.assign\(Object\.create\(this\),\s*this\)/;
  return {
    name: "vellumkite-flat-pdf-text-state",
    transform(code, id) {
      if (!/pdfjs-dist\/legacy\/build\/pdf\.worker(\.min)?\.mjs$/.test(id)) return null;
      if (!chained.test(code)) throw new Error("The PDF library's text state copy was not found: check the flat-state change");
      return { code: code.replace(chained, "Object.assign(Object.create(Object.getPrototypeOf(this)),this)"), map: null };
    },
  };
}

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
  plugins: [flatPdfTextState()],
  worker: {
    format: "es",
    plugins: () => [flatPdfTextState()],
    rollupOptions: { output: { entryFileNames: "assets/[name].js", chunkFileNames: "assets/[name].js" } },
  },
  test: {
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "dist/**"],
  },
});
