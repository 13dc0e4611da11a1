/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from "vite";
import { webAddressOf } from "./shared/webAddress";

/**
 * Two lines of the PDF library's worker changed as it is bundled. Its text state and its
 * graphics state copy themselves for every saved state ("q") with the saved state as the
 * copy's prototype, so a page of thousands of nested saves builds a prototype chain as
 * long, and every lookup walks it: reading the page costs the square of its depth. The
 * copies take the state's own prototype instead and copy its fields, which are all its own
 * (class fields); what the copy shares with the saved state (matrices, the path) stays
 * shared, so nothing else changes. The build fails when a line is not found, so an update
 * of the library is checked again rather than silently left slow.
 */
function flatPdfStates(): Plugin {
  const flat = "Object.assign(Object.create(Object.getPrototypeOf(this)),this)";
  const textState = /Object\.assign\(Object\.create\(this\),\s*this\)/;
  const evalState = /const (\w+)\s*=\s*Object\.create\(this\);(\s*)if\s*\((\w+)\)\s*\{(\s*)\1\.pathBuffer\s*=\s*\[\]/;
  return {
    name: "vellumkite-flat-pdf-states",
    transform(code, id) {
      if (!/pdfjs-dist\/legacy\/build\/pdf\.worker(\.min)?\.mjs$/.test(id)) return null;
      if (!textState.test(code) || !evalState.test(code)) {
        throw new Error("The PDF library's state copies were not found: check the flat-state change");
      }
      const changed = code
        .replace(textState, flat)
        .replace(evalState, (_, name: string, space: string, flag: string, inner: string) => `const ${name}=${flat};${space}if(${flag}){${inner}${name}.pathBuffer=[]`);
      return { code: changed, map: null };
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
  plugins: [flatPdfStates()],
  worker: {
    format: "es",
    plugins: () => [flatPdfStates()],
    rollupOptions: { output: { entryFileNames: "assets/[name].js", chunkFileNames: "assets/[name].js" } },
  },
  test: {
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "dist/**"],
    // A test is stopped once it has run this long: a hang, not a slow machine. The readers'
    // tests of large inputs take a few seconds on two busy cores.
    testTimeout: 20_000,
  },
});
