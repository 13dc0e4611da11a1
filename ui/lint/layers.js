// The lint rule that keeps the UI's folders in layers: a module may import from its own
// folder and from folders of lower layers only, so no two folders ever depend on each
// other. Modules meant for tests alone (the stand-in host) may be imported only by tests
// and by the named folders that show screens without a host.
import path from "node:path";

const CODE = /\.(ts|tsx|js|mjs)$/;
const TEST_FILE = /\.test\.tsx?$/;

/** The folder (or root file) a path inside the UI belongs to; null outside it. */
function folderOf(root, file) {
  const relative = path.relative(root, file);
  if (relative === "" || relative.startsWith("..") || path.isAbsolute(relative)) return null;
  return relative.split(path.sep)[0];
}

/** The module an import names, inside the UI, without its extension. */
function moduleOf(root, file) {
  return path.relative(root, file).split(path.sep).join("/").replace(CODE, "");
}

/** @type {import("eslint").Rule.RuleModule} */
const layersRule = {
  meta: {
    type: "problem",
    docs: { description: "imports go from a folder to itself or to lower layers only" },
    schema: [
      {
        type: "object",
        properties: {
          root: { type: "string" },
          layers: { type: "object", additionalProperties: { type: "integer" } },
          testOnly: { type: "array", items: { type: "string" } },
          testOnlyUsers: { type: "array", items: { type: "string" } },
        },
        required: ["root", "layers"],
        additionalProperties: false,
      },
    ],
    messages: {
      upward: "{{from}} (layer {{fromLayer}}) may not import from {{to}} (layer {{toLayer}}): only from lower layers and itself.",
      unlisted: "{{folder}} has no layer: add it to the layer table in eslint.config.js.",
      testOnly: "{{module}} stands in for the host in tests; product code may not import it.",
    },
  },
  create(context) {
    const { root, layers, testOnly = [], testOnlyUsers = [] } = context.options[0];
    const file = context.physicalFilename;
    const from = folderOf(root, file);
    if (from === null) return {};
    const isTest = TEST_FILE.test(file) || testOnlyUsers.includes(from);

    function check(node) {
      const source = node.source;
      if (!source || typeof source.value !== "string" || !source.value.startsWith(".")) return;
      const target = path.resolve(path.dirname(file), source.value);
      const to = folderOf(root, target);
      // Pictures and style sheets, and anything outside the UI, are not modules of a layer.
      if (to === null || (path.extname(target) !== "" && !CODE.test(target))) return;
      // Tests of any layer may run against the stand-in host; product code never does.
      if (testOnly.includes(moduleOf(root, target))) {
        if (!isTest) context.report({ node: source, messageId: "testOnly", data: { module: moduleOf(root, target) } });
        return;
      }
      if (to === from) return;
      for (const folder of [from, to]) {
        if (!(folder in layers)) {
          context.report({ node: source, messageId: "unlisted", data: { folder } });
          return;
        }
      }
      if (layers[to] < layers[from]) return;
      context.report({
        node: source,
        messageId: "upward",
        data: { from, fromLayer: layers[from], to, toLayer: layers[to] },
      });
    }

    return {
      ImportDeclaration: check,
      ExportNamedDeclaration: check,
      ExportAllDeclaration: check,
      ImportExpression: check,
    };
  },
};

export default { rules: { layers: layersRule } };
