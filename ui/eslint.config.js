// The UI's lint: the layers its folders form, the rules of React hooks, and no React in
// the modules that hold the application's logic. Only rules that catch faults; formatting
// is left alone.
import path from "node:path";
import { fileURLToPath } from "node:url";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";
import layers from "./lint/layers.js";

const root = path.dirname(fileURLToPath(import.meta.url));

// The folders bottom to top (root files by name). A folder may import from itself and
// from folders of a lower number only; folders of the same number may not import each
// other. Only the bridge talks to the host, and only screens (and what starts them) may
// import it: logic modules are handed the model runner, the clipboard and the database.
const LAYERS = {
  shared: 0, //        records, host contract types, pure helpers
  structuring: 1, //   the block tree's text rules and counts, structuring requests and checks
  render: 2, //        the four formats, entry views, copying to a given clipboard
  store: 3, //         a given database: settings, captures
  cleaners: 4, //      cleaning entries with a given model runner
  documents: 4, //     reading documents into parts
  shortcuts: 4, //     accelerator texts
  components: 5, //    presentational React
  bridge: 5, //        commands and events of the host, and the host-backed services
  screens: 6, //       screens composing the above, with product defaults
  app: 7, //           picking and starting a window's screen
  "main.tsx": 8, //    the bundle's entry
  "vite.config.ts": 8, // the bundle's build
  gallery: 8, //       the screen gallery (development only)
};

// Modules without React: everything below the presentational components, and the bridge.
const REACT_FREE = Object.keys(LAYERS).filter((folder) => folder === "bridge" || LAYERS[folder] < LAYERS.components);

export default [
  { ignores: ["dist/**", "node_modules/**"] },
  {
    files: ["**/*.ts", "**/*.tsx"],
    languageOptions: { parser: tseslint.parser },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    plugins: { vellumkite: layers, "react-hooks": reactHooks },
    rules: {
      "vellumkite/layers": [
        "error",
        { root, layers: LAYERS, testOnly: ["bridge/fakeHost"], testOnlyUsers: ["gallery"] },
      ],
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
    },
  },
  {
    files: REACT_FREE.flatMap((folder) => [`${folder}/**/*.ts`, `${folder}/**/*.tsx`]),
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              regex: "^(react|react-dom)(/.*)?$|^@testing-library/react$",
              message: "Logic modules have no React: screens and components render, these modules decide.",
            },
          ],
        },
      ],
      "no-restricted-syntax": [
        "error",
        { selector: "JSXElement, JSXFragment", message: "Logic modules have no React: no JSX here." },
      ],
    },
  },
];
