// Structuring: recognised lines to a checked block tree, and the text rules of that tree.
export * from "./text";
export * from "./listMarkers";
export * from "./blockContent";
export * from "./counts";
export * from "./inputLines";
export * from "./errors";
export * from "./parseAnswer";
export * from "./coverage";
export * from "./resolveBlocks";
export * from "./checkWords";
export * from "./validateStructure";
export * from "./modelRequest";
export * from "./structurePrompt";
export * from "./structureSchema";
export * from "./structureRequest";
export * from "./structureLines";
export * from "./layoutDraft";
